#pragma once
// A sheet object with a placement and, usually, connection points. Each
// connection point has a holder (connection_slot) for the wire attached
// there; where the holders live is the concrete class's business. The base
// has no connection points.
#include <cstdint>

#include "design/schobj.h"
#include "foundation/placement.h"

class LABEL;
class NETLIST;
class SHEETINST;
class SORTARRAY;
struct PINTEXTREC;
class SYMBOLDEF;
struct GFXHANDLE;

class PLACEDOBJ : public SCHOBJ {
 public:
  PLACEDOBJ(const PLACEDOBJ& other) = default;

  void tag() override;
  void snap_to_connection(SNAPQUERY& query, uint16_t& flags, int32_t distance) override;
  bool overlaps_connections() override;
  // Refused (0) when a connection point coincides with another object's.
  int place() override;
  void remove(int free) override;
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  PLACEDOBJ* as_placed() override { return this; }

  virtual int connection_count();
  virtual CONNHOLDER& connection_slot(int index);
  virtual IPOINT connection_point(int index);
  // Attaches the wire at the first free point exactly at (x, y); the holder or null.
  virtual CONNHOLDER* connect_at(int32_t x, int32_t y, WIREOBJ* wire);
  virtual void disconnect(CONNHOLDER& holder, WIREOBJ* wire);
  // Returns whether the object is orientable.
  virtual bool get_placement(PLACEMENT& out);
  // Appends drag handles (GFXHANDLE records) at world positions; whether any.
  virtual int make_handles(PTRARRAY& list);
  // A handle operation at a point (GFXOBJ::edit_handle's actions); whether
  // the object changed.
  virtual int handle_action(GFXHANDLE& handle, int32_t x, int32_t y, int32_t tolerance, int action, uint16_t key_flags);
  virtual int move_handle(GFXHANDLE& handle);
  // Copies the object by (dx, dy) onto the current sheet; a wire follows once
  // both its end objects were copied.
  virtual void clone(int32_t dx, int32_t dy);
  // A copy of the whole object, holders and all (clone clears them).
  virtual PLACEDOBJ* duplicate() const = 0;
  // Explodes into 2D primitives, markers, pins and properties (new objects
  // the caller owns); whether it did. A null or empty marker table: Decompose;
  // a filled one (KEEPENTRY records): Make Device.
  virtual int decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties);
  virtual int decompose_graphic(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties);
  virtual void rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol);
  // The device definitions come with the library layer's classes.
  virtual void replace_definition(void* old_device, void* new_device);
  virtual void collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY& tstyles);
  // Annotation and hierarchy slots; the classes that take part fill them.
  virtual void reset_annotation();
  virtual void reset_reference();
  // Pointers to the annotation fields (components); 0 for classes without.
  struct ANNOTATION {
    uint16_t* object_id = nullptr;
    LABEL* reference = nullptr;
    LABEL* value = nullptr;
    int32_t elements = 0;  // elements per package
    uint32_t* eid = nullptr;
    uint16_t* pin_text_id = nullptr;
    PINTEXTREC** pin_texts = nullptr;
  };
  virtual int get_annotation(ANNOTATION& out);
  // Pointers to the child-sheet fields; nonzero when the object stands for a child sheet.
  struct SUBSHEET {
    uint16_t* child_id = nullptr;
    SHEETINST** child = nullptr;
    LABEL* id = nullptr;
    LABEL* circuit = nullptr;
  };
  virtual int get_subsheet(SUBSHEET& out);
  // The netlist compiler's slots.
  virtual void netlist_script(NETLIST& netlist);
  virtual void netlist_part(NETLIST& netlist);
  virtual void netlist_connect(NETLIST& netlist);
  virtual void netlist_pin(NETLIST& netlist, CONNHOLDER& holder);

  const PLACEMENT& placement() const { return placement_; }
  // For the file readers: the stored placement, taken as it is.
  void set_stored_placement(const PLACEMENT& placement)
  {
    placement_ = placement;
    mark_changed();
  }

 protected:
  // Not orientable: sub-circuits, dots, script blocks.
  PLACEDOBJ(uint32_t size_code, const IPOINT& point, int16_t rotation, uint16_t mirror);
  // Orientable: components, terminals, pins, graphic holders.
  PLACEDOBJ(uint32_t size_code, const PLACEMENT& placement);

  // The part of clone shared by the classes: clears the copy's tag and
  // holders, moves it, tells the wires, appends it to the current sheet.
  void finish_clone(PLACEDOBJ* copy, int32_t dx, int32_t dy);
  // Appends a copy to the current sheet's object list (deleting it when no
  // sheet is current).
  static void put_on_sheet(PLACEDOBJ* copy);

  PLACEMENT placement_;
};

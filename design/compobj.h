#pragma once
// The component: an instance of a library device at a placement, with its
// reference (REF) and value labels, its own property text, one holder per
// device pin, an optional pinout giving pin numbers, and the annotation data
// each sheet instance swaps in (object id, pin-text id, EID, pin texts). A
// component may stand for a child sheet: its VALUE then names the circuit.
#include <memory>
#include <vector>

#include "design/devicedef.h"
#include "design/placedobj.h"
#include "graphics/label.h"

class PINOUTDEF;

class COMPOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 7;

  COMPOBJ(const PLACEMENT& placement, DEVICEDEF* device);
  // Being read: no device yet, and labels left for read_labels.
  COMPOBJ();
  COMPOBJ(const COMPOBJ& other);
  ~COMPOBJ() override;
  COMPOBJ& operator=(const COMPOBJ&) = delete;
  // The reference, value and property labels of a stored component, each
  // with its global style where the stored form has none.
  void read_labels(STREAM& stream);

  // Property names: "REF" and "VAL" exactly, "VALUE", "DEVICE" or "LIB",
  // "EID", "NUMPINS", "PINTEXT"; any other from the property block.
  const char* get_property(const char* name) override;
  // "REF" renumbers the pins from the pinout; "VAL" the value label; others
  // go to the property block.
  int set_property(const char* name, const char* value, int32_t flags) override;
  int delete_property(const char* name) override;

  // With null: the "PINOUT" property of the component, else of the device.
  void bind_pinout(PINOUTDEF* pinout);
  // Once: a record per device pin from its descriptor.
  void make_pin_texts();

  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  LABEL* hit_label(int32_t x, int32_t y) override;
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  // With relabel the labels are placed afresh around the device.
  void relocate(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror, bool relabel);
  void update_styles() override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;
  int find_subrect(const SEGMENT& segment, IBOX& out) override;
  int connection_count() override;
  CONNHOLDER& connection_slot(int index) override { return holders_[size_t(index)]; }
  IPOINT connection_point(int index) override;
  void clone(int32_t dx, int32_t dy) override;
  PLACEDOBJ* duplicate() const override { return new COMPOBJ(*this); }
  int decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties) override;
  void rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol) override;
  // Old and new are DEVICEDEF or PINOUTDEF pointers; a null old means the current device.
  void replace_definition(void* old_definition, void* new_definition) override;
  void collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY& tstyles) override;
  void reset_annotation() override;
  void reset_reference() override;
  int get_annotation(ANNOTATION& out) override;
  int get_subsheet(SUBSHEET& out) override;
  bool is_valid() const { return device_ != nullptr; }

  DEVICEDEF* device() const { return device_; }
  PINOUTDEF* pinout() const { return pinout_; }
  PINTEXTREC* pin_texts() { return pin_texts_; }
  // For the reader: the device, with one empty holder per pin.
  void set_device(DEVICEDEF* device);

  LABEL reference;
  LABEL value;
  TEXTBLOCK properties;
  uint16_t object_id = 0;
  uint16_t pin_text_id = 0;
  uint16_t child_id = 0;
  uint32_t eid = 0;
  SHEETINST* child = nullptr;
  uint16_t has_child_sheet = 0;

 private:
  void place_labels();

  DEVICEDEF* device_ = nullptr;
  std::vector<CONNHOLDER> holders_;
  PINOUTDEF* pinout_ = nullptr;
  // One per device pin once made; the design swaps instances' arrays in and out.
  PINTEXTREC* pin_texts_ = nullptr;
};

// Copies at most size - 1 characters and ends the field with NUL.
void copy_bounded(char* field, size_t size, const char* text);

#pragma once
// The sub-circuit: a box standing for a child sheet, with an ID label, the
// child circuit's name, property text and the module ports on its left and
// right edges. Its placement is always the box centre, never turned.
#include <vector>

#include "design/placedobj.h"
#include "graphics/label.h"

class TERMOBJ;

class SCKTOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 5;
  static constexpr int32_t MIN_WIDTH = 40;
  static constexpr int32_t MIN_HEIGHT = 30;
  static constexpr int32_t MAX_SIZE = 2000000000;

  explicit SCKTOBJ(const IBOX& box);
  // Being read.
  SCKTOBJ();
  // The port list is not copied: ports belong to one sub-circuit.
  SCKTOBJ(const SCKTOBJ& other);

  void tag() override;
  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  LABEL* hit_label(int32_t x, int32_t y) override;
  void remove(int free) override;
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  // Offset only (a sub-circuit is not orientable); with relabel the labels are placed afresh.
  void relocate(int32_t dx, int32_t dy, bool relabel);
  int make_handles(PTRARRAY& list) override;
  int move_handle(GFXHANDLE& handle) override;
  void clone(int32_t dx, int32_t dy) override;
  PLACEDOBJ* duplicate() const override { return new SCKTOBJ(*this); }
  void update_styles() override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;
  int find_subrect(const SEGMENT& segment, IBOX& out) override;
  void reset_annotation() override { child_id = 0; }
  int get_subsheet(SUBSHEET& out) override;

  void add_port(TERMOBJ* port) { ports_.push_back(port); }
  void remove_port(TERMOBJ* port);
  const std::vector<TERMOBJ*>& ports() const { return ports_; }
  const IBOX& box() const { return box_; }
  // For the reader: the box, with the placement at its centre.
  void set_box(const IBOX& box);

  LABEL id_label;
  LABEL circuit_label;
  TEXTBLOCK properties;
  uint16_t child_id = 0;
  SHEETINST* child = nullptr;

 private:
  IBOX box_;
  std::vector<TERMOBJ*> ports_;
};

// Half the "SUBCIRCUIT" style's pen width.
int32_t subcircuit_half_pen();
// Unites the label boxes, each shrunk by one unit, that the segment meets;
// whether any did. Routes may then run along a label's edge.
bool labels_subrect(const LABEL* const* labels, int count, const SEGMENT& segment, IBOX& out);
// Whether the router must look at an object: changed, or the segment meets its cached extent.
bool subrect_candidate(SCHOBJ& object, const SEGMENT& segment);

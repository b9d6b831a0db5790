#pragma once
// The terminal: a symbol with one connection point and a net label. A module
// port (kind 14) sits on the left or right edge of a sub-circuit and is in its
// port list for as long as it is on the sheet.
#include "design/placedobj.h"
#include "graphics/label.h"

class SCKTOBJ;

enum TERM_KIND : int16_t {
  TERM_PLAIN = 9,
  TERM_INPUT = 10,
  TERM_OUTPUT = 11,
  TERM_BIDIR = 12,
  TERM_POWER = 13,
  TERM_MODULE_PORT = 14,
};

class TERMOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 6;

  TERMOBJ(const PLACEMENT& placement, SYMBOLDEF* symbol, int16_t kind);
  // Being read: the label left for read_label.
  TERMOBJ();
  // The stored label, with the global label style where the stored form has none.
  void read_label(STREAM& stream);
  TERMOBJ(const TERMOBJ& other) = default;

  // Null leaves everything as it is.
  void set_symbol(SYMBOLDEF* symbol);
  int connection_count() override { return 1; }
  CONNHOLDER& connection_slot(int) override { return holder_; }
  IPOINT connection_point(int index) override;
  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  LABEL* hit_label(int32_t x, int32_t y) override;
  // A module port only on the left or right edge of a sub-circuit.
  int place() override;
  void remove(int free) override;
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  void relocate(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror, bool relabel);
  void clone(int32_t dx, int32_t dy) override;
  PLACEDOBJ* duplicate() const override { return new TERMOBJ(*this); }
  int decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties) override;
  void rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol) override;
  void collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY& tstyles) override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;
  void update_styles() override;
  int find_subrect(const SEGMENT& segment, IBOX& out) override;
  bool is_valid() const { return kind != TERM_MODULE_PORT || subcircuit != nullptr; }

  SYMBOLDEF* symbol() const { return symbol_; }
  bool is_bus() const { return bus_ != 0; }
  // The sub-circuit under the origin when it lies on its left or right edge.
  SCKTOBJ* find_subcircuit() const;

  int16_t kind = TERM_PLAIN;
  LABEL label;
  SCKTOBJ* subcircuit = nullptr;

 private:
  IBOX body_box() const;

  SYMBOLDEF* symbol_ = nullptr;
  CONNHOLDER holder_;
  int16_t bus_ = 0;
};

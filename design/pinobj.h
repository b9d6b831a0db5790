#pragma once
// The pin object: a device pin being drawn on a sheet while a new device is
// made. Its descriptor's placement is kept equal to the object's; Make Device
// turns it into a device pin.
#include "design/devicedef.h"
#include "design/placedobj.h"

class PINOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 8;
  static constexpr int32_t CROSS = 50800;

  PINOBJ(const PLACEMENT& placement, SYMBOLDEF* pin_symbol);
  // Takes over a copy of the descriptor and frees the given one.
  explicit PINOBJ(PINDESC* descriptor);
  PINOBJ(const PINOBJ& other) = default;

  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  PLACEDOBJ* duplicate() const override { return new PINOBJ(*this); }
  int decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties) override;
  void rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol) override;
  void collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY& tstyles) override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;

  const PINDESC& descriptor() const { return descriptor_; }
  // For the reader: the descriptor, whose placement the object takes.
  void set_descriptor(const PINDESC& descriptor);

 private:
  // The box from the pin's origin to its connection point.
  IBOX line_box() const;

  PINDESC descriptor_;
};

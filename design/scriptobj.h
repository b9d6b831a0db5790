#pragma once
// The script block: multi-line text placed on the sheet, whose sections feed
// the netlist and become device properties in Make Device. Its placement
// follows the centre of its text; it is not orientable.
#include "design/placedobj.h"
#include "graphics/label.h"

class SCRIPTOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 3;
  // Global text style entry "SCRIPT".
  static constexpr int TSTYLE_ENTRY = 7;

  // The text's label at the point, justified to its top.
  SCRIPTOBJ(const IPOINT& point, const char* text);
  explicit SCRIPTOBJ(const TEXTBLOCK& block);
  // Being read.
  SCRIPTOBJ();
  SCRIPTOBJ(const SCRIPTOBJ& other) = default;

  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  // Moves by (dx, dy) only.
  void move(int32_t dx, int32_t dy, int16_t rotation, uint16_t mirror) override;
  void clone(int32_t dx, int32_t dy) override;
  // Appends a copy of the text block to the properties.
  int decompose(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties) override;
  // The text's box; the placement becomes its centre.
  IBOX get_extent(int mode) override;
  void update_styles() override;
  // Mode 2 the text box in the XOR drag colour, mode 3 its outline.
  void draw(GFXDVC& device, int mode) override;
  PLACEDOBJ* duplicate() const override { return new SCRIPTOBJ(*this); }

  TEXTBLOCK& text() { return block_; }
  const TEXTBLOCK& text() const { return block_; }

 private:
  TEXTBLOCK block_;
};

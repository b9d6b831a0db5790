#pragma once
// The DXF export device: copies the prologue DXDVC.DXF (header, tables and
// the pad blocks EPAD and RPAD) from the program folder, then writes one
// ENTITIES section through the text output file. Straight geometry becomes
// width-carrying POLYLINEs, circles CIRCLEs, texts TEXTs and pads INSERTs of
// the blocks; each entity's layer is the decimal value of its colour.
// Device units are thousandths of an inch about the page centre, y up.
#include <cstdint>

#include "foundation/ipoint.h"
#include "graphics/gfxdvc.h"

inline constexpr const char* DXF_PROLOGUE = "DXDVC.DXF";

class DXDVC : public GFXDVC {
 public:
  DXDVC(const char* program_folder, int32_t resolution);

  void begin_document() override;
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  void end_document() override;
  void ellipse(const ARCRECORD& record, const GSTYLE& style, int32_t flags) override;
  void text(const IPOINT& anchor, int16_t rotation, uint16_t mirror_bits, const char* text, const uint8_t* overbars,
            const TSTYLE& style, int32_t pen_width, int32_t flags) override;
  void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                    int32_t colour) override;
  void blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                    int32_t hole_height, int32_t colour) override;
  void track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour) override;
  void end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour) override;

  // Joins the segment to the open polyline when it continues it on the same
  // layer and width, else starts a new one.
  void add_segment(const SEGMENT& segment, int32_t layer, int32_t width);
  void close_polyline();

  const char* program_folder;   // not owned
  int32_t polyline_layer = -1;  // -1: none open
  int32_t polyline_width = 0;
  IPOINT pending;

 private:
  void hole_circle(const IPOINT& centre, int32_t hole_width);
};

// Renders the whole stroke font and a filled polygon with a hole into a
// memory raster, writes it as a PNG beside the test program for people to
// look at, and checks a few pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ptrarray.h"
#include "graphics/gfxdvc.h"
#include "graphics/tstyle.h"
#include "tests/graphics/test_devices.h"
#include "tests/support/pngfile.h"

namespace {

constexpr int32_t WIDTH = 592, HEIGHT = 560;
constexpr int32_t CELL_W = 36, CELL_H = 48, LINE = 56, MARGIN = 8;
constexpr uint32_t PAPER = 0xFFFFFF, INK = 0x800000, FILL = 0x40A040, EDGE = 0x0000C0;

std::string output_path(const char* name)
{
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ((ec ? std::filesystem::current_path() : exe.parent_path()) / name).string();
}

// World y grows upward, the raster's downward; world (x, y) is pixel (x, HEIGHT - y).
void set_page(MEMDVC& d)
{
  d.set_resolution(1, 1, 0, 0, 0);
  d.set_scale(1, 1, 1, 0, 0);
  d.begin_page(IBOX(0, 0, WIDTH, HEIGHT), IPOINT{});
}

void draw_font(MEMDVC& d)
{
  TSTYLE style;
  style.init(VECTOR_FONT, CELL_H, CELL_W, int32_t(INK), TS_VISIBLE | TS_STROKE_FONT);
  for (int line = 0; line < 6; ++line) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += char(0x20 + 16 * line + i);
    PLACEMENT at{{MARGIN, HEIGHT - (MARGIN + LINE * line + CELL_H)}, 0, 0};
    d.draw_text(at, 0, text.c_str(), style, 3, 0);
  }
}

void draw_holed_polygon(MEMDVC& d)
{
  auto world = [](int32_t x, int32_t y) { return IPOINT{x, HEIGHT - y}; };
  const IPOINT outer_pts[] = {world(40, 350), world(552, 350), world(552, 550), world(296, 500), world(40, 550)};
  const IPOINT hole_pts[] = {world(200, 390), world(400, 390), world(400, 460), world(200, 460)};
  POLYGON outer = POLYGON::from_points(outer_pts, 5);
  POLYGON hole = POLYGON::from_points(hole_pts, 4);
  POLYGON device_outer;
  d.polygon_to_device(device_outer, outer);
  OBJARRAY<POLYGON> holes(1);
  holes.insert(new POLYGON(hole));
  d.fill_polygon_holes(device_outer, holes, int32_t(FILL));
  d.outline_polygon(device_outer, int32_t(EDGE));
  holes.clear();
}

}  // namespace

TEST(MemoryRaster, StrokeFontAndHoledPolygon)
{
  MEMDVC d(WIDTH, HEIGHT, PAPER);
  set_page(d);
  draw_font(d);
  draw_holed_polygon(d);

  const std::string path = output_path("graphics_raster.png");
  ASSERT_TRUE(write_png_rgb(path, WIDTH, HEIGHT, d.pixels.data())) << path;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  // The space in the first cell stays paper; the bar of the A (line 2,
  // column 1) sits at 0.4 of the cell height above the cell's bottom.
  EXPECT_EQ(d.at(MARGIN + CELL_W / 2, MARGIN + CELL_H / 2), PAPER);
  const int32_t a_left = MARGIN + CELL_W, a_bottom = MARGIN + 2 * LINE + CELL_H;
  EXPECT_EQ(d.at(a_left + 13, a_bottom - 19), INK);
  EXPECT_EQ(d.at(a_left + 13, a_bottom - 12), PAPER);  // between the bar and the base line
  // Inside the polygon, in its hole, and in the notch of its lower edge.
  EXPECT_EQ(d.at(100, 450), FILL);
  EXPECT_EQ(d.at(300, 425), PAPER);
  EXPECT_EQ(d.at(300, 380), FILL);
  EXPECT_EQ(d.at(296, 530), PAPER);
  EXPECT_EQ(d.at(40, 450), EDGE);
  // Every glyph cell but the space has some ink.
  for (int code = 0x21; code < 0x80; ++code) {
    const int line = (code - 0x20) / 16, col = (code - 0x20) % 16;
    const int32_t x0 = MARGIN + col * CELL_W, y0 = MARGIN + line * LINE;
    bool inked = false;
    for (int32_t y = y0; y < y0 + CELL_H && !inked; ++y)
      for (int32_t x = x0; x < x0 + CELL_W && !inked; ++x) inked = d.at(x, y) == INK;
    EXPECT_TRUE(inked) << std::hex << code;
  }
}

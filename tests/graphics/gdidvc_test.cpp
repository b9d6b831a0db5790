// The GDI device base on a memory bitmap: how styles and draw flags become
// pens and brushes, page clipping, arcs, paths, holes and text offsets.
#include <algorithm>

#include "foundation/ptrarray.h"
#include "graphics/gdidvc.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/tstyle.h"
#include "tests/graphics/gdi_fixture.h"

namespace {

// The value WHITENESS leaves in the bitmap and the background colour given to the device, so
// untouched and erased pixels both compare equal to it.
constexpr COLORREF PAPER = 0xFFFFFF;

// A 100 by 100 bitmap, one device unit per world unit, y down.
class GDIDVC_TEST : public GDI_TEST {
 protected:
  void SetUp() override
  {
    GDI_TEST::SetUp();
    HDC screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the memory DC: a new memory DC holds a 1 by 1
    // monochrome bitmap, and a bitmap compatible with that would lose the colours the tests read
    // back.
    bitmap = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(nullptr, screen);
    old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 100, 100, WHITENESS);
    device = new GDIDVC(memory, int32_t(PAPER), 0, 1);
    // The fourth argument is the y-up setting; 1 leaves y unreversed, so y 10 is simply bitmap row
    // 10.
    device->set_resolution(1, 1, 0, 1, 0);
    device->set_scale(1, 1, 1, 0, 0);
  }
  void TearDown() override
  {
    // The device was built on this DC, so it goes while the DC still exists. The old bitmap is
    // then selected back, because GDI does not delete a bitmap that is still selected into a DC.
    delete device;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    GDI_TEST::TearDown();
  }
  COLORREF at(int x, int y) { return GetPixel(memory, x, y); }

  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  GDIDVC* device = nullptr;
};

struct FLAG_CASE {
  const char* name;
  int32_t flags;
  COLORREF edge;      // the outline's colour
  COLORREF interior;  // the middle of the box
};

TEST_F(GDIDVC_TEST, DrawFlagsChooseThePenAndTheBrush)
{
  GSTYLE style;
  style.init_fill(0, 0x000080, 0x008000);
  const FLAG_CASE cases[] = {
      {"the style's own", 0, 0x000080, 0x008000},
      {"pen colour from the flags", DRAW_PEN_COLOUR | 0x00FF00, 0x00FF00, 0x008000},
      {"brush colour from the flags", DRAW_BRUSH_FG | 0x0000FF, 0x000080, 0x0000FF},
      {"no brush", DRAW_NO_BRUSH, 0x000080, PAPER},
      // Erase has every flag bit: a background hairline and no brush.
      {"erase", DRAW_ERASE, PAPER, 0x000000},
  };
  for (const FLAG_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The ground is black here and not white, so that the erase case's PAPER hairline shows
    // against it.
    PatBlt(memory, 0, 0, 100, 100, BLACKNESS);
    device->rectangle(IBOX::raw(10, 10, 50, 50), style, c.flags);
    EXPECT_EQ(at(10, 30), c.edge);
    EXPECT_EQ(at(50, 30), c.edge);  // right and bottom are inside the box
    // Without a brush the middle keeps the black laid above, so 0 is expected for that case.
    EXPECT_EQ(at(30, 30), c.flags == DRAW_NO_BRUSH ? 0x000000u : c.interior);
    EXPECT_EQ(at(10, 10), c.edge);
    EXPECT_EQ(at(51, 30), 0x000000u);
    // The DC's colours and mode are put back.
    EXPECT_EQ(GetBkColor(memory), 0xFFFFFFu);
  }
}

TEST_F(GDIDVC_TEST, PenWidthScalesAndAMirroredViewKeepsIt)
{
  GSTYLE wide;
  wide.init_fill(10, 0x000000, -1);
  for (int16_t mirror : {int16_t(0), int16_t(1)}) {
    SCOPED_TRACE(mirror);
    PatBlt(memory, 0, 0, 100, 100, WHITENESS);
    // The device operations take device coordinates, so the mirror does not move the line. It only
    // makes the x scale negative, and the pen width has to come from the scale's magnitude.
    device->set_scale(1, 1, 1, 0, mirror);
    device->line(SEGMENT{{20, 50}, {80, 50}}, wide, 0);
    // A pen of 10 centred on row 50 covers at least rows 46 to 54.
    EXPECT_EQ(at(50, 54), 0x000000u);
    EXPECT_EQ(at(50, 46), 0x000000u);
    // A hairline under the flag.
    PatBlt(memory, 0, 0, 100, 100, WHITENESS);
    device->line(SEGMENT{{20, 50}, {80, 50}}, wide, DRAW_HAIRLINE);
    EXPECT_EQ(at(50, 50), 0x000000u);
    EXPECT_EQ(at(50, 52), PAPER);
  }
}

TEST_F(GDIDVC_TEST, PageBoxClipsAndSetsTheOrigin)
{
  device->set_device_size(100, 100);
  device->begin_page(IBOX::raw(-20, -20, 20, 20), {0, 0});
  IBOX clip;
  device->clip_box(clip);
  // The device's centre is (50, 50), so the page from -20 to 20 lands on 30 to 70 in both
  // directions.
  EXPECT_EQ(clip, IBOX::raw(30, 30, 70, 70));
  device->fill_rect(IBOX::raw(0, 0, 99, 99), 0x0000FF);
  EXPECT_EQ(at(50, 50), 0x0000FFu);
  EXPECT_EQ(at(70, 70), 0x0000FFu);
  device->begin_page(IBOX_EMPTY, {0, 0});
  device->clip_box(clip);
  EXPECT_EQ(clip, IBOX::raw(0, 0, 99, 99));
  // The fill ran while the clip was set, so column 71, just outside it, is still paper after the
  // empty page has opened the whole bitmap again.
  EXPECT_EQ(at(71, 50), PAPER);
}

TEST_F(GDIDVC_TEST, ArcRunsFromStartToEndInItsQuadrant)
{
  GSTYLE thin;
  thin.init_fill(0, 0x000000, -1);
  ARCRECORD r;
  r.centre = {50, 50};
  r.start = {80, 50};
  r.end = {50, 20};
  r.radius_x = 30;
  r.radius_y = -30;  // the upper right quarter on a y-down device
  device->arc(r, thin, 0);
  int upper_right = 0, elsewhere = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (at(x, y) == 0) (x >= 50 && y <= 50 ? upper_right : elsewhere)++;
  // A quarter circle of radius 30 is about 47 units long. Run the wrong way round it would cover
  // the three other quarters, while the allowance of 2 elsewhere is for stray end pixels.
  EXPECT_GT(upper_right, 30);
  EXPECT_LE(elsewhere, 2);
}

TEST_F(GDIDVC_TEST, HolesAreCutAndTheFillModeIsKept)
{
  // Both rings run the same way round. Under the WINDING rule the inner square would count 2 and
  // be filled, so the hole cannot come from that mode alone.
  IPOINT outer[4] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  IPOINT inner[4] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
  POLYGON o = POLYGON::from_points(outer, 4), h = POLYGON::from_points(inner, 4);
  PTRARRAY holes;
  holes.insert(&h);
  device->fill_polygon_holes(o, holes, 0x00FF00);
  // The array holds the address of a local polygon, so it is emptied before it is destroyed.
  holes.count = 0;
  EXPECT_EQ(at(20, 20), 0x00FF00u);
  EXPECT_EQ(at(50, 50), PAPER);
  EXPECT_EQ(GetPolyFillMode(memory), WINDING);
}

TEST_F(GDIDVC_TEST, ClosedCurvedPathIsStrokedAndFilled)
{
  PATHDATA p;
  p.append_point({20, 20});
  BEZIERPTS c;
  c.init(20, 20, 60, 0, 100, 40, 80, 80);
  p.append_bezier(c);
  p.append_point({20, 80});
  p.close();
  GSTYLE filled;
  filled.init_fill(0, 0x000000, 0xFF0000);
  device->draw_path(p, filled, 0);
  EXPECT_EQ(at(50, 60), 0xFF0000u);
  // This pixel lies on the edge from (20, 80) back to (20, 20), which only close() supplies.
  EXPECT_EQ(at(20, 50), 0x000000u);
}

TEST_F(GDIDVC_TEST, FontTextIsPlacedByGdiAndStrokeTextByTheBase)
{
  TSTYLE font, stroke;
  font.init("DejaVu Sans", 20, 10, 0, TS_VISIBLE);
  stroke.init(VECTOR_FONT, 20, 10, 0, TS_VISIBLE | TS_STROKE_FONT);
  IPOINT out{7, 7};
  // The offset starts at (7, 7) so that a zero result proves it was written.
  device->text_offset(font, TEXT_RIGHT | TEXT_TOP, "ABC", out);
  EXPECT_EQ(out, (IPOINT{0, 0}));
  EXPECT_EQ(device->last_justification, TEXT_RIGHT | TEXT_TOP);
  device->text_offset(stroke, TEXT_RIGHT, "ABC", out);
  EXPECT_EQ(out.x, -30);
  int32_t h = 0, w = 0;
  GDIDVC::measure_text("ABC", stroke, h, w);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(w, 30);
  GDIDVC::measure_text("ABC", font, h, w);
  EXPECT_GT(h, 10);
  EXPECT_GT(w, 10);
  // Right-justified font text ends at its anchor.
  device->text_offset(font, TEXT_RIGHT | TEXT_TOP, "WW", out);
  // The call passes no justification. It reaches text() through last_justification, so text_offset
  // has to run first with the same style and flags.
  device->text({90, 10}, 0, 0, "WW", nullptr, font, -1, 0);
  // Stays -1 if nothing was drawn, which fails the lower bound below.
  int rightmost = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (at(x, y) != PAPER) rightmost = std::max(rightmost, x);
  EXPECT_GE(rightmost, 80);
  EXPECT_LE(rightmost, 90);
}

TEST_F(GDIDVC_TEST, FontOverbarsCoverTheMarkedRunOnly)
{
  TSTYLE font;
  font.init("DejaVu Sans", 40, 20, 0, TS_VISIBLE);
  IPOINT out;
  device->text_offset(font, TEXT_TOP, "AB", out);
  // The bar bytes run parallel to the characters, and bit 7 marks a barred one; here only the A.
  const uint8_t bars[] = {0x80 | 'A', 'B', 0};
  device->text({10, 40}, 0, 0, "AB", bars, font, -1, 0);
  // The bar lies along the top of the cell (pen width 40 * 5 / 100 = 2).
  int run = 0;
  for (int x = 10; x < 100; ++x) run += at(x, 41) == 0x000000u;
  // One cell is about 20 wide and two about 40, so these bounds tell a bar over A from one over
  // both letters.
  EXPECT_GT(run, 15);
  EXPECT_LT(run, 40);
  EXPECT_EQ(at(11, 41), 0x000000u);
}

TEST_F(GDIDVC_TEST, MemoryDcIsNoPlotter) { EXPECT_EQ(device->is_plotter(), 0); }

}  // namespace

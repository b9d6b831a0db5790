// The window device on the headless display: stencil blobs and their caches,
// XOR stamping, fitting a world box, the dot grid, update brackets, the
// paint handler, erasing and scrolling.
#include <algorithm>
#include <cmath>

#include "graphics/gstyle.h"
#include "graphics/tstyle.h"

#include "tests/graphics/window_fixture.h"

namespace {

// Drawing tests work on a 300 by 200 pixel client: they draw through the fixture's device and read
// back single pixels, counts or whole snapshots. Tests that use world coordinates fix the scale
// first, and with the origin at (0, 0) that world point lands on pixel (150, 100). The raster
// operation is state of the device context, so the XOR tests set it there before they draw. Paint
// tests read paint_log, which the redraw side fills, and compare it with a world box worked out
// from client pixels. A COLORREF holds red in its low byte, which is why 0x0000FF is red.
constexpr COLORREF RED = 0x0000FF;

class SGDVC_TEST : public WINDOW_TEST {
 protected:
  // Both corners are included, so 40 to 60 on each axis examines 21 by 21 pixels. Each comparison
  // adds 1 or 0.
  int count_colour(COLORREF c, int x1, int y1, int x2, int y2) const
  {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += pixel(x, y) == c;
    return n;
  }
  // The pattern of a colour in a square around a point.
  std::vector<bool> pattern(COLORREF c, int cx, int cy, int r) const
  {
    // Row by row, (2r + 1) squared entries: 121 for r = 5. Positions are relative to the centre,
    // so the same shape drawn in two places gives equal vectors.
    std::vector<bool> out;
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) out.push_back(pixel(x, y) == c);
    return out;
  }
};

TEST_F(SGDVC_TEST, ClearFillsWithThePaperColour)
{
  device->clear();
  EXPECT_EQ(pixel(0, 0), COLORREF(paper_colour));
  EXPECT_EQ(pixel(299, 199), COLORREF(paper_colour));
  // Clearing has to leave the context in copy mode, or the next drawing would be combined with the
  // paper instead of replacing it.
  EXPECT_EQ(GetROP2(device->dc), R2_COPYPEN);
}

// The hook lambda captures nothing, so its counter has to live outside the test body.
int cursor_hook_calls = 0;

TEST_F(SGDVC_TEST, SetCursorPromptsTheFrameAndGoesOnToIt)
{
  device->cursor_hook = [](SGDVC&) { cursor_hook_calls++; };
  // SendMessage returns only after the window has handled the message, so the counters can be read
  // straight away. HTCLIENT says that the pointer is over the client area.
  SendMessage(device->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(device->hwnd), HTCLIENT);
  EXPECT_EQ(frame.prompt_for, device->hwnd);
  EXPECT_EQ(cursor_hook_calls, 1);
  EXPECT_EQ(frame.cursor_messages, 1);
}

TEST_F(SGDVC_TEST, StencilDotsAreSymmetricAndAZeroRadiusDotShowsItsPixel)
{
  device->clear();
  // Odd and even sizes differ through the integer division: size 5 reaches 2 pixels each way and
  // is 5 across, while size 6 reaches 3 each way and is 7 across.
  for (int size : {0, 1, 2, 5, 6, 9, 20}) {
    SCOPED_TRACE(size);
    device->clear();
    device->blob_ellipse({100, 100}, size, size, 0, 0, RED);
    // Two pixels more than the blob may reach, so that ink outside its box is seen: size 9 may ink
    // up to 4 and is scanned up to 6.
    const int r = size / 2 + 2;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const bool on = pixel(100 + dx, 100 + dy) == RED;
        // Comparing each pixel with its mirror images in both axes shows a stencil shifted by one
        // pixel, which a check of the centre alone would miss.
        ASSERT_EQ(on, pixel(100 - dx, 100 + dy) == RED) << dx << "," << dy;
        ASSERT_EQ(on, pixel(100 + dx, 100 - dy) == RED) << dx << "," << dy;
        if (std::abs(dx) > size / 2 || std::abs(dy) > size / 2) {
          ASSERT_FALSE(on) << dx << "," << dy;
        }
      }
    EXPECT_EQ(pixel(100, 100), RED);
    // The ends of both diameters are inked.
    EXPECT_EQ(pixel(100 + size / 2, 100), RED);
    EXPECT_EQ(pixel(100, 100 - size / 2), RED);
  }
  device->clear();
  device->blob_ellipse({50, 50}, 0, 0, 0, 0, RED);
  // The loop scanned only 2 pixels around a dot of size 0; this wider square shows that nothing
  // else was inked.
  EXPECT_EQ(count_colour(RED, 40, 40, 60, 60), 1);
}

TEST_F(SGDVC_TEST, HoleShowsWhatWasUnderneath)
{
  device->clear();
  device->fill_rect(IBOX::raw(80, 80, 120, 120), 0x00FF00);
  // The ring runs from radius 4 to radius 10. The centre is in the hole, (100, 92) is 8 away and
  // so on the ring, and (81, 81) is about 27 away but still on the green square.
  device->blob_ellipse({100, 100}, 20, 20, 8, 8, RED);
  EXPECT_EQ(pixel(100, 100), 0x00FF00u);
  EXPECT_EQ(pixel(100, 92), RED);
  EXPECT_EQ(pixel(81, 81), 0x00FF00u);  // around the dot: untouched
  // Half extents are 10 and 5, so (140, 100) is the middle of the left edge and (140, 95) is the
  // extreme corner.
  device->blob_roundrect({150, 100}, 20, 10, 3, 3, 0, 0, RED);
  EXPECT_EQ(pixel(150, 100), RED);
  EXPECT_EQ(pixel(140, 100), RED);
  EXPECT_NE(pixel(140, 95), RED);  // the chamfered corner
}

TEST_F(SGDVC_TEST, CollidingSizesShareOneCacheEntryAndBothDrawRight)
{
  // (w + hw) mod 48: 6 and 54 land in the same entry.
  ASSERT_EQ(SGDVC::ellipse_slot(6, 0), SGDVC::ellipse_slot(54, 0));
  device->clear();
  device->blob_ellipse({40, 40}, 6, 6, 0, 0, RED);
  // Taken before the larger blob replaces the entry, as the reference for the redrawn small one.
  std::vector<bool> small = pattern(RED, 40, 40, 5);
  device->blob_ellipse({150, 100}, 54, 54, 0, 0, RED);
  const int big = count_colour(RED, 120, 70, 180, 130);
  // The entry now holds size 54, so this call must notice the mismatch and rebuild the stencil.
  // Trusting the slot alone would stamp the large blob here.
  device->blob_ellipse({250, 40}, 6, 6, 0, 0, RED);
  EXPECT_EQ(pattern(RED, 250, 40, 5), small);
  EXPECT_EQ(device->ellipse_cache[SGDVC::ellipse_slot(6, 0)].width, 6);
  // The same check in the other direction: 54 has to displace 6 again and ink exactly as many
  // pixels as before.
  device->blob_ellipse({150, 100}, 54, 54, 0, 0, RED);
  EXPECT_EQ(count_colour(RED, 120, 70, 180, 130), big);
  EXPECT_GT(big, 2000);  // about pi * 27^2
}

TEST_F(SGDVC_TEST, CacheIndicesAreNeverNegative)
{
  // 3 - 50 is -47, and the C++ remainder keeps that sign, so a plain % 48 would index before the
  // start of the array.
  EXPECT_GE(SGDVC::ellipse_slot(3, -50), 0);
  EXPECT_GE(SGDVC::roundrect_slot(500, 500, -7, -400000), 0);
  // Even two of these arguments overflow a signed 32-bit sum, so the index must stay within the
  // array for sums that do not fit.
  EXPECT_LT(SGDVC::roundrect_slot(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), SGDVC_CACHE_SIZE);
  EXPECT_GE(SGDVC::roundrect_slot(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), 0);
  device->blob_ellipse({100, 100}, 10, 10, -30, 4, RED);  // a nonsense hole must not crash
}

TEST_F(SGDVC_TEST, Size511UsesTheCacheAnd512IsDrawnDirectly)
{
  device->blob_ellipse({150, 100}, 511, 511, 0, 0, RED);
  // 511 mod 48 is 31 and 512 mod 48 is 32. The two sizes use different entries, so an empty entry
  // 32 shows that the larger blob bypassed the cache and did not merely overwrite its neighbour.
  const auto& cached = device->ellipse_cache[SGDVC::ellipse_slot(511, 0)];
  ASSERT_NE(cached.stencil, nullptr);
  EXPECT_EQ(cached.width, 511);
  device->blob_ellipse({150, 100}, 512, 512, 0, 0, RED);
  EXPECT_EQ(device->ellipse_cache[SGDVC::ellipse_slot(512, 0)].stencil, nullptr);
  EXPECT_EQ(pixel(150, 100), RED);
}

TEST_F(SGDVC_TEST, XorStampingTwiceLeavesTheWindowUnchanged)
{
  device->clear();
  device->fill_rect(IBOX::raw(90, 90, 140, 140), 0x336699);
  // The snapshot comes after the background is painted, since that is the state the second stamp
  // has to restore.
  std::vector<COLORREF> before = client_pixels();
  SetROP2(device->dc, R2_XORPEN);
  device->blob_ellipse({110, 110}, 30, 30, 10, 10, RED);
  device->blob_roundrect({60, 60}, 16, 12, 2, 2, 4, 4, RED);
  // Without this check the test would also pass if neither stamp drew anything.
  EXPECT_NE(client_pixels(), before);
  // 10 pixels above the centre lies between the hole's radius 5 and the outer radius 15. XOR flips
  // only the red byte: 0x336699 becomes 0x336666.
  EXPECT_EQ(pixel(110, 100), 0x336699u ^ RED);
  // Undoing needs the same positions, sizes and colour with XOR still selected; a stencil
  // differing by one pixel would leave a trace.
  device->blob_ellipse({110, 110}, 30, 30, 10, 10, RED);
  device->blob_roundrect({60, 60}, 16, 12, 2, 2, 4, 4, RED);
  EXPECT_EQ(client_pixels(), before);
}

TEST_F(SGDVC_TEST, FitToBoxHonoursTheZoomLimitAndPutsTheOriginAtTheCentre)
{
  device->set_window_rect(0, 0, 299, 299, 0);
  // A 10-unit box on 300 pixels with zoom limit 3: scale 3/10, not 300/10.
  ASSERT_EQ(device->fit_to_box(IBOX::raw(0, 0, 10, 10), 1000, 2000), 1);
  IPOINT p;
  device->point_to_client(p, 1000, 2000);
  EXPECT_EQ(p, (IPOINT{150, 150}));
  // 10 units at 3/10 pixel each are 3 pixels, hence 153.
  device->point_to_client(p, 1010, 2000);
  EXPECT_EQ(p, (IPOINT{153, 150}));
  // The box's own centre is not what is centred.
  device->point_to_client(p, 5, 5);
  EXPECT_NE(p, (IPOINT{150, 150}));
}

TEST_F(SGDVC_TEST, FitToBoxTakesTheTighterAxis)
{
  device->set_window_rect(0, 0, 299, 199, 0);
  // Across, 300 / 3000 gives 0.1 pixel per unit; down, 200 / 1000 gives 0.2. The smaller scale
  // wins, or the width would not fit.
  ASSERT_EQ(device->fit_to_box(IBOX::raw(0, 0, 3000, 1000), 0, 0), 1);
  IPOINT p;
  // The result, x = 450, lies outside the client: conversion does not clip.
  device->point_to_client(p, 3000, 0);
  EXPECT_EQ(p.x, 150 + 300);  // the client is 300 pixels wide: 300 steps across 3000 units
}

// The client box is the client rectangle (cw = x2 - x1), as the device size
// is: a 300 by 200 client takes a wide box by its width and a box of its own
// shape whole, at scales of the full 300 or 200 pixels.
TEST_F(SGDVC_TEST, FitToBoxUsesTheWholeClientWidthAndHeight)
{
  device->set_window_rect(0, 0, 299, 199, 0);
  // The window rectangle names its last pixel, 299 and 199, while the client rectangle ends one
  // past it, at 300 and 200.
  ASSERT_EQ(device->client_rect, IBOX::raw(0, 0, 300, 200));
  struct {
    const char* name;
    IBOX box;
    double scale;  // resolution x pixels / box units
  } cases[] = {
      {"wider than the client: fits by width", IBOX::raw(0, 0, 3000, 1500), RES * 300.0 / 3000},
      {"taller than the client: fits by height", IBOX::raw(0, 0, 600, 600), RES * 200.0 / 600},
      {"the client's own shape", IBOX::raw(0, 0, 900, 600), RES * 200.0 / 600},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(device->fit_to_box(c.box, 0, 0), 1) << c.name;
    EXPECT_NEAR(device->scale_x, c.scale, 1) << c.name;
    IPOINT corner;
    // The world origin sits at the centre, so half a box away is the edge of the fitted box. For
    // the first case that is 150 + 1500 x 0.1 = 300.
    device->point_to_client(corner, c.box.x2 / 2, c.box.y2 / 2);
    EXPECT_LE(corner.x, 300) << c.name;
    EXPECT_LE(corner.y, 200) << c.name;
  }
}

TEST_F(SGDVC_TEST, FitToBoxNeverGivesAZeroOrInfiniteScale)
{
  // An empty box has no extent to fit, so the call reports 0 instead of setting a scale.
  EXPECT_EQ(device->fit_to_box(IBOX_EMPTY, 0, 0), 0);
  // A box smaller than the zoom limit still gets one step.
  ASSERT_EQ(device->fit_to_box(IBOX::raw(0, 0, 2, 2), 0, 0), 1);
  EXPECT_GT(device->scale_x, 0);
  EXPECT_TRUE(std::isfinite(device->scale_x));
  // A box of one point too.
  ASSERT_EQ(device->fit_to_box(IBOX::raw(7, 7, 7, 7), 7, 7), 1);
  EXPECT_GT(device->scale_x, 0);
  // Dividing by an extent of 0 would give infinity, which passes the test for being above 0, so
  // finiteness is checked on its own.
  EXPECT_TRUE(std::isfinite(device->scale_x));
}

TEST_F(SGDVC_TEST, GridOfStepAndDivisorPlotsDotsAtTheFinePitch)
{
  device->clear();
  // 254,000 design units = 10 pixels.
  device->set_scale(1, 1, 25400, 0, 0);
  device->set_origin(0, 0);
  IPOINT origin{0, 0};
  // The step divided by 10 is the pitch: 2,540,000 / 10 = 254,000 units, or 10 pixels. Ignoring
  // the divisor would put the dots 100 pixels apart.
  device->draw_grid(&origin, 2540000, 10, R2_COPYPEN, RED);
  IPOINT c;
  device->point_to_client(c, 0, 0);
  EXPECT_EQ(c, (IPOINT{150, 100}));
  EXPECT_EQ(pixel(150, 100), RED);
  EXPECT_EQ(pixel(160, 100), RED);
  EXPECT_EQ(pixel(150, 110), RED);
  EXPECT_EQ(pixel(10, 10), RED);
  EXPECT_NE(pixel(155, 100), RED);
  EXPECT_NE(pixel(150, 105), RED);
  // Columns 0 to 290 and rows 0 to 190 in tens make 30 by 20 dots; the exact count rules out stray
  // ones.
  EXPECT_EQ(count_colour(RED, 0, 0, 299, 199), 30 * 20);
}

TEST_F(SGDVC_TEST, PaintRedrawsTheWorldBoxOfThePaintedRectangle)
{
  device->set_scale(1, 1, 1, 0, 0);  // one design unit per pixel
  device->set_origin(0, 0);
  RECT r{10, 20, 30, 40};
  InvalidateRect(device->hwnd, &r, FALSE);
  // UpdateWindow paints at once instead of waiting for the message loop, so the log is ready on
  // the next line.
  UpdateWindow(device->hwnd);
  ASSERT_EQ(paint_log.calls, 1);
  IBOX expected;
  device->client_to_world_box(expected, rect_to_ibox(r));
  // The redraw box is one unit larger on each side than the painted rectangle.
  expected.inflate(1);
  EXPECT_EQ(paint_log.last, expected);
}

TEST_F(SGDVC_TEST, NestedUpdatesDeferPaintingToOneRepaintOfTheUnion)
{
  device->set_scale(1, 1, 1, 0, 0);
  device->begin_update();
  device->begin_update();
  RECT a{10, 10, 20, 20}, b{100, 50, 120, 60};
  InvalidateRect(device->hwnd, &a, FALSE);
  // Outside a bracket this would paint immediately; here the area has to be remembered instead.
  UpdateWindow(device->hwnd);
  InvalidateRect(device->hwnd, &b, FALSE);
  UpdateWindow(device->hwnd);
  EXPECT_EQ(paint_log.calls, 0);
  // Closes only the inner bracket. Draining afterwards gives a repaint that came too early the
  // chance to show up.
  device->end_update(1);
  drain();
  EXPECT_EQ(paint_log.calls, 0);
  device->end_update(1);
  drain();
  ASSERT_EQ(paint_log.calls, 1);
  IBOX expected;
  // The union of both rectangles is 10 to 120 by 10 to 60. A RECT excludes its right and bottom
  // edges, so the last pixels are 119 and 59.
  device->client_to_world_box(expected, IBOX::raw(10, 10, 119, 59));
  expected.inflate(1);
  EXPECT_EQ(paint_log.last, expected);
}

TEST_F(SGDVC_TEST, EraseAreaFillsWithPaperAndClipsToIt)
{
  device->set_scale(1, 1, 1, 0, 0);
  device->set_origin(0, 0);
  device->fill_rect(IBOX::raw(0, 0, 299, 199), RED);
  device->erase_area(IBOX::raw(-10, -10, 10, 10));  // world, y up: pixels 140..160, 90..110
  EXPECT_EQ(pixel(150, 100), COLORREF(paper_colour));
  EXPECT_EQ(pixel(139, 100), RED);
  // Fills the whole client again, to show that the clip set by the erase is still in force: only
  // the erased box turns green.
  device->fill_rect(IBOX::raw(0, 0, 299, 199), 0x00FF00);
  EXPECT_EQ(pixel(150, 100), 0x00FF00u);
  EXPECT_EQ(pixel(139, 100), RED);  // clipped away
}

TEST_F(SGDVC_TEST, ScrollMovesPixelsAndRepaintsTheUncoveredStrip)
{
  device->set_scale(1, 1, 1, 0, 0);
  device->set_origin(0, 0);
  device->clear();
  device->fill_rect(IBOX::raw(100, 50, 109, 59), RED);
  // Outstanding paints are delivered before the log is reset, so that the count below covers the
  // scroll alone.
  drain();
  paint_log = {};
  IPOINT centre;
  device->scroll(centre, 20, 0);  // the view moves 20 units right: pixels move left
  EXPECT_EQ(centre.x, 20);
  // At one unit per pixel the square moves from 100..109 to 80..89. Pixel 105 now shows what was
  // at 125, which is paper.
  EXPECT_EQ(pixel(85, 55), RED);
  EXPECT_NE(pixel(105, 55), RED);
  drain();
  ASSERT_EQ(paint_log.calls, 1);
  EXPECT_EQ(pixel(85, 55), RED);  // erasing the strip kept the rest
  // The strip uncovered on the right, in world units.
  IBOX strip;
  // Moving left by 20 uncovers the last 20 columns, 280 to 299.
  device->client_to_world_box(strip, IBOX::raw(280, 0, 299, 199));
  strip.inflate(1);
  EXPECT_EQ(paint_log.last, strip);
}

TEST_F(SGDVC_TEST, XorTextShowsAsABox)
{
  device->clear();
  device->set_scale(1, 1, 1, 0, 0);
  device->set_origin(0, 0);
  TSTYLE style;
  style.init("DejaVu Sans", 30, 20, 0x000000, TS_VISIBLE);
  SetROP2(device->dc, R2_XORPEN);
  // Centring both ways on the world origin puts the middle of the text at pixel (150, 100).
  device->draw_text(PLACEMENT_IDENTITY, TEXT_HCENTRE | TEXT_VCENTRE, "Hi", style, -1, 0);
  SetROP2(device->dc, R2_COPYPEN);
  // Paper XOR (paper XOR drag) = the drag colour, all over the text's box.
  EXPECT_EQ(pixel(150, 100), COLORREF(drag_colour));
  EXPECT_GT(count_colour(COLORREF(drag_colour), 120, 80, 180, 120), 300);
}

TEST_F(SGDVC_TEST, TinyTextIsOnePixelAtItsAnchor)
{
  device->clear();
  device->set_scale(1, 1, 1, 0, 0);
  device->set_origin(0, 0);
  TSTYLE style;
  style.init("DejaVu Sans", 3, 2, 0x000000, TS_VISIBLE);
  device->draw_text(PLACEMENT_IDENTITY, 0, "Hello", style, -1, 0);
  EXPECT_EQ(pixel(150, 100), 0x000000u);
  // At one pixel per unit the text is 3 pixels high. Its five letters must leave a single mark,
  // not one each.
  EXPECT_EQ(count_colour(0x000000, 130, 80, 170, 120), 1);
}

TEST_F(SGDVC_TEST, HairlineIncludesItsLastPixelAndWideLineEndsAtB)
{
  device->clear();
  device->set_scale(1, 1, 1, 0, 0);
  GSTYLE thin, wide;
  thin.init_fill(0, 0x000000, -1);
  wide.init_fill(3, 0x000000, -1);
  // The segment's ends are client pixels, not world units. GDI's LineTo leaves out its end point,
  // so the last pixel of a hairline needs care of its own.
  device->line(SEGMENT{{10, 10}, {20, 10}}, thin, 0);
  EXPECT_EQ(pixel(20, 10), 0x000000u);
  EXPECT_NE(pixel(21, 10), 0x000000u);
  device->line(SEGMENT{{10, 50}, {20, 50}}, wide, 0);
  // The wide line is checked just before its end and 3 pixels past it; the pixels between are left
  // open, as the shape of the cap decides them.
  EXPECT_EQ(pixel(19, 50), 0x000000u);
  EXPECT_NE(pixel(23, 50), 0x000000u);
}

}  // namespace

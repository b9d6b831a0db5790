// The window device in a real X11 window under Xvfb: what the screen shows
// is the backing image, with the dot grid and the stencil blobs; XOR stamps
// undo themselves; scrolling moves the pixels and repaints the strip it uncovers.
#include <cstdlib>
#include <string>

#include "tests/graphics/x11_window_fixture.h"

namespace {

constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF GREEN = 0x00C000;

// Fills the world box it is asked to redraw, so repaints show.
void fill_redraw(SGDVC& d, const IBOX& world)
{
  paint_log.calls++;
  paint_log.last = world;
  d.GFXDVC::fill_box(world.x1, world.y1, world.x2, world.y2, GREEN);
}

class SGDVC_X11_TEST : public X11_WINDOW_TEST {
 protected:
  // The screenshot against the frame's backing image, pixel for pixel.
  int differences(const RGB_IMAGE& image) { return backing_differs(frame.hwnd, image); }

  // A client pixel of the device in a screenshot, as a COLORREF.
  static COLORREF shot_pixel(const RGB_IMAGE& image, int x, int y)
  {
    unsigned rgb = image.pixel(20 + x, 10 + y);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
};

TEST_F(SGDVC_X11_TEST, ScreenShowsTheGridAndBlobsAsTheBackingImageHoldsThem)
{
  device->clear();
  device->set_scale(1, 1, 25400, 0, 0);  // 254,000 units = 10 pixels
  device->set_origin(0, 0);
  IPOINT origin{0, 0};
  device->draw_grid(&origin, 2540000, 10, R2_COPYPEN, 0x000000);
  device->blob_ellipse({100, 100}, 12, 12, 0, 0, RED);
  device->blob_ellipse({200, 100}, 30, 30, 10, 10, RED);
  device->blob_roundrect({250, 50}, 20, 14, 3, 3, 0, 0, RED);
  settle();
  RGB_IMAGE image = shot();
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(differences(image), 0);
  EXPECT_EQ(shot_pixel(image, 150, 100), 0x000000u);  // a grid dot
  EXPECT_EQ(shot_pixel(image, 160, 110), 0x000000u);
  EXPECT_EQ(shot_pixel(image, 155, 105), COLORREF(paper_colour));
  EXPECT_EQ(shot_pixel(image, 100, 100), RED);
  EXPECT_EQ(shot_pixel(image, 200, 90), RED);
  EXPECT_NE(shot_pixel(image, 200, 100), RED);  // the hole
  EXPECT_EQ(shot_pixel(image, 250, 50), RED);
}

TEST_F(SGDVC_X11_TEST, XorStampingTwiceLeavesTheScreenUnchanged)
{
  device->clear();
  device->fill_rect(IBOX::raw(40, 40, 160, 160), 0x804020);
  settle();
  RGB_IMAGE before = shot();
  SetROP2(device->dc, R2_XORPEN);
  device->blob_ellipse({100, 100}, 40, 40, 12, 12, RED);
  settle();
  RGB_IMAGE stamped = shot();
  EXPECT_NE(stamped.rgb, before.rgb);
  EXPECT_EQ(shot_pixel(stamped, 100, 85), 0x804020u ^ RED);
  device->blob_ellipse({100, 100}, 40, 40, 12, 12, RED);
  settle();
  SetROP2(device->dc, R2_COPYPEN);
  EXPECT_EQ(shot().rgb, before.rgb);
}

TEST_F(SGDVC_X11_TEST, ScrollMovesPixelsAndRepaintsTheUncoveredStrip)
{
  device->redraw_hook = &fill_redraw;
  device->set_scale(1, 1, 1, 0, 0);
  device->set_origin(0, 0);
  settle();  // the exposures of the new window come first
  device->clear();
  device->fill_rect(IBOX::raw(100, 50, 109, 59), RED);
  settle();
  paint_log = {};
  IPOINT centre;
  device->scroll(centre, 30, 0);
  settle();
  RGB_IMAGE image = shot();
  EXPECT_EQ(shot_pixel(image, 75, 55), RED);
  EXPECT_EQ(shot_pixel(image, 105, 55), COLORREF(paper_colour));
  EXPECT_GE(paint_log.calls, 1);
  // The strip that came in on the right was redrawn, and nothing else.
  EXPECT_EQ(shot_pixel(image, 285, 100), GREEN);
  EXPECT_EQ(shot_pixel(image, 265, 100), COLORREF(paper_colour));
  EXPECT_EQ(differences(image), 0);
}

}  // namespace

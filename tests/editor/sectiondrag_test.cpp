// Import Section's placing drag on the headless display: the box follows the
// snapped pointer in XOR and a left click places it; Escape and the right
// button cancel; the window is left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "editor/filecmds.h"
#include "editor/view.h"
#include "graphics/tracker.h"
#include "platform/base/clock.h"
#include "platform/display/headless.h"
#include "tests/graphics/window_fixture.h"
#include "tests/graphics/tracker_align.h"

namespace {

const IBOX AREA = IBOX::raw(20, 10, 319, 209);

// What the window shows once the pointer has reached the place it was sent to.
std::vector<COLORREF> during;
std::function<std::vector<COLORREF>()> take_pixels;
POINT watch_for{-1, -1};
void watch(TRACKREPORT&, TRACKER&)
{
  if (pointer_pos.x == watch_for.x && pointer_pos.y == watch_for.y && during.empty()) during = take_pixels();
}

class SECTIONDRAG_TEST : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    set_test_clock(10000);
    WINDOW_TEST::SetUp();
    InvalidateRect(device->hwnd, nullptr, TRUE);
    drain();
    tracker = new TRACKER(AREA);
    tracker->device = device;
    // The tracker's pixels to world as the device has them.
    align_tracker_to_device(*tracker, IPOINT{AREA.x1, AREA.y1}, RES);
    // Ten pixels a snap step, the grid through the point at (100, 100).
    origin = tracker->to_world(POINT{100, 100});
    const IPOINT ten = tracker->to_world(POINT{110, 110});
    step = std::abs(ten.x - origin.x);
    ASSERT_GT(step, 0);
    ASSERT_EQ(std::abs(ten.y - origin.y), step);
    tracker->set_snap(&origin, step, step, 1);
    edit_window = device;
    edit_tracker = tracker;
  }
  void TearDown() override
  {
    edit_window = nullptr;
    edit_tracker = nullptr;
    delete tracker;
    WINDOW_TEST::TearDown();
    use_real_clock();
  }
  POINT screen(const IPOINT& world) const
  {
    POINT p = tracker->to_client(world);
    ClientToScreen(frame.hwnd, &p);
    return p;
  }

  // The world point n and m steps from the origin.
  IPOINT at(int n, int m) const { return IPOINT{origin.x + n * step, origin.y + m * step}; }
  IBOX box_around(int n, int m, int half_w, int half_h) const
  {
    IPOINT a = at(n - half_w, m - half_h), b = at(n + half_w, m + half_h);
    return IBOX(a, b);
  }

  IPOINT origin{0, 0};
  int32_t step = 0;
  TRACKER* tracker = nullptr;
  EDITCTX ctx;
};

TEST_F(SECTIONDRAG_TEST, AClickPlacesTheBoxWhereThePointerTookIt)
{
  const std::vector<COLORREF> before = client_pixels();
  const IBOX box = box_around(0, 0, 4, 2);
  const IPOINT to = at(3, -2);
  headless_move(screen(at(1, 1)), 20);
  headless_move(screen(to), 40);
  headless_button(MOUSE_BUTTON::left, true, screen(to), 60);
  headless_button(MOUSE_BUTTON::left, false, screen(to), 60);
  during.clear();
  take_pixels = [this] { return client_pixels(); };
  watch_for = tracker->to_client(to);
  tracker->set_callbacks(watch, nullptr, nullptr);
  IPOINT offset{7, 7};
  ASSERT_EQ(place_section_box(ctx, box, offset), 1);
  // Shown in XOR meanwhile: the box's outline, 8 by 4 steps of 10 pixels.
  ASSERT_EQ(during.size(), before.size());
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += during[i] != before[i];
  EXPECT_GE(changed, 2 * (80 + 40));
  EXPECT_LE(changed, 2 * (80 + 40) + 60);  // with the pointer's cross
  EXPECT_EQ(offset, (IPOINT{3 * step, -2 * step}));
  drain();
  EXPECT_EQ(client_pixels(), before);
}

TEST_F(SECTIONDRAG_TEST, EscapeOrTheRightButtonCancels)
{
  const std::vector<COLORREF> before = client_pixels();
  const IBOX box = box_around(0, 0, 2, 2);
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how ? "right button" : "Escape");
    headless_move(screen(at(1, 1)), 20);
    if (how) {
      headless_button(MOUSE_BUTTON::right, true, screen(at(1, 1)), 40);
      headless_button(MOUSE_BUTTON::right, false, screen(at(1, 1)), 45);
    } else {
      headless_key(VK_ESCAPE, true, 40);
      headless_key(VK_ESCAPE, false, 45);
    }
    IPOINT offset{7, 7};
    EXPECT_EQ(place_section_box(ctx, box, offset), 0);
    EXPECT_EQ(offset, (IPOINT{0, 0}));
    drain();
    EXPECT_EQ(client_pixels(), before);
    advance_test_clock(1000);
    drain();
  }
}

}  // namespace

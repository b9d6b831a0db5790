// Pointer trackers with the pump variables driven headless: conversion both
// ways (far from the anchor too), snapping, arrow keys and Enter, messages of
// other windows, replayed positions, the ring, the pump feeding it, edges,
// and the XOR cross.
#include <chrono>

#include "foundation/sortarray.h"
#include "platform/base/clock.h"
#include "platform/display/headless.h"
#include "tests/graphics/window_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/listpanel.h"
#include "winframe/selector.h"

namespace {

// The device's client rectangle in the frame's client coordinates.
const IBOX AREA = IBOX::raw(20, 10, 319, 209);

class TRACKER_TEST : public WINDOW_TEST {
 protected:
  // One design unit per pixel, anchor at the frame's origin.
  static void unit_scale(TRACKER& t)
  {
    t.anchor = {0, 0};
    t.pixels_x = t.pixels_y = t.world_units = 1;
  }
  // Puts the pointer on a frame client point; its place on the screen.
  POINT put_pointer(POINT client)
  {
    // SetCursorPos takes screen coordinates. The parameter is a copy that is converted in place,
    // so the caller gets the screen position back.
    ClientToScreen(frame.hwnd, &client);
    SetCursorPos(client.x, client.y);
    return client;
  }
  void update(TRACKER& t, POINT p, HWND window = nullptr)
  {
    // Writes the pump's variables directly and calls the tracker, so no message has to pass
    // through the queue. A null window stands for a message that belongs to no particular window.
    pointer_pos = p;
    pointer_in_frame = 1;
    t.update_position(window, p);
  }
};

struct CONVERSION_CASE {
  const char* name;
  int32_t pixels_x, pixels_y, units;
  IPOINT offset;
  int mirror_x, mirror_y;
  POINT pointer;
  IPOINT world;
};

TEST_F(TRACKER_TEST, ConvertsPixelsToWorldAndBackWithoutOverflow)
{
  // The anchor is the corner of AREA, (20, 10), so pointer (30, 40) lies (10, 30) pixels from it.
  // The offset is added to that, mirroring negates it, and the zoomed case multiplies it by
  // 254000. In the last case x is 1900 * 2540000 / 1920 = 2513541.67, cut to 2513541; the product
  // is 4,826,000,000, which 32 bits cannot hold.
  const CONVERSION_CASE cases[] = {
      {"unit", 1, 1, 1, {0, 0}, 0, 0, {30, 40}, {10, 30}},
      {"offset", 1, 1, 1, {1000, -500}, 0, 0, {30, 40}, {1010, -470}},
      {"mirrored", 1, 1, 1, {0, 0}, 2, 1, {30, 40}, {-10, -30}},
      {"zoomed", 1, 1, 254000, {0, 0}, 0, 0, {30, 40}, {2540000, 7620000}},
      // A maximised graph: 1920 pixels are worth 2,540,000 units, and the
      // products pass 2^31 long before the results do.
      {"graph far from the anchor", 1920, 1080, 2540000, {0, 0}, 0, 0, {1920, 1090}, {2513541, 2540000}},
  };
  for (const CONVERSION_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    TRACKER t(AREA);
    t.pixels_x = c.pixels_x;
    t.pixels_y = c.pixels_y;
    t.world_units = c.units;
    t.world_offset = c.offset;
    t.mirror_x = c.mirror_x ? 1 : 0;
    t.mirror_y = c.mirror_y ? 1 : 0;
    EXPECT_EQ(t.to_world(c.pointer), c.world);
    POINT back = t.to_client(c.world);
    // The fraction lost on the way to the world may cost a pixel on the way back: 2513541 * 1920 /
    // 2540000 is just below 1900.
    EXPECT_NEAR(back.x, c.pointer.x, 1);
    EXPECT_NEAR(back.y, c.pointer.y, 1);
  }
}

TEST_F(TRACKER_TEST, OrientationPutsTheAnchorAtTheWorldOrigin)
{
  TRACKER t(AREA);
  EXPECT_EQ(t.anchor, (IPOINT{20, 10}));
  // Mirroring both axes moves the anchor to the opposite corner of the area, so the world grows
  // left and up from there. The last call, with 1 as third argument, puts it in the centre.
  t.set_orientation(2, 1, 0);
  EXPECT_EQ(t.anchor, (IPOINT{319, 209}));
  EXPECT_EQ(t.mirror_x, 1);
  EXPECT_EQ(t.mirror_y, 1);
  t.set_orientation(0, 0, 1);
  EXPECT_EQ(t.anchor, AREA.centre());
}

struct SNAP_CASE {
  int32_t raw;
  int32_t snapped;
};

TEST_F(TRACKER_TEST, SnapsToTheNearestStepWithHalvesAwayFromZero)
{
  TRACKER t(IBOX::raw(-400000, -10, 400000, 10));
  unit_scale(t);
  t.set_snap(nullptr, 254000, 0, 1);
  // Half a step is 127000, the first raw value that leaves 0 on either side. 381000 is one and a
  // half steps and goes to two, 508000.
  const SNAP_CASE cases[] = {{126999, 0}, {127000, 254000}, {-127000, -254000}, {-126999, 0}, {381000, 508000}};
  for (const SNAP_CASE& c : cases) {
    update(t, {c.raw, 0});
    EXPECT_EQ(t.snapped.x, c.snapped) << c.raw;
    // Snapping fills `snapped` only; `position` keeps the unsnapped value.
    EXPECT_EQ(t.position.x, c.raw);
    EXPECT_EQ(t.snapped.y, 0);  // no step on y: unsnapped
  }
}

TEST_F(TRACKER_TEST, SnapScaleDividesTheStep)
{
  TRACKER t(IBOX::raw(0, 0, 1100000000, 10));
  unit_scale(t);
  // The midpoint between the first two steps is 254000 + 127000 = 381000, so 380000 goes down and
  // 381000 goes up.
  t.set_snap(nullptr, 2540000, 2540000, 10);  // a pitch of 254,000
  update(t, {380000, 0});
  EXPECT_EQ(t.snapped.x, 254000);
  update(t, {381000, 0});
  EXPECT_EQ(t.snapped.x, 508000);
  // Far out, (position x snap scale) passes 2^31; the midpoint there is 1,000,125,000.
  update(t, {1000124000, 0});
  EXPECT_EQ(t.snapped.x, 999998000);
  update(t, {1000126000, 0});
  EXPECT_EQ(t.snapped.x, 1000252000);
}

TEST_F(TRACKER_TEST, SnapOriginShiftsTheGrid)
{
  TRACKER t(IBOX::raw(0, 0, 1000, 1000));
  unit_scale(t);
  IPOINT origin{7, 3};
  t.set_snap(&origin, 10, 10, 1);
  update(t, {21, 19});
  // Distances are measured from the origin: 21 - 7 = 14 rounds to 10, giving 17, and 19 - 3 = 16
  // rounds to 20, giving 23.
  EXPECT_EQ(t.snapped, (IPOINT{17, 23}));
}

TEST_F(TRACKER_TEST, ArrowKeyMovesOneStepAndWarpsThePointerButNotWithShift)
{
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  t.pixels_x = t.pixels_y = 1;
  // At 100 units a pixel, a snap step of 1000 is 10 pixels. Pointer (120, 110) is 100 pixels from
  // the anchor on both axes, hence (10000, 10000), and one arrow key moves the pointer by 10
  // pixels.
  t.world_units = 100;
  t.set_snap(nullptr, 1000, 1000, 1);
  update(t, {120, 110});
  ASSERT_EQ(t.snapped, (IPOINT{10000, 10000}));
  last_key = VK_RIGHT;
  update(t, {120, 110});
  EXPECT_EQ(t.snapped, (IPOINT{11000, 10000}));
  // The pointer (and the cross) went onto the new position.
  EXPECT_EQ(cross_pos.x, 130);
  EXPECT_EQ(cross_pos.y, 110);
  last_key = VK_DOWN;
  // The pointer is passed where the last key put it, so the update sees no mouse movement besides
  // the key.
  update(t, {130, 110});
  EXPECT_EQ(t.snapped, (IPOINT{11000, 11000}));  // y grows downward without mirroring

  last_key = SHIFT_DOWN | VK_RIGHT;
  update(t, {130, 120});
  EXPECT_EQ(t.snapped, (IPOINT{11000, 11000}));
  // With arrow_keys at 0 the plain key has no effect either.
  t.arrow_keys = 0;
  last_key = VK_RIGHT;
  update(t, {130, 120});
  EXPECT_EQ(t.snapped, (IPOINT{11000, 11000}));
}

TEST_F(TRACKER_TEST, UnchangedPointerAxisKeepsItsSnappedValue)
{
  TRACKER t(AREA);
  unit_scale(t);
  t.set_snap(nullptr, 10, 10, 1);
  update(t, {40, 40});
  // An axis counts as unmoved when the pointer still equals cross_pos there. x is 40 in both, so
  // position.x stays 44 instead of being recomputed as 40, while y has moved to 56 and is taken
  // anew.
  cross_pos = {40, 40};
  t.position = {44, 40};  // where an arrow key left it
  update(t, {40, 56});
  EXPECT_EQ(t.position.x, 44);
  EXPECT_EQ(t.position.y, 56);
}

TEST_F(TRACKER_TEST, EnterActsAsTheLeftButtonAndButtonsNeedTheArea)
{
  TRACKER t(AREA);
  t.device = device;
  unit_scale(t);
  t.set_snap(nullptr, 10, 10, 1);
  // No button is down here, so the left press can only come from the key.
  last_key = VK_RETURN;
  update(t, {50, 50});
  EXPECT_EQ(t.left, 1);
  last_key = 0;
  button_right = 1;
  update(t, {50, 50});
  EXPECT_EQ(t.left, 0);
  EXPECT_EQ(t.right, 1);
  // A message for another window: out of the area, no buttons.
  update(t, {50, 50}, frame.hwnd);
  EXPECT_EQ(t.in_area, 0);
  EXPECT_EQ(t.right, 0);
  // 500 lies beyond the right edge of AREA, 319.
  update(t, {500, 50});
  EXPECT_EQ(t.in_area, 0);
  // The button variables are global, so this one is released for the tests that follow.
  button_right = 0;
}

TEST_F(TRACKER_TEST, ReplayedPositionIsTakenExactly)
{
  TRACKER t(AREA);
  unit_scale(t);
  macro_state = MACRO_PLAYING;
  replayed_pointer = 1;
  // Far from both the pointer and the area, so the result shows that neither conversion nor
  // clipping touched it.
  replayed_point = {123456, -98765};
  update(t, {50, 50});
  EXPECT_EQ(t.position, (IPOINT{123456, -98765}));
  EXPECT_EQ(t.snapped, t.position);
}

TEST_F(TRACKER_TEST, UnlinkingOneOfThreeClearsTheOthersInAreaFlags)
{
  TRACKER a(AREA), b(AREA);
  // On the heap, so that it can leave the ring in the middle of the test. Constructing a tracker
  // links it in at the end, just before the head.
  auto* c = new TRACKER(AREA);
  EXPECT_EQ(TRACKER::head, &a);
  EXPECT_EQ(a.next, &b);
  EXPECT_EQ(b.next, c);
  EXPECT_EQ(c->next, &a);
  EXPECT_EQ(a.previous, c);
  for (TRACKER* t : {&a, &b, c}) update(*t, {50, 50});
  ASSERT_EQ(a.in_area + b.in_area + c->in_area, 3);
  delete c;
  EXPECT_EQ(a.in_area, 0);
  EXPECT_EQ(b.in_area, 0);
  EXPECT_EQ(b.next, &a);
  EXPECT_EQ(a.previous, &b);
  // Removing the head makes the next tracker the head, and a ring of one points to itself. The
  // destructor of `a` still runs later and must cope with a tracker that is already unlinked.
  a.unlink();
  EXPECT_EQ(TRACKER::head, &b);
  EXPECT_EQ(b.next, &b);
}

TEST_F(TRACKER_TEST, ThePumpFeedsTheRing)
{
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  put_pointer({70, 60});
  // WM_NULL does nothing itself; it gives the pump a message to fetch, on which it updates the
  // trackers.
  PostMessage(device->hwnd, WM_NULL, 0, 0);
  pump_message(PUMP_TRACKERS | PUMP_DISPATCH, 0);
  EXPECT_EQ(t.in_area, 1);
  EXPECT_EQ(t.position, (IPOINT{50, 50}));
}

// Global because the callback is a plain function and can carry no state. Nothing resets it, so
// the count of 2 below holds only while this test alone installs count_edges, and runs once per
// process.
int edge_calls = 0;
void count_edges(TRACKREPORT& report, TRACKER&) { edge_calls += report.any_edge; }
// Returns a nonzero value either way, so the 0 expected below without an edge shows that this was
// not called.
int scroll_edge(TRACKREPORT& report) { return report.beyond_high_x ? 7 : 1; }

TEST_F(TRACKER_TEST, EdgesAreReportedByWorldDirection)
{
  TRACKER t(AREA);
  unit_scale(t);
  t.set_callbacks(&count_edges, &scroll_edge, nullptr);
  update(t, {100, 100});
  EXPECT_EQ(t.report.any_edge, 0);
  EXPECT_EQ(t.call_edge_callback(), 0);
  update(t, {319, 100});
  EXPECT_EQ(t.report.beyond_high_x, 1);
  EXPECT_EQ(t.call_edge_callback(), 7);
  // The same right-hand pixel is now the low end of the world's x axis.
  t.mirror_x = 1;
  update(t, {319, 100});
  EXPECT_EQ(t.report.beyond_low_x, 1);
  EXPECT_EQ(t.report.beyond_high_x, 0);
  // Of the three updates the first touches no edge and adds 0, and the other two add 1 each.
  EXPECT_EQ(edge_calls, 2);
}

TEST_F(TRACKER_TEST, PollKeepsThePointerInTheAreaInModeTwo)
{
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  pointer_pos = {500, 100};
  pointer_in_frame = 1;
  t.poll(2, false);
  // Mode 2 pulls x back from 500 to the last column of the area and leaves y, which was inside,
  // alone.
  EXPECT_EQ(cross_pos.x, 319);
  EXPECT_EQ(cross_pos.y, 100);
}

TEST_F(TRACKER_TEST, WaitPressTakesEnterAsAClick)
{
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  t.set_snap(nullptr, 10, 10, 1);
  put_pointer({70, 60});
  // Queued before the wait, which would otherwise have nothing to end it.
  PostMessage(device->hwnd, WM_KEYDOWN, VK_RETURN, 1);
  t.wait_press();
  EXPECT_EQ(t.left, 1);
  EXPECT_EQ(cross_count, 0);
}

TEST_F(TRACKER_TEST, WaitReleaseEndsWhenTheButtonComesUp)
{
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  button_left = 1;
  update(t, {70, 60});
  ASSERT_EQ(t.left, 1);
  put_pointer({70, 60});
  // The message carries the device's client coordinates: (70, 60) in the frame less the device's
  // corner (20, 10).
  PostMessage(device->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  t.wait_release();
  EXPECT_EQ(t.left, 0);
  EXPECT_EQ(button_left, 0);
}

// Under the test clock time passes only while the queue sleeps, so a release
// due later reaches only a wait that sleeps; one that spins never sees it.
TEST_F(TRACKER_TEST, WaitReleaseSleepsUntilALaterRelease)
{
  set_test_clock(20000);
  struct REAL_CLOCK_AFTER {
    // A destructor restores the real clock even when a failed ASSERT leaves the test early.
    ~REAL_CLOCK_AFTER() { use_real_clock(); }
  } restore;
  TRACKER t(AREA);
  t.device = device;
  t.anchor = {20, 10};
  const POINT screen = put_pointer({70, 60});
  headless_button(MOUSE_BUTTON::left, true, screen);
  headless_button(MOUSE_BUTTON::left, false, screen, 500);
  t.wait_press();
  ASSERT_EQ(t.left, 1);
  // The press was due at once, so the clock has not moved and the release is still 500 ms away.
  ASSERT_EQ(GetTickCount(), 20000u);
  // A wait that never ends is given up after a while, so that it fails.
  static std::chrono::steady_clock::time_point give_up;
  // Static, because the callback must convert to a function pointer and so cannot capture. Both
  // are set anew below, since statics keep their values from one run to the next.
  static bool gave_up;
  give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  gave_up = false;
  t.set_callbacks(
      [](TRACKREPORT&, TRACKER& k) {
        // Measured on the real clock: the test clock stands still during a wait that spins and
        // would never reach the limit.
        if (std::chrono::steady_clock::now() < give_up) return;
        k.left = k.right = k.middle = 0;
        gave_up = true;
      },
      nullptr, nullptr);
  t.wait_release();
  EXPECT_FALSE(gave_up);
  EXPECT_EQ(button_left, 0);
  EXPECT_GE(GetTickCount() - 20000, 500u);
  EXPECT_EQ(cross_count, 0);
}

TEST_F(TRACKER_TEST, CrossDrawnTwiceLeavesTheWindowUnchangedAndTheRasterOperation)
{
  device->clear();
  device->fill_rect(IBOX::raw(100, 50, 200, 150), 0x123456);
  std::vector<COLORREF> before = client_pixels();
  for (int16_t shape : {int16_t(1), int16_t(2)}) {
    SCOPED_TRACE(shape);
    TRACKER t(AREA);
    t.device = device;
    t.cross_shape = shape;
    // An operation set just for this check, so that a cursor drawing which fails to restore the
    // previous one is noticed.
    SetROP2(device->dc, R2_MERGEPEN);
    t.draw_cursor({140, 100});
    EXPECT_EQ(GetROP2(device->dc), R2_MERGEPEN);
    EXPECT_NE(client_pixels(), before);
    // Client (120, 90) is frame (140, 100); white XOR inverts. The centre is
    // on both strokes, so look beside it.
    const int dy = shape == 1 ? 2 : 0;
    // Two pixels beside the centre, on the diagonal for shape 1 and on the horizontal for shape 2.
    // The inverted colour is 0xEDCBA9.
    EXPECT_EQ(pixel(122, 90 + dy), 0x123456u ^ 0xFFFFFFu);
    t.draw_cursor({140, 100});
    EXPECT_EQ(client_pixels(), before);
    t.draw_cursor({5, 5});  // outside the area: nothing
    EXPECT_EQ(client_pixels(), before);
  }
  SetROP2(device->dc, R2_COPYPEN);
}

TEST_F(TRACKER_TEST, CursorLockHoldsUntilReleased)
{
  TRACKER t(AREA);
  EXPECT_EQ(t.set_cursor(IDC_CROSS, 1), 1);
  HCURSOR cross = t.cursor;
  EXPECT_NE(cross, nullptr);
  // While the lock is held another cursor is refused with 0. The null cursor below is accepted
  // even without the lock argument and also releases the lock.
  EXPECT_EQ(t.set_cursor(IDC_WAIT, 0), 0);
  EXPECT_EQ(t.cursor, cross);
  EXPECT_EQ(t.set_cursor(nullptr, 0), 1);
  EXPECT_EQ(t.cursor, nullptr);
  EXPECT_EQ(t.cursor_lock, 0);
}

TEST_F(TRACKER_TEST, AListPanelsActivityBecomesTheTrackersKeyOnce)
{
  TRACKER t(AREA);
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  SORTARRAY names{0, DUP_OVERWRITE, nullptr};
  for (const char* k : {"alpha", "beta"}) names.insert(k, const_cast<char*>(k));
  {
    // The inner block destroys the panel before done_controls runs.
    LISTPANEL panel(IBOX{330, 10, 429, 209}, "", 0x321, "Devices", nullptr, &names);
    ShowWindow(panel.hwnd, SW_SHOW);
    panel.select_name(nullptr, true);
    RECT r;
    SendMessage(panel.list->hwnd, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The item's rectangle is in the list's client coordinates, while the injected mouse events
    // take screen positions.
    ClientToScreen(panel.list->hwnd, &c);
    headless_button(MOUSE_BUTTON::left, true, c);
    headless_button(MOUSE_BUTTON::left, false, c);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    t.key = 0;
    panel.apply_buttons(&t);
    EXPECT_EQ(t.key, PANEL_ACTIVITY_STATE);
    // The key is not cleared between the calls, so this one must itself write 0 once the activity
    // has been consumed.
    panel.apply_buttons(&t);
    EXPECT_EQ(t.key, 0);
  }
  done_controls();
}

}  // namespace

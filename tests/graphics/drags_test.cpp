// Rubber-band drags driven headless through the real pump: scripted input
// on the test clock, the window image before and after, the pointer clip,
// paints arriving while a shape is shown, edge scrolling, journal playback.
#include <functional>

#include "foundation/errtrap.h"
#include "graphics/drags.h"
#include "graphics/gstyle.h"
#include "graphics/gdidvc.h"
#include "graphics/pathdata.h"
#include "platform/base/clock.h"
#include "platform/display/headless.h"
#include "tests/graphics/window_fixture.h"
#include "tests/graphics/tracker_align.h"

namespace {

// Drives the blocking drag functions with input queued ahead: a test places the pointer, queues a
// whole script on the test clock, then calls a drag, which takes the script from inside its own
// loop. Test code gets its turn meanwhile through on_position and the scroll callback, which is
// how paints, pictures and errors come in mid-drag. Afterwards the window's pixels are compared
// with a picture from before the drag or with a fresh redraw. AREA has both corners included, so
// it is 300 by 200 pixels: 319 - 20 + 1 and 209 - 10 + 1.
const IBOX AREA = IBOX::raw(20, 10, 319, 209);

enum class EV { MOVE, LDOWN, LUP, CLICK, RDOWN, KEY, CTRL_DOWN, CTRL_UP, PAINT };

struct STEP {
  EV kind;
  // For KEY, x holds the virtual key code instead; CTRL_DOWN and CTRL_UP use neither.
  int x = 0, y = 0;  // frame client pixels
};

// Things the callbacks do in the middle of a drag.
std::function<void()> on_position;
// Counts the view scrolls in the edge scrolling test, which stops at three.
int scrolled = 0;

void position_cb(TRACKREPORT&, TRACKER&)
{
  if (on_position) on_position();
}

class DRAG_TEST : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    set_test_clock(10000);
    WINDOW_TEST::SetUp();
    // The hook goes in before the invalidate and drain below, so the scene is already in the
    // window when a test takes its first picture.
    device->redraw_hook = &draw_scene;
    // The scroll callback of the edge scrolling test captures nothing and reaches the device
    // through this pointer.
    scene_device = device;
    InvalidateRect(device->hwnd, nullptr, TRUE);
    drain();
    tracker = new TRACKER(AREA);
    tracker->device = device;
    align();
    tracker->set_callbacks(&position_cb, nullptr, nullptr);
    on_position = nullptr;
    scrolled = 0;
  }
  void TearDown() override
  {
    delete tracker;
    on_position = nullptr;
    WINDOW_TEST::TearDown();
    use_real_clock();
  }

  // A fixed world scene, so that a fresh redraw has something to compare.
  static inline SGDVC* scene_device = nullptr;
  // Draws the whole scene whatever box is asked for, so partial and full repaints run the same
  // calls.
  static void draw_scene(SGDVC& d, const IBOX&)
  {
    GSTYLE pen;
    pen.init(0x203040, 0);
    d.draw_line(0, 0, 2540000, 1270000, pen, 0);
    d.draw_box(254000, 254000, 1016000, 762000, pen, 0);
  }

  // The tracker's pixels to world as the device has them.
  void align() { align_tracker_to_device(*tracker, IPOINT{AREA.x1, AREA.y1}, 2540000); }

  POINT screen(int x, int y) const
  {
    POINT p{x, y};
    ClientToScreen(frame.hwnd, &p);
    return p;
  }

  // The pointer at a frame point with the left button as given, taken in.
  void start_at(int x, int y, bool left_held)
  {
    SetCursorPos(screen(x, y).x, screen(x, y).y);
    // A false left_held does not release a button that is down, so a drag that ended on a press
    // needs let_go() before the next start.
    if (left_held) headless_button(MOUSE_BUTTON::left, true, screen(x, y));
    settle();
  }

  // Takes what is queued through the pump, so its variables and the tracker follow.
  void settle()
  {
    // PM_NOREMOVE leaves the message in the queue for poll(), which has to take it for the loop to
    // end.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) tracker->poll(2, false);
    // Done even when nothing was queued; the handle box test reads tracker->snapped straight after
    // start_at().
    tracker->update_position(nullptr, pointer_pos);
  }

  // Takes the rest of a script and leaves the button up for the next drag. The 1000 ms make
  // leftover steps due: the longest script here has 14 steps, the last at 280 ms.
  void let_go()
  {
    advance_test_clock(1000);
    settle();
    headless_button(MOUSE_BUTTON::left, false, screen(60, 50));
    settle();
  }

  // Queues the steps 20 ms apart on the test clock.
  void script(const std::vector<STEP>& steps)
  {
    DWORD at = 0;
    for (const STEP& s : steps) {
      at += 20;
      switch (s.kind) {
        case EV::MOVE:
          headless_move(screen(s.x, s.y), at);
          break;
        case EV::LDOWN:
          headless_button(MOUSE_BUTTON::left, true, screen(s.x, s.y), at);
          break;
        case EV::LUP:
          headless_button(MOUSE_BUTTON::left, false, screen(s.x, s.y), at);
          break;
        case EV::CLICK:
          // Both in one tick: the tracker's wait for the release does not wait on the clock.
          headless_button(MOUSE_BUTTON::left, true, screen(s.x, s.y), at);
          headless_button(MOUSE_BUTTON::left, false, screen(s.x, s.y), at);
          break;
        case EV::RDOWN:
          headless_button(MOUSE_BUTTON::right, true, screen(s.x, s.y), at);
          headless_button(MOUSE_BUTTON::right, false, screen(s.x, s.y), at + 5);
          break;
        case EV::KEY:
          headless_key(UINT(s.x), true, at);
          headless_key(UINT(s.x), false, at + 5);
          break;
        case EV::CTRL_DOWN:
          headless_key(VK_CONTROL, true, at);
          break;
        case EV::CTRL_UP:
          headless_key(VK_CONTROL, false, at);
          break;
        case EV::PAINT:
          // A move that asks for a paint of the whole window while the shape shows.
          headless_move(screen(s.x, s.y), at);
          // on_position is a single slot and the whole script is queued before the drag runs, so a
          // script can hold one PAINT; a second would replace the first. The test is against
          // pointer_pos, in the same frame client pixels as the steps, and the callback clears
          // itself so that the paint is asked for once.
          on_position = [this, x = s.x, y = s.y] {
            if (pointer_pos.x == x && pointer_pos.y == y) {
              InvalidateRect(device->hwnd, nullptr, TRUE);
              on_position = nullptr;
            }
          };
          break;
      }
    }
  }

  // An unconfined pointer reports the whole screen as its clip rectangle, so a release shows as
  // equality with the headless screen's size.
  bool clip_released() const
  {
    RECT r{};
    GetClipCursor(&r);
    return r.left == 0 && r.top == 0 && r.right == HEADLESS_SCREEN_WIDTH && r.bottom == HEADLESS_SCREEN_HEIGHT;
  }

  std::vector<COLORREF> fresh_redraw()
  {
    InvalidateRect(device->hwnd, nullptr, TRUE);
    drain();
    return client_pixels();
  }

  // Uses the tracker's alignment at the time of the call, so a point taken before a scroll does
  // not follow it.
  IPOINT world(int x, int y) const { return tracker->to_world(POINT{x, y}); }

  TRACKER* tracker = nullptr;
};

struct DRAGCASE {
  const char* name;
  int kind;  // 0 line, 1 box, 2 box by the right button, 3 circle, 4 arc, 5 arc with adjust, 6 path
  // Whether the left button is already down at (60, 50) when the drag function is called.
  bool held;
  std::vector<STEP> steps;
  int result;
};

// Calls the drag for a kind and squeezes its shape into two points. They serve the failure
// message, except for a path, where a carries the point count and the closed flag that the test
// checks; b is then left as passed.
int run_drag(int kind, SGDVC& d, TRACKER& t, IPOINT& a, IPOINT& b)
{
  switch (kind) {
    case 0: {
      SEGMENT s;
      int r = drag_line(s, d, t);
      a = s.a, b = s.b;
      return r;
    }
    case 1:
    case 2: {
      IBOX box;
      int r = drag_box(box, d, t, kind == 2);
      a = {box.x1, box.y1}, b = {box.x2, box.y2};
      return r;
    }
    case 3: {
      CIRCLE c;
      int r = drag_circle(c, d, t);
      a = c.centre, b = {c.radius, 0};
      return r;
    }
    case 4:
    case 5: {
      ARCFIELDS arc;
      int r = drag_arc(arc, d, t, kind == 5);
      a = {arc.cx, arc.cy}, b = {arc.rx, arc.ry};
      return r;
    }
    default: {
      PATHDATA path;
      int r = enter_path(path, d, t, nullptr, nullptr);
      a = {path.count(), path.is_closed()};
      return r;
    }
  }
}

}  // namespace

// The cases share one window with no reset between them, so pixels, a clip or a held button left
// by one drag would upset the cases after it as well.
TEST_F(DRAG_TEST, EveryDragLeavesTheWindowAsItWas)
{
  // The expected results differ by shape. Escape gives 0 for a line but 1 for a box that has
  // moved. A shape without extent gives 0: a line pressed at its start, a box or circle released
  // at (60, 50), an arc released at (60, 120), which has height but no width.
  const DRAGCASE cases[] = {
      {"line held from the press ends at the next press",
       0,
       true,
       {{EV::MOVE, 100, 60}, {EV::LUP, 120, 80}, {EV::MOVE, 150, 90}, {EV::LDOWN, 150, 90}},
       1},
      {"line cancelled by Escape", 0, false, {{EV::MOVE, 100, 60}, {EV::KEY, VK_ESCAPE}}, 0},
      {"line cancelled by the right button", 0, false, {{EV::MOVE, 100, 60}, {EV::RDOWN, 100, 60}}, 0},
      {"line of one point", 0, false, {{EV::LDOWN, 60, 50}}, 0},
      {"line with a paint while it shows",
       0,
       true,
       {{EV::MOVE, 90, 70}, {EV::PAINT, 130, 100}, {EV::LUP, 140, 110}, {EV::LDOWN, 140, 110}},
       1},
      {"box released", 1, true, {{EV::MOVE, 100, 60}, {EV::MOVE, 200, 150}, {EV::LUP, 200, 150}}, 1},
      {"box ended by Escape after moving", 1, true, {{EV::MOVE, 180, 120}, {EV::KEY, VK_ESCAPE}}, 1},
      {"box released where it started", 1, true, {{EV::LUP, 60, 50}}, 0},
      {"circle released", 3, true, {{EV::MOVE, 120, 50}, {EV::LUP, 120, 50}}, 1},
      {"circle released at its centre", 3, true, {{EV::MOVE, 90, 70}, {EV::MOVE, 60, 50}, {EV::LUP, 60, 50}}, 0},
      {"circle with a paint while it shows", 3, true, {{EV::PAINT, 110, 90}, {EV::LUP, 110, 90}}, 1},
      {"arc released", 4, true, {{EV::MOVE, 60, 90}, {EV::MOVE, 130, 110}, {EV::LUP, 130, 110}}, 1},
      {"arc released on the start's column", 4, true, {{EV::MOVE, 60, 120}, {EV::LUP, 60, 120}}, 0},
      {"arc trimmed from its centre",
       5,
       true,
       {{EV::MOVE, 140, 130}, {EV::LUP, 140, 130}, {EV::MOVE, 100, 90}, {EV::CLICK, 100, 90}},
       1},
      {"path closed on its first point",
       6,
       false,
       {{EV::MOVE, 150, 50},
        {EV::LDOWN, 150, 50},
        {EV::LUP, 150, 50},
        {EV::CTRL_DOWN},
        {EV::MOVE, 190, 120},
        {EV::LDOWN, 190, 120},
        {EV::LUP, 190, 120},
        {EV::CTRL_UP},
        {EV::PAINT, 80, 140},
        {EV::LDOWN, 80, 140},
        {EV::LUP, 80, 140},
        {EV::MOVE, 60, 50},
        {EV::LDOWN, 60, 50},
        {EV::LUP, 60, 50}},
       1},
      {"path cancelled",
       6,
       false,
       {{EV::MOVE, 150, 50}, {EV::LDOWN, 150, 50}, {EV::LUP, 150, 50}, {EV::MOVE, 150, 150}, {EV::KEY, VK_ESCAPE}},
       0},
  };
  for (const DRAGCASE& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<COLORREF> before = client_pixels();
    start_at(60, 50, c.held);
    script(c.steps);
    IPOINT a, b;
    const int result = run_drag(c.kind, *device, *tracker, a, b);
    EXPECT_EQ(result, c.result) << a.x << "," << a.y << " " << b.x << "," << b.y << " at " << pointer_pos.x << ","
                                << pointer_pos.y;
    // Paints still pending have to be done before the pixels are compared.
    drain();
    EXPECT_TRUE(clip_released());
    EXPECT_EQ(client_pixels(), before);
    if (c.kind == 6 && c.result) {
      EXPECT_EQ(a.y, 1);  // closed
      EXPECT_EQ(a.x, 7);  // start, a point, a curve of three, a point, the closing point
    }
    let_go();
  }
}

// The arc leaves its start along the first move, which decides the corner its centre takes. From
// (60, 50) to (120, 90), going down first puts the centre at pixel (120, 50), in the start's row;
// going right first puts it at (60, 90), in the start's column.
TEST_F(DRAG_TEST, ArcOrientationFollowsTheFirstMove)
{
  const IPOINT s = world(60, 50);
  start_at(60, 50, true);
  // Straight down first, then right.
  script({{EV::MOVE, 60, 90}, {EV::MOVE, 120, 90}, {EV::LUP, 120, 90}});
  ARCFIELDS arc;
  ASSERT_EQ(drag_arc(arc, *device, *tracker, 0), 1);
  const IPOINT c = world(120, 90);
  EXPECT_EQ((IPOINT{arc.cx, arc.cy}), (IPOINT{c.x, s.y}));
  let_go();
  start_at(60, 50, true);
  script({{EV::MOVE, 100, 50}, {EV::MOVE, 120, 90}, {EV::LUP, 120, 90}});
  ASSERT_EQ(drag_arc(arc, *device, *tracker, 0), 1);
  EXPECT_EQ((IPOINT{arc.cx, arc.cy}), (IPOINT{s.x, c.y}));
}

TEST_F(DRAG_TEST, ShapeShowsInTheDragColourWhileDragging)
{
  std::vector<COLORREF> during;
  start_at(60, 50, true);
  // The button is already down at the start, so the release at 210 does not end the line; the
  // press after it does.
  script({{EV::MOVE, 200, 50}, {EV::MOVE, 210, 50}, {EV::LUP, 210, 50}, {EV::LDOWN, 210, 50}});
  on_position = [&] {
    if (pointer_pos.x == 210) {
      during = client_pixels();
      on_position = nullptr;
    }
  };
  SEGMENT s;
  drag_line(s, *device, *tracker);
  ASSERT_FALSE(during.empty());
  // The row of the line, between its ends, on paper.
  const int row = 50 - AREA.y1;
  int ink = 0;
  // The picture is stored row by row, 300 pixels to a row as in AREA, and the mask drops the top
  // byte before the colours are compared.
  for (int x = 60 - AREA.x1 + 5; x < 200 - AREA.x1; ++x)
    if ((during[size_t(row * 300 + x)] & 0xFFFFFF) == COLORREF(drag_colour)) ++ink;
  EXPECT_GT(ink, 100);
}

TEST_F(DRAG_TEST, EdgeScrollingDragMatchesAFreshRedraw)
{
  // Reaching the right edge scrolls the view by a quarter inch.
  tracker->set_callbacks(
      &position_cb,
      [](TRACKREPORT& r) -> int {
        // The limit of three keeps a pointer that stays at the edge from scrolling on without end.
        if (!r.beyond_high_x || scrolled >= 3) return 0;
        IPOINT out;
        scene_device->scroll(out, 254000, 0);
        ++scrolled;
        return 1;
      },
      nullptr);
  start_at(60, 50, true);
  // 319 is the last column of AREA. Stepping back to 318 and out again visits the edge twice
  // before the box is released well inside.
  script({{EV::MOVE, 200, 100},
          {EV::MOVE, 319, 120},
          {EV::MOVE, 318, 121},
          {EV::MOVE, 319, 122},
          {EV::MOVE, 250, 130},
          {EV::LUP, 250, 130}});
  // A scroll shifts the device's world mapping under the tracker, so the tracker is aligned again
  // at each position callback.
  on_position = [this] { align(); };
  IBOX box;
  EXPECT_EQ(drag_box(box, *device, *tracker, 0), 1);
  on_position = nullptr;
  EXPECT_GT(scrolled, 0);
  drain();
  // Taken before fresh_redraw() repaints the window. A picture from before the drag would not do
  // here, since the view has moved.
  const std::vector<COLORREF> after = client_pixels();
  EXPECT_EQ(after, fresh_redraw());
}

// A journal playback hook giving the same input as the device.
namespace {
struct PLAYED {
  // Milliseconds to wait before the event is due.
  DWORD delay;
  EVENTMSG event;
};
std::vector<PLAYED> journal_script;
size_t journal_pos = 0;
bool journal_waited = false;
HHOOK journal = nullptr;
// The same event can be asked for several times before it is skipped, so HC_GETNEXT fills it in
// without moving on. For the first entry the answers are 20, then 0 until HC_SKIP clears
// journal_waited and steps journal_pos to 1.
LRESULT play(int code, WPARAM, LPARAM l)
{
  if (code == HC_GETNEXT) {
    *reinterpret_cast<EVENTMSG*>(l) = journal_script[journal_pos].event;
    // The delay once per event; asked again when it has passed, the event is due.
    if (journal_waited) return 0;
    journal_waited = true;
    return journal_script[journal_pos].delay;
  }
  if (code == HC_SKIP) journal_waited = false;
  // The hook is removed on skipping the last event, so HC_GETNEXT cannot index past the script.
  // The null handle also tells the test that playback is over.
  if (code == HC_SKIP && ++journal_pos == journal_script.size()) {
    UnhookWindowsHookEx(journal);
    journal = nullptr;
  }
  return 0;
}
}  // namespace

TEST_F(DRAG_TEST, JournalPlaybackDragsAsTheDeviceDoes)
{
  const std::vector<COLORREF> before = client_pixels();
  start_at(60, 50, false);
  // With the button up, the line runs from the pointer at (60, 50) and ends at the first press, at
  // (100, 80). let_go() takes the steps after that; in the journal run the pump loop does.
  script({{EV::MOVE, 100, 80}, {EV::LDOWN, 100, 80}, {EV::LUP, 100, 80}, {EV::MOVE, 140, 120}, {EV::LDOWN, 140, 120}});
  SEGMENT by_device;
  ASSERT_EQ(drag_line(by_device, *device, *tracker), 1);
  let_go();
  start_at(60, 50, false);
  auto at = [&](int x, int y) { return screen(x, y); };
  // For mouse events the two parameters are screen coordinates, hence the conversion.
  journal_script = {{20, EVENTMSG{WM_MOUSEMOVE, UINT(at(100, 80).x), UINT(at(100, 80).y), 0, nullptr}},
                    {20, EVENTMSG{WM_LBUTTONDOWN, UINT(at(100, 80).x), UINT(at(100, 80).y), 0, nullptr}},
                    {20, EVENTMSG{WM_LBUTTONUP, UINT(at(100, 80).x), UINT(at(100, 80).y), 0, nullptr}},
                    {20, EVENTMSG{WM_MOUSEMOVE, UINT(at(140, 120).x), UINT(at(140, 120).y), 0, nullptr}},
                    {20, EVENTMSG{WM_LBUTTONDOWN, UINT(at(140, 120).x), UINT(at(140, 120).y), 0, nullptr}},
                    {20, EVENTMSG{WM_LBUTTONUP, UINT(at(140, 120).x), UINT(at(140, 120).y), 0, nullptr}}};
  // play() works on globals and may be called as soon as the hook is in, so they are reset first.
  journal_pos = 0;
  journal_waited = false;
  journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
  ASSERT_TRUE(journal);
  SEGMENT by_journal;
  ASSERT_EQ(drag_line(by_journal, *device, *tracker), 1);
  EXPECT_EQ(by_journal, by_device);
  while (journal) pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_DISPATCH, 0);
  drain();
  EXPECT_EQ(client_pixels(), before);
  EXPECT_TRUE(clip_released());
}

// Throws out of the position callback on the second move, in the middle of the drag, and expects
// the unwinding to undo what a normal end would: the clip, the overlay and the shape's pixels.
TEST_F(DRAG_TEST, PointerClipIsReleasedWhenAnErrorUnwinds)
{
  tracker->set_callbacks(&position_cb, nullptr, nullptr);
  start_at(60, 50, true);
  script({{EV::MOVE, 100, 60}, {EV::MOVE, 120, 70}});
  on_position = [] {
    if (pointer_pos.x == 120) ERRTRAP::throw_error(ERR_OUT_OF_MEMORY, "while dragging");
  };
  const std::vector<COLORREF> before = client_pixels();
  SEGMENT s;
  EXPECT_EQ(ERRTRAP::protect([&] { drag_line(s, *device, *tracker); }), ERR_OUT_OF_MEMORY);
  on_position = nullptr;
  EXPECT_TRUE(clip_released());
  EXPECT_EQ(device->overlay, nullptr);
  drain();
  EXPECT_EQ(client_pixels(), before);
}

TEST_F(DRAG_TEST, HandleBoxHitsAndLimits)
{
  HANDLEBOX hb;
  hb.handle_size = 100;
  hb.set_box(IBOX(0, 0, 1000, 600));
  // The answer is a handle number, 8 for the inside or -1 for a miss. With a handle size of 100,
  // (40, 40) still counts as the corner handle 0.
  EXPECT_EQ(hb.hit_test(IPOINT{40, 40}), 0);
  EXPECT_EQ(hb.hit_test(IPOINT{500, 300}), 8);
  EXPECT_EQ(hb.hit_test(IPOINT{1000, 300}), 3);
  EXPECT_EQ(hb.hit_test(IPOINT{2000, 300}), -1);

  // Handle 7 (left edge) dragged to make the box too narrow stops at the minimum.
  const IPOINT left = world(60, 100), right = world(200, 60);
  HANDLEBOX box;
  box.handle_size = 4;
  // The box spans pixels 60 to 200, 140 wide, so its limits are 70 and 280 pixels in world units.
  // Dragging the left edge to 190 would leave 10, so the edge stops at the right side less
  // min_width, about pixel 130.
  box.min_width = std::abs(right.x - left.x) / 2;
  box.max_width = std::abs(right.x - left.x) * 2;
  box.colour = 0xFF00FF;
  // The y values are put in order here, so the box is well formed whichever way world y runs.
  box.set_box(IBOX(left.x, std::min(left.y, right.y), right.x, std::max(left.y, right.y)));
  const IBOX start = box.box;
  const int mid_y = 80;
  start_at(60, mid_y, true);
  ASSERT_EQ(box.hit_test(tracker->snapped), 7);
  const std::vector<COLORREF> before = client_pixels();
  // The 7 pixels of vertical movement check that an edge handle leaves y1 and y2 alone.
  script({{EV::MOVE, 190, mid_y + 7}, {EV::LUP, 190, mid_y + 7}});
  IBOX out;
  box.drag(out, *tracker, *device);
  EXPECT_EQ(out.x2, start.x2);
  EXPECT_EQ(out.x1, start.x2 - box.min_width);
  EXPECT_EQ(out.y1, start.y1);
  EXPECT_EQ(out.y2, start.y2);
  // The tracker's point ends on the limited edge, not under the pointer.
  EXPECT_EQ(tracker->snapped.x, out.x1);
  drain();
  EXPECT_EQ(client_pixels(), before);
  EXPECT_TRUE(clip_released());
}

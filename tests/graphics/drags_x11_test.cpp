// Drags in a real X11 window under Xvfb, the pointer driven by xdotool: the
// pointer stays inside the window, the shape shows in the drag colour on the
// paper while dragging, and the window afterwards is as it was.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/drags.h"
#include "graphics/gdidvc.h"
#include "graphics/pathdata.h"
#include "tests/graphics/x11_window_fixture.h"
#include "tests/graphics/tracker_align.h"

namespace {

const IBOX AREA = IBOX::raw(20, 10, 319, 209);

// What the position callback does while the drag runs.
std::function<void()> while_dragging;
void on_position(TRACKREPORT&, TRACKER&)
{
  if (while_dragging) while_dragging();
}

class DRAG_X11_TEST : public X11_WINDOW_TEST {
 protected:
  void SetUp() override
  {
    X11_WINDOW_TEST::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tracker = new TRACKER(AREA);
    tracker->device = device;
    align_tracker_to_device(*tracker, IPOINT{AREA.x1, AREA.y1}, 2540000);
    tracker->set_callbacks(&on_position, nullptr, nullptr);
  }
  void TearDown() override
  {
    while_dragging = nullptr;
    if (xdotool_pid > 0) {
      kill(xdotool_pid, SIGKILL);
      waitpid(xdotool_pid, nullptr, 0);
    }
    delete tracker;
    X11_WINDOW_TEST::TearDown();
  }

  POINT screen(int x, int y) const
  {
    POINT p{x, y};
    ClientToScreen(frame.hwnd, &p);
    return p;
  }

  // xdotool running on its own while the drag takes the input.
  void drive(const std::vector<std::string>& args)
  {
    xdotool_pid = fork();
    if (xdotool_pid == 0) {
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("xdotool"));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp("xdotool", argv.data());
      _exit(127);
    }
  }

  // The pointer moved to a client point, once the program has taken the move.
  void move_pointer(int x, int y)
  {
    const POINT p = screen(x, y);
    run_x_tool({"xdotool", "mousemove", "--sync", at(p.x), at(p.y)}, server.display());
    const DWORD start = GetTickCount();
    while ((pointer_pos.x != x || pointer_pos.y != y) && GetTickCount() - start < 60000)
      pump_message(PUMP_WAIT | PUMP_DISPATCH, 20);
    EXPECT_EQ(pointer_pos.x, x);
    EXPECT_EQ(pointer_pos.y, y);
  }

  // The pointer as the server has it.
  POINT server_pointer()
  {
    const std::string out = run_x_tool({"xdotool", "getmouselocation"}, server.display()).out;
    int x = -1, y = -1;
    std::sscanf(out.c_str(), "x:%d y:%d", &x, &y);
    return POINT{x, y};
  }

  // Drag colour pixels on a client row between two columns of a screenshot.
  static int ink_on_row(const RGB_IMAGE& image, int row, int from, int to)
  {
    int n = 0;
    for (int x = from; x <= to; ++x) n += image.pixel(AREA.x1 + x, AREA.y1 + row) == 0xFF00FF;
    return n;
  }

  std::string at(int v) const { return std::to_string(v); }

  TRACKER* tracker = nullptr;
  pid_t xdotool_pid = -1;
};

TEST_F(DRAG_X11_TEST, DragLineKeepsThePointerInsideAndLeavesNothing)
{
  const POINT b = screen(250, 50), far = screen(900, 600);
  move_pointer(60, 50);
  settle();
  tracker->update_position(nullptr, pointer_pos);
  const RGB_IMAGE before = shot();
  RGB_IMAGE during;
  POINT confined{-1, -1};
  // When the pointer is pushed against the edge, the line to (250, 50) still shows.
  while_dragging = [&] {
    if (confined.x < 0 && pointer_pos.x >= AREA.x2) {
      confined = server_pointer();
      during = shot();
    }
  };
  drive(
      {"mousemove", at(b.x), at(b.y), "sleep", "0.5", "mousemove", at(far.x), at(far.y), "sleep", "0.5", "click", "1"});
  SEGMENT s;
  EXPECT_EQ(drag_line(s, *device, *tracker), 1);
  while_dragging = nullptr;
  ASSERT_GT(during.width, 0);
  EXPECT_GT(ink_on_row(during, 50 - AREA.y1, 60 - AREA.x1 + 5, 250 - AREA.x1 - 5), 150);
  // The pointer was held inside the window's client area on the screen.
  const POINT corner = screen(AREA.x2, AREA.y2);
  EXPECT_GE(confined.x, 0);
  EXPECT_LE(confined.x, corner.x);
  EXPECT_LE(confined.y, corner.y);
  settle();
  const RGB_IMAGE after = shot();
  EXPECT_EQ(after.rgb, before.rgb);
}

TEST_F(DRAG_X11_TEST, EnterPathLeavesNothing)
{
  const POINT a = screen(60, 50), b = screen(200, 50), c = screen(200, 150);
  move_pointer(60, 50);
  settle();
  tracker->update_position(nullptr, pointer_pos);
  const RGB_IMAGE before = shot();
  RGB_IMAGE during;
  while_dragging = [&] {
    if (during.width == 0 && pointer_pos.x == 200 && pointer_pos.y == 150) during = shot();
  };
  drive({"mousemove", at(b.x), at(b.y), "sleep", "0.3", "click", "1", "sleep", "0.3",
         "mousemove", at(c.x), at(c.y), "sleep", "0.3", "click", "1", "sleep", "0.3",
         "mousemove", at(a.x), at(a.y), "sleep", "0.3", "click", "1"});
  PATHDATA path;
  EXPECT_EQ(enter_path(path, *device, *tracker, nullptr, nullptr), 1);
  while_dragging = nullptr;
  EXPECT_TRUE(path.is_closed());
  ASSERT_GT(during.width, 0);
  // The first side stays shown while the next one follows the pointer.
  EXPECT_GT(ink_on_row(during, 50 - AREA.y1, 60 - AREA.x1 + 5, 200 - AREA.x1 - 5), 100);
  settle();
  EXPECT_EQ(shot().rgb, before.rgb);
}

}  // namespace

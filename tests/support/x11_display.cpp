/*
 * Gives each test a fresh x11 display on its own Xvfb and undoes it afterwards. SetUp puts the
 * server, the runtime folder and DISPLAY in place before it starts the display, and TearDown stops
 * the display before removing the folder.
 */
#include "tests/support/x11_display.h"

#include <X11/Xlib.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/display/backend.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"

void X11_DISPLAY_FIXTURE::SetUp()
{
  TALO_START_XVFB(server);
  char dir[] = "/tmp/talo-x11-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  runtime = dir;
  set_runtime_dir_for_tests(runtime + "/");
  setenv("DISPLAY", server.display().c_str(), 1);
  reset_window_manager();
  stop_display();
  std::string why;
  ASSERT_TRUE(start_display(DISPLAY_KIND::x11, &why)) << why;
}

bool X11_DISPLAY_FIXTURE::open_other_client()
{
  other = XOpenDisplay(server.display().c_str());
  return other != nullptr;
}

ATOM X11_DISPLAY_FIXTURE::register_test_class(const char* name, WNDPROC proc, HBRUSH background)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = background;
  return RegisterClass(&wc);
}

void X11_DISPLAY_FIXTURE::TearDown()
{
  // The connection is closed while the server still runs: server is a member, destroyed only after
  // TearDown.
  if (other) XCloseDisplay(other);
  other = nullptr;
  reset_window_manager();
  stop_display();
  unsetenv("DISPLAY");
  // Still empty when set-up was skipped before the folder was made.
  if (!runtime.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
}

bool pump_messages_until(const std::function<bool()>& done)
{
  // Long enough for a loaded machine: it ends early as soon as `done` holds.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MSG m;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    } else {
      // The wait is limited to 20 ms, so done() is asked again even when no message comes.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, 0);
    }
  }
  // The last message dispatched may have fulfilled the condition just as time ran out.
  return done();
}

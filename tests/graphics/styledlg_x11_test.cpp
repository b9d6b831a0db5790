// The graphics style dialog on a real X server: sm_edit_gsa shows its
// sample, the working style drawn in the SAMPLE window.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "graphics/gstyle.h"
#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "platform/display/x11.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

namespace {

class STYLEDLG_X11_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    TALO_START_XVFB(server);
    setenv("DISPLAY", server.display().c_str(), 1);
    char dir[] = "/tmp/talo-styledlg-x11-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime = dir;
    set_runtime_dir_for_tests(runtime + "/");
    reset_window_manager();
    std::string why;
    ASSERT_TRUE(start_display(DISPLAY_KIND::x11, &why)) << why;
    ASSERT_NE(register_window_classes("TALO"), 0);
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    ASSERT_NE(frame.create(class_name_dclk(), "TALO for Windows", WS_POPUP, RECT{0, 0, 640, 480}), nullptr);
    ShowWindow(frame.hwnd, SW_SHOW);
    appln_data.frame_window = frame.hwnd;
    register_graphics_dialogs();
  }
  void TearDown() override
  {
    delete form;
    done_controls();
    frame.destroy();
    unregister_window_classes();
    reset_window_manager();
    reset_gdi();
    stop_display();
    appln_data.frame_window = nullptr;
    unsetenv("DISPLAY");
    if (!runtime.empty()) std::system(("rm -rf '" + runtime + "'").c_str());
  }

  XVFB server;
  std::string runtime;
  TESTWIN frame;
  FORM* form = nullptr;
};

TEST_F(STYLEDLG_X11_TEST, TheObjectStyleDialogShowsItsSample)
{
  GSTYLELIST list;
  GSTYLE style;
  style.init(0x00FF00, 0);  // a green hairline
  style.flags = GS_BIND;
  FORMARGS caption{FORMARG::pointer("Edit Wire Style")};
  form = new FORM(frame.hwnd, "sm_edit_gsa", false, edit_gstyle_handler, &caption);
  ASSERT_NE(form->hwnd, nullptr);
  FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(&style)};
  form->start(0, &run);
  BASECTRL* sample = form->control_by_name("SAMPLE");
  ASSERT_NE(sample, nullptr);
  // Until the sample has been painted and the server has it: green in the sample's window.
  // Each screenshot is a program run, seconds long on a loaded machine: a generous wait.
  RGB_IMAGE image;
  bool green = false;
  DWORD start = GetTickCount();
  while (!green && GetTickCount() - start < 60000) {
    pump_message(PUMP_WAIT | PUMP_DISPATCH, 20);
    present_windows();
    if (!screenshot_window(server.display(), x11_window_id(form->hwnd), image)) continue;
    // The sample's place in the shot: from the window's corner, or from the
    // client area's when the shot is of the client area alone.
    RECT r, whole, client;
    GetWindowRect(sample->hwnd, &r);
    GetWindowRect(form->hwnd, &whole);
    GetClientRect(form->hwnd, &client);
    POINT at{r.left - whole.left, r.top - whole.top};
    if (image.width == client.right && image.height == client.bottom) {
      at = POINT{r.left, r.top};
      ScreenToClient(form->hwnd, &at);
    }
    for (int y = std::max<long>(0, at.y); y < std::min<long>(image.height, at.y + r.bottom - r.top) && !green; ++y)
      for (int x = std::max<long>(0, at.x); x < std::min<long>(image.width, at.x + r.right - r.left); ++x)
        if (image.pixel(x, y) == 0x00FF00) green = true;
  }
  EXPECT_TRUE(green) << "no green sample in " << image.width << " x " << image.height;
  list.clear();
}

}  // namespace

// The frame window on a real X server, as a user sees it: its class, title
// and minimum size, and the status bar with a prompt and an error prompt.
// With TALO_SCREENSHOT_DIR set the screenshots are kept there as PNG files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/x11.h"
#include "platform/gdi/gdi.h"
#include "tests/support/pngfile.h"
#include "tests/support/x11_display.h"
#include "tests/support/x11_screen.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/status_layout.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"

namespace {

// The editor's layout of the status bar.
LRESULT editor_frame(APPLNWIN* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_WINDOWPOSCHANGED) {
    lay_out_status_bar(frame, window);
    InvalidateRect(window, nullptr, TRUE);
  }
  return frame->default_proc(window, message, wParam, lParam);
}

class X11_APPLNWIN_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    use_real_clock();
    ASSERT_NE(register_window_classes("TALO"), 0);
    frame_handler = editor_frame;
    app = std::make_unique<APPLNWIN>("TALO for Windows", FRAME_THIRD_PANE, DT_RIGHT, 1000);
    ASSERT_NE(app->hwnd, nullptr);
    ShowWindow(app->hwnd, SW_SHOW);
    UpdateWindow(app->hwnd);
    id = x11_window_id(app->hwnd);
    ASSERT_NE(id, 0u);
    settle();
  }

  void TearDown() override
  {
    app.reset();
    frame_handler = nullptr;
    unregister_window_classes();
    unsetenv("XDG_CONFIG_HOME");
    X11_DISPLAY_FIXTURE::TearDown();
  }

  // Until the server shows the frame as drawn, the messages taken through the program's pump.
  void settle()
  {
    EXPECT_EQ(settle_screen(server.display(), app->hwnd, [] { return pump_message(PUMP_DISPATCH, 0) != 0; }), 0)
        << "pixels the screen never showed";
  }

  std::string xprop(const char* property)
  {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    return run_x_tool({"xprop", "-id", hex, property}, server.display()).out;
  }

  bool shot(RGB_IMAGE& image, const char* name)
  {
    if (!screenshot_window(server.display(), id, image)) return false;
    if (const char* dir = std::getenv("TALO_SCREENSHOT_DIR")) {
      std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
      for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
          unsigned p = image.pixel(x, y);
          pixels[static_cast<size_t>(y) * image.width + x] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
      write_png_rgb(std::string(dir) + "/" + name, image.width, image.height, pixels.data());
    }
    return true;
  }

  // A client point of the frame in the screenshot.
  unsigned at(const RGB_IMAGE& image, int x, int y)
  {
    POINT o = window_surface_origin(app->hwnd);
    return image.pixel(o.x + x, o.y + y);
  }

  std::unique_ptr<APPLNWIN> app;
  unsigned long id = 0;
};

TEST_F(X11_APPLNWIN_TEST, TheFrameOpensWithItsClassTitleAndMinimumSize)
{
  EXPECT_NE(xprop("WM_CLASS").find("\"QX_TALO_DClkNoDC\""), std::string::npos) << xprop("WM_CLASS");
  EXPECT_NE(xprop("WM_NAME").find("\"TALO for Windows\""), std::string::npos) << xprop("WM_NAME");
  // The hint is for the X window, which lacks the caption and frame the window manager draws.
  std::string geometry = run_x_tool({"xwininfo", "-id", std::to_string(id)}, server.display()).out;
  auto width_at = geometry.find("Width:"), height_at = geometry.find("Height:");
  ASSERT_NE(width_at, std::string::npos) << geometry;
  ASSERT_NE(height_at, std::string::npos) << geometry;
  int x_width = std::atoi(geometry.c_str() + width_at + 6), x_height = std::atoi(geometry.c_str() + height_at + 7);
  RECT r{};
  GetWindowRect(app->hwnd, &r);
  std::string expected = "minimum size: " + std::to_string(512 - ((r.right - r.left) - x_width)) + " by " +
                         std::to_string(384 - ((r.bottom - r.top) - x_height));
  std::string hints = xprop("WM_NORMAL_HINTS");
  EXPECT_NE(hints.find(expected), std::string::npos) << expected << "\n" << hints;
}

TEST_F(X11_APPLNWIN_TEST, TheStatusBarShowsPromptsAndErrorsOnScreen)
{
  app->set_status_texts("Sheet 1", "100%", "(th)", RGB(0, 0, 0), RGB(0, 0, 0));
  show_status("Place a wire: click where it starts");
  settle();
  RGB_IMAGE image;
  ASSERT_TRUE(shot(image, "applnwin_prompt.png"));
  const RECT& a = app->prompt_area;
  int dark = 0;
  for (int y = a.top + 1; y < a.bottom - 1; y++)
    for (int x = a.left + 1; x < a.left + 200; x++) dark += at(image, x, y) == 0x000000u;
  EXPECT_GT(dark, 30);  // the prompt's text
  EXPECT_EQ(at(image, a.right - 3, a.top + 3), 0xC0C0C0u);

  show_error("Cannot open design file");
  // The error clears on its timer: the screen is waited for without taking messages.
  EXPECT_EQ(settle_screen(server.display(), app->hwnd, nullptr), 0);
  ASSERT_TRUE(shot(image, "applnwin_error.png"));
  EXPECT_EQ(at(image, a.left + 3, a.top + 3), 0xC00000u);
  EXPECT_EQ(at(image, a.right - 1, a.bottom - 1), 0xC00000u);
  EXPECT_EQ(at(image, a.right, a.bottom), 0xFFFFFFu);                  // the sunken bevel's corner
  EXPECT_EQ(at(image, (a.left + a.right) / 2, a.top - 3), 0xC0C0C0u);  // the frame's face above it
}

// A prompt in two parts shows in the editor's two panes: the first left in
// the wide pane, the second centred in the 100-pixel one, each in its bevel.
TEST_F(X11_APPLNWIN_TEST, TabbedPromptsShowInTheirPanesOnScreen)
{
  show_status("Wire: click where it ends\tGrid 10");
  settle();
  RGB_IMAGE image;
  ASSERT_TRUE(shot(image, "applnwin_panes.png"));
  const RECT& a = app->prompt_area;
  int split = a.left + app->pane_width[0];
  EXPECT_EQ(at(image, split, a.top + 3), 0xFFFFFFu);      // the first pane's right edge
  EXPECT_EQ(at(image, split + 1, a.top + 3), 0x808080u);  // the second pane's left edge
  int low = a.right, high = split;
  for (int y = a.top + 1; y < a.bottom; y++)
    for (int x = split + 2; x < a.right; x++)
      if (at(image, x, y) == 0x000000u) low = std::min(low, x), high = std::max(high, x);
  ASSERT_LT(low, high);
  EXPECT_NEAR(low - (split + 2), a.right - 1 - high, 4);  // centred
  int first_ink = a.right;
  for (int y = a.top + 1; y < a.bottom; y++)
    for (int x = a.left + 1; x < split; x++)
      if (at(image, x, y) == 0x000000u) first_ink = std::min(first_ink, x);
  EXPECT_LE(first_ink, a.left + 4);  // left-aligned
}

}  // namespace

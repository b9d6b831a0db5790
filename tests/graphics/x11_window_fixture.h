#pragma once
// The headless window fixture's frame and window device in a real X11 window
// under a private Xvfb, with waits for the server and screenshots.
#include <cstdlib>

#include "platform/display/x11.h"
#include "tests/graphics/window_fixture.h"
#include "tests/support/xvfb.h"

class X11_WINDOW_TEST : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    TALO_START_XVFB(server);
    setenv("DISPLAY", server.display().c_str(), 1);
    stop_display();
    WINDOW_TEST::SetUp();
    id = x11_window_id(frame.hwnd);
    ASSERT_NE(id, 0u);
    settle();
  }
  void TearDown() override
  {
    WINDOW_TEST::TearDown();
    unsetenv("DISPLAY");
  }
  DISPLAY_KIND display_kind() override { return DISPLAY_KIND::x11; }

  // Lets the server catch up with what was drawn.
  void settle(DWORD ms = 200)
  {
    present_windows();
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) pump_message(PUMP_WAIT | PUMP_DISPATCH, 20);
    present_windows();
  }

  RGB_IMAGE shot()
  {
    present_windows();
    RGB_IMAGE image;
    EXPECT_TRUE(screenshot_window(server.display(), id, image));
    return image;
  }

  XVFB server;
  unsigned long id = 0;
};

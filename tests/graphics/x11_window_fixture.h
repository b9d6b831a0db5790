#pragma once
// The headless window fixture's frame and window device in a real X11 window
// under a private Xvfb, with waits for the server and screenshots.
#include <cstdlib>

#include "platform/display/x11.h"
#include "tests/graphics/window_fixture.h"
#include "tests/support/x11_screen.h"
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

  // Until the server shows what was drawn, the messages taken through the
  // program's pump (which notes the pointer).
  void settle() { EXPECT_EQ(settle_screen(server.display(), frame.hwnd, pump), 0) << "pixels the screen never showed"; }
  static bool pump() { return pump_message(PUMP_DISPATCH, 0) != 0; }

  // The frame as the server shows it once that is what was drawn, taking no
  // messages: a shot taken inside a drag must not run the drag's loop.
  RGB_IMAGE shot()
  {
    RGB_IMAGE image;
    EXPECT_EQ(settle_screen(server.display(), frame.hwnd, nullptr, &image), 0) << "pixels the screen never showed";
    return image;
  }

  XVFB server;
  unsigned long id = 0;
};

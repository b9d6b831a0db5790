// The set-up shared by the tests that run the program on a real X server: a
// private Xvfb, a runtime folder of the test's own, and the window manager
// started afresh on the x11 backend.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/user/user.h"
#include "tests/support/xvfb.h"

struct _XDisplay;

class X11_DISPLAY_FIXTURE : public ::testing::Test {
 protected:
  // Skips the test when Xvfb cannot start here. A fixture's own SetUp calls this
  // first and returns at once unless display_ready().
  void SetUp() override;
  // Back to no display, and the runtime folder removed. A fixture's own
  // TearDown calls this last; it also runs after a skipped set-up.
  void TearDown() override;

  static bool display_ready() { return !IsSkipped() && !HasFatalFailure(); }
  // A second client on the server (the window manager's or another program's
  // view), closed by TearDown; whether it opened.
  bool open_other_client();
  // Registers a window class of the test's own; 0 when it could not.
  static ATOM register_test_class(const char* name, WNDPROC proc = DefWindowProc, HBRUSH background = nullptr);

  XVFB server;
  std::string runtime;  // the program's runtime folder for this test
  _XDisplay* other = nullptr;
};

// Takes and dispatches messages (translating keys) on the real clock until
// `done` holds or a minute passes; whether it held.
bool pump_messages_until(const std::function<bool()>& done);

#pragma once
// The program's shell made on the headless screen for a test: a private
// configuration folder, the frame and its children, taken down afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/dispatch.h"
#include "editor/view.h"
#include "graphics/sgdvc.h"
#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/hooks.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

class SHELL_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    char dir[] = "/tmp/talo-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtime = dir;
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    set_runtime_dir_for_tests(runtime + "/");
    reset_window_manager();
    std::string why;
    ASSERT_TRUE(start_display(DISPLAY_KIND::headless, &why)) << why;
    reset_pump_state();
    ASSERT_NE(register_window_classes("TALO"), 0);
    appln_data.font = default_application_font();
    init_controls(&appln_data.font);
    reset_editor_services();
    edit_ctx.end = 0;
    init_application(edit_ctx);
    ASSERT_NE(app.frame_hwnd, nullptr);
    ShowWindow(app.frame_hwnd, SW_SHOW);
    drain();
  }
  void TearDown() override
  {
    shutdown_application(edit_ctx);
    done_controls();
    unregister_window_classes();
    reset_window_manager();
    reset_gdi();
    stop_display();
    reset_pump_state();
    set_tracker_ring(nullptr);
    reset_editor_services();
    app = APP{};
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(runtime);
  }
  // The frame active, the edit window focused and the commands enabled, as
  // after the loop's first pass.
  void ready_for_commands()
  {
    SetForegroundWindow(app.frame_hwnd);
    SetFocus(edit_window->hwnd);
    drain();
    update_enabled_commands(edit_ctx);
  }
  static void drain()
  {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  std::string runtime;
};

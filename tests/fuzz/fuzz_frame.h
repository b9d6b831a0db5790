// The headless display, the program's classes, controls and a frame window,
// made once for the fuzz targets that build controls.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/winclass.h"

// The frame, or null when the display could not start.
inline HWND fuzz_frame()
{
  static HWND frame = [] {
    // A folder of its own: the runtime folder is closed to others, and /tmp must stay open.
    static std::string runtime;
    const char* tmp = std::getenv("TMPDIR");
    runtime = std::string(tmp && *tmp ? tmp : "/tmp") + "/talo-fuzz-XXXXXX";
    if (!mkdtemp(runtime.data())) return static_cast<HWND>(nullptr);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(runtime, ec);
    });
    set_runtime_dir_for_tests(runtime + "/");
    std::string why;
    if (!start_display(DISPLAY_KIND::headless, &why)) return static_cast<HWND>(nullptr);
    register_window_classes("TALO");
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    // The internal error lines of bad texts are expected here.
    internal_error_view = [](const char*) {};
    HWND f = CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    appln_data.frame_window = f;
    return f;
  }();
  return frame;
}

// Takes and dispatches what is pending (at most a bounded number).
inline void fuzz_drain()
{
  MSG m;
  for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&m);
}

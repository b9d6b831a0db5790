#pragma once
// A headless window manager, a frame and a 1920 by 1080 window device fitted
// to a world page, for the benchmarks that draw through the window device.
#include <cstdint>

#include "foundation/ibox.h"
#include "graphics/sgdvc.h"
#include "platform/display/backend.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/winclass.h"

class FRAMEWIN : public BASEWIN {
 public:
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    return default_proc(window, message, wParam, lParam);
  }
};

// A headless window manager with the program's classes and a shown frame.
struct BENCH_FRAME {
  BENCH_FRAME(int width, int height)
  {
    reset_window_manager();
    start_display(DISPLAY_KIND::headless, nullptr);
    register_window_classes("TALO");
    frame.hwnd =
        CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
  }
  ~BENCH_FRAME()
  {
    SetWindowLongPtr(frame.hwnd, 0, 0);
    DestroyWindow(frame.hwnd);
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    reset_window_manager();
    stop_display();
  }
  BENCH_FRAME(const BENCH_FRAME&) = delete;
  BENCH_FRAME& operator=(const BENCH_FRAME&) = delete;

  FRAMEWIN frame;
};

struct WINDOWS : BENCH_FRAME {
  explicit WINDOWS(const IBOX& page) : BENCH_FRAME(1920, 1080)
  {
    device = SGDVC::create_window(frame.hwnd, 0x501, IBOX::raw(0, 0, 1919, 1079), 0, 2540000);
    ShowWindow(device->hwnd, SW_SHOW);
    device->zoom_limit = 1;
    device->fit_to_box(page, page.centre().x, page.centre().y);
  }
  ~WINDOWS() { delete device; }

  SGDVC* device = nullptr;
};

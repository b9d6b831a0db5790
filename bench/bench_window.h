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

struct WINDOWS {
  explicit WINDOWS(const IBOX& page)
  {
    reset_window_manager();
    start_display(DISPLAY_KIND::headless, nullptr);
    register_window_classes("TALO");
    frame.hwnd =
        CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
    appln_data.frame_window = frame.hwnd;
    ShowWindow(frame.hwnd, SW_SHOW);
    device = SGDVC::create_window(frame.hwnd, 0x501, IBOX::raw(0, 0, 1919, 1079), 0, 2540000);
    ShowWindow(device->hwnd, SW_SHOW);
    device->zoom_limit = 1;
    device->fit_to_box(page, page.centre().x, page.centre().y);
  }
  ~WINDOWS()
  {
    delete device;
    SetWindowLongPtr(frame.hwnd, 0, 0);
    DestroyWindow(frame.hwnd);
    appln_data.frame_window = nullptr;
    unregister_window_classes();
    reset_window_manager();
    stop_display();
  }
  WINDOWS(const WINDOWS&) = delete;
  WINDOWS& operator=(const WINDOWS&) = delete;

  FRAMEWIN frame;
  SGDVC* device = nullptr;
};

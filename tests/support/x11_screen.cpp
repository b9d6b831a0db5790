/*
 * Compares an X screenshot of a window with its backing surface, pixel by pixel. settle_screen()
 * repeats this, dispatching messages and presenting windows before each screenshot, until nothing
 * differs or time runs out.
 */
#include "tests/support/x11_screen.h"

#include <chrono>
#include <utility>

#include "platform/display/x11.h"
#include "platform/gdi/surface.h"
#include "platform/user/user.h"

int backing_differs(HWND window, const RGB_IMAGE& shot)
{
  SURFACE* s = window_surface(window);
  if (!s || shot.width != s->width || shot.height != s->height) return -1;
  int differ = 0;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      COLORREF c = s->row(y)[x];
      // A COLORREF has red in its low byte while pixel() has it on top, so 0x00112233 is
      // rearranged to 0x00332211 before comparing.
      differ += shot.pixel(x, y) != (static_cast<unsigned>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
  return differ;
}

int screen_differs_once(const std::string& display, HWND window, RGB_IMAGE& shot)
{
  if (!window_surface(window) || !screenshot_window(display, x11_window_id(window), shot)) return -1;
  return backing_differs(window, shot);
}

bool take_and_dispatch()
{
  MSG m;
  if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&m);
  DispatchMessage(&m);
  return true;
}

int settle_screen(const std::string& display, HWND window, const TAKE_MESSAGE& take, RGB_IMAGE* shot)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int differ = -1;
  do {
    // The queue is emptied first, so that painting done by these messages is in the backing image
    // before it is presented.
    while (take && take()) {
    }
    present_windows();
    RGB_IMAGE image;
    differ = screen_differs_once(display, window, image);
    // Moved out only after the comparison, and on every round, so the caller gets the shot that
    // the returned count belongs to.
    if (shot) *shot = std::move(image);
    if (differ == 0) break;
    if (take) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, 0);
  } while (std::chrono::steady_clock::now() < end);
  return differ;
}

// The start-up benchmark's yardstick: a program of the platform layer alone
// that opens one window on the X display, presents its first paint, says
// "ready\n" on TALO_READY_FD and ends.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {

bool painted = false;

LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH paper = CreateSolidBrush(RGB(0xE0, 0xE0, 0xD0));
    FillRect(dc, &ps.rcPaint, paper);
    DeleteObject(paper);
    EndPaint(hwnd, &ps);
    painted = true;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main()
{
  if (!start_display(DISPLAY_KIND::x11)) return 2;
  WNDCLASS wc{};
  wc.lpfnWndProc = window_proc;
  wc.lpszClassName = "ONEWINDOW";
  if (!RegisterClass(&wc)) return 3;
  HWND window = CreateWindowEx(0, "ONEWINDOW", "One window", WS_OVERLAPPEDWINDOW, 16, 16, 1200, 900, nullptr, nullptr,
                               nullptr, nullptr);
  if (!window) return 4;
  ShowWindow(window, SW_SHOW);
  MSG m;
  while (!painted && GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  present_windows();
  display().flush();
  if (const char* fd = std::getenv("TALO_READY_FD")) {
    const int n = std::atoi(fd);
    if (write(n, "ready\n", 6) != 6) return 5;
    close(n);
  }
  DestroyWindow(window);
  stop_display();
  return 0;
}

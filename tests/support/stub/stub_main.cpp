// A stand-in for the other programs a macro's EXEC runs: it shows a frame
// window of the class "QX_STUB_DClkNoDC", writes each of its arguments on a
// line of the output file, and closes after the given time.
//
//   STUB OUTPUT MILLISECONDS [ARGUMENT...]
#include <cstdio>
#include <cstdlib>

#include "platform/display/backend.h"
#include "platform/user/user.h"

namespace {
LRESULT stub_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProc(hwnd, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: STUB OUTPUT MILLISECONDS [ARGUMENT...]\n");
    return 2;
  }
  if (!start_display(DISPLAY_KIND::automatic)) return 3;
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 4;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = stub_proc;
  wc.lpszClassName = "QX_STUB_DClkNoDC";
  if (!RegisterClass(&wc)) return 5;
  HWND w = CreateWindowEx(0, wc.lpszClassName, "Stub", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
  if (!w) return 6;
  DWORD life = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  DWORD start = GetTickCount();
  while (IsWindow(w) && GetTickCount() - start < life) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, life - (GetTickCount() - start), QS_ALLINPUT);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (IsWindow(w)) DestroyWindow(w);
  return 0;
}

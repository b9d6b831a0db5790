// PTEXT markup over arbitrary bytes: every text is parsed, laid out and drawn
// in a static of its own, then set once more (which appends and lays out again); nothing is read past
// the text or drawn outside the control.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/ptext.h"
#include "winframe/winclass.h"

namespace {
HWND frame = nullptr;

void drain()
{
  MSG m;
  for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&m);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The internal error lines of bad texts are expected here.
  internal_error_view = [](const char*) {};
  set_runtime_dir_for_tests("/tmp/");
  std::string why;
  if (!start_display(DISPLAY_KIND::headless, &why)) return 1;
  register_window_classes("TALO");
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  frame = CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                         nullptr);
  appln_data.frame_window = frame;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 8192 || !frame) return 0;
  std::string markup(reinterpret_cast<const char*>(data), size);
  markup = markup.c_str();
  // The first two bytes also pick the control's size.
  int width = size > 0 ? 8 + data[0] % 400 : 200, height = size > 1 ? 8 + data[1] % 200 : 80;
  HWND w =
      CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, frame, nullptr, nullptr, nullptr);
  if (!w) return 0;
  std::string text = "=P,," + markup;
  {
    PTEXT p(nullptr, w, text.c_str());
    InvalidateRect(w, nullptr, TRUE);
    drain();
    p.set_text("%s", markup.c_str());
    InvalidateRect(w, nullptr, TRUE);
    drain();
  }
  DestroyWindow(w);
  drain();
  return 0;
}

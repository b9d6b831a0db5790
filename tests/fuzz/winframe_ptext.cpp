// PTEXT markup over arbitrary bytes: every text is parsed, laid out and drawn
// in a static of its own, then set once more (which appends and lays out again); nothing is read past
// the text or drawn outside the control.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/user/user.h"
#include "tests/fuzz/fuzz_frame.h"
#include "winframe/ptext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz_frame() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HWND frame = fuzz_frame();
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
    fuzz_drain();
    p.set_text("%s", markup.c_str());
    InvalidateRect(w, nullptr, TRUE);
    fuzz_drain();
  }
  DestroyWindow(w);
  fuzz_drain();
  return 0;
}

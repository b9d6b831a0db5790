// Building and destroying a 40-item form against creating and destroying the
// 41 bare windows it is made of, on the headless display: one run of each,
// both times printed, and the form may cost at most four times the windows.
// One form is built first: fonts, classes and resources are made once per program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/winclass.h"

namespace {
constexpr int items = 40;
HINSTANCE const bench_instance = reinterpret_cast<HINSTANCE>(0xBE7C);

// 20 check boxes, 10 labels and 10 push buttons in rows.
std::vector<BYTE> form_template()
{
  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 320, 200, "M,Bench", 8, "MS Sans Serif");
  for (int i = 0; i < items; ++i) {
    short x = static_cast<short>(4 + (i % 4) * 78), y = static_cast<short>(4 + (i / 4) * 18);
    WORD id = static_cast<WORD>(0x100 + i);
    std::string name = "=C" + std::to_string(i);
    if (i < 20)
      t.item(WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, x, y, 70, 10, id, 0x80, nullptr,
             ("\x92" + name + ",,0,Box").c_str());
    else if (i < 30)
      t.item(WS_VISIBLE | SS_LEFT, 0, x, y, 70, 10, id, 0x82, nullptr, ("\x94" + name + ",,T,0,L,Label").c_str());
    else
      t.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, x, y, 70, 14, id, 0x80, nullptr,
             ("\x90" + name + ",,-,P").c_str());
  }
  return t.bytes();
}

// A .res image of one dialog named BENCH, laid out as windres writes one.
std::vector<BYTE> res_image(const std::vector<BYTE>& dialog)
{
  std::vector<BYTE> out;
  auto u16 = [&](unsigned v) { out.push_back(v & 0xFF), out.push_back(v >> 8 & 0xFF); };
  auto u32 = [&](DWORD v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(0), u32(32), u16(0xFFFF), u16(0), u16(0xFFFF), u16(0), u32(0), u16(0), u16(0), u32(0), u32(0);
  u32(static_cast<DWORD>(dialog.size()));
  u32(8 + 4 + 12 + 16);  // sizes, type, name "BENCH", the fixed fields
  u16(0xFFFF), u16(5);
  for (char c : std::string("BENCH")) u16(static_cast<unsigned char>(c));
  u16(0);
  while (out.size() % 4) out.push_back(0);
  u32(0), u16(0x30), u16(0x409), u32(0), u32(0);
  out.insert(out.end(), dialog.begin(), dialog.end());
  return out;
}

void settle()
{
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_FormAgainstBareWindows(benchmark::State& state)
{
  start_display(DISPLAY_KIND::headless);
  register_window_classes("TALO");
  appln_data.instance = bench_instance;
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  static std::vector<BYTE> image = res_image(form_template());
  std::string error;
  if (!register_resources(bench_instance, image.data(), image.size(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double form_us = 0, windows_us = 0;
  {
    // The fonts, the classes and the resources are made once for the program.
    FORM warm(nullptr, "BENCH", false, nullptr, nullptr);
  }
  settle();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      FORM f(nullptr, "BENCH", false, nullptr, nullptr);
      benchmark::DoNotOptimize(f.controls.count);
    }
    settle();
    auto t1 = std::chrono::steady_clock::now();
    HWND top = CreateWindowEx(0, class_name_nodc(), "", WS_POPUP | WS_CAPTION, 0, 0, 640, 400, nullptr, nullptr,
                              nullptr, nullptr);
    for (int i = 0; i < items; ++i)
      CreateWindowEx(0, class_name_nodc(), "", WS_CHILD | WS_VISIBLE, (i % 4) * 150, (i / 4) * 36, 140, 30, top,
                     nullptr, nullptr, nullptr);
    DestroyWindow(top);
    settle();
    auto t2 = std::chrono::steady_clock::now();
    form_us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    windows_us = std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["form_us"] = form_us;
  state.counters["windows_us"] = windows_us;
  state.counters["ratio"] = form_us / windows_us;
  std::printf("40-item form %.0f us, 41 bare windows %.0f us, ratio %.2f\n", form_us, windows_us, form_us / windows_us);
  if (form_us > 4 * windows_us) state.SkipWithError("the form costs more than four times its bare windows");
  unregister_resources(bench_instance);
  done_controls();
}
BENCHMARK(BM_FormAgainstBareWindows)->Iterations(1)->Unit(benchmark::kMicrosecond);
}  // namespace

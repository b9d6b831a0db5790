// Lists and text fields at scale, side by side in one run: SELECTOR and sorted
// COMBOBOX refills of 10^3, 10^4 and 10^5 names; painting a page and scrolling a line of lists
// of 10^5 and 10^3 items; a keystroke in multi-line fields of 30,000 and 300
// characters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "winframe/combobox.h"
#include "winframe/selector.h"
#include "winframe/winclass.h"

namespace {
HWND parent()
{
  // Runs on the first call only. The display and the window classes must be there before a window
  // is made, so the benchmarks reach both through this function when they ask for their parent.
  static HWND h = [] {
    start_display(DISPLAY_KIND::headless);
    register_window_classes("BENCH");
    HWND w = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    return w;
  }();
  return h;
}

void drain()
{
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

std::vector<std::string> names(int n)
{
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  // The stride mixes the order, so a sorted list gets its names unsorted: for n = 1000, i = 2
  // gives 15838 % 10000, "U5838_PART". 7919 is a prime that does not divide n * 10 for the sizes
  // used, so no name comes twice. The product must fit an int, which holds for n up to about
  // 271,000.
  for (int i = 0; i < n; ++i) out.push_back("U" + std::to_string(i * 7919 % (n * 10)) + "_PART");
  return out;
}

HWND filled_list(int n)
{
  HWND l = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 200, 300,
                          parent(), nullptr, nullptr, nullptr);
  // Redrawing is off while the items go in, so that adding them does not paint, and on again
  // before the list is used.
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  for (const std::string& s : names(n)) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessage(l, WM_SETREDRAW, TRUE, 0);
  // Starting in the middle leaves items above and below, so a page is full and a scroll can go
  // either way.
  SendMessage(l, LB_SETTOPINDEX, static_cast<WPARAM>(n / 2), 0);
  drain();
  return l;
}

void BM_SelectorRefill(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> texts = names(n);
  std::vector<std::uintptr_t> table;
  // The table holds bare pointers into texts, so texts must outlive it and must not change while
  // it is in use.
  for (const std::string& s : texts) table.push_back(reinterpret_cast<std::uintptr_t>(s.c_str()));
  SELECTOR list;
  list.create(parent(), 7, 0, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_NOINTEGRALHEIGHT);
  // Every pass hands over the same table, so passes after the first start with a list that has
  // already been given these names.
  for (auto _ : state) list.set_items(table.data(), n, nullptr, SEL_SAVED_OR_OLD);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SelectorRefill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ComboRefill(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> texts = names(n);
  std::vector<std::uintptr_t> table;
  for (const std::string& s : texts) table.push_back(reinterpret_cast<std::uintptr_t>(s.c_str()));
  HWND box = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 200, 300,
                            parent(), nullptr, nullptr, nullptr);
  {
    // The inner block ends combo's life before its window is destroyed.
    COMBOBOX combo(box);
    for (auto _ : state) combo.set_items(table.data(), n, nullptr, 0);
  }
  DestroyWindow(box);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComboRefill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListPaintPage(benchmark::State& state)
{
  HWND l = filled_list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // UpdateWindow paints only when something is invalid, so without this line the loop would
    // paint nothing after the first pass.
    InvalidateRect(l, nullptr, TRUE);
    UpdateWindow(l);
  }
  DestroyWindow(l);
}
BENCHMARK(BM_ListPaintPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ListScrollLine(benchmark::State& state)
{
  HWND l = filled_list(static_cast<int>(state.range(0)));
  bool down = true;
  for (auto _ : state) {
    SendMessage(l, WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
    UpdateWindow(l);
    // Alternating down and up keeps the list near the middle, so that it never reaches an end
    // where a scroll would move nothing.
    down = !down;
  }
  DestroyWindow(l);
}
BENCHMARK(BM_ListScrollLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EditKeystroke(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::string text;
  while (static_cast<int>(text.size()) < n) text += "The quick brown fox jumps over the lazy dog.\r\n";
  // Cuts the text to exactly n characters, since whole 46-character lines overshoot: for 300,
  // seven lines make 322.
  text.resize(static_cast<std::size_t>(n));
  HWND e = CreateWindowEx(0, "EDIT", text.c_str(),
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 10,
                          300, 300, parent(), nullptr, nullptr, nullptr);
  SetFocus(e);
  // Equal start and end select nothing and put the caret mid-text, so a typed character is
  // inserted with half the text after it.
  SendMessage(e, EM_SETSEL, static_cast<WPARAM>(n / 2), n / 2);
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  drain();
  for (auto _ : state) {
    SendMessage(e, WM_CHAR, 'x', 0);
    UpdateWindow(e);
    // The backspace takes out the 'x' again, so each pass starts with the same text and the field
    // doesn't grow. Both keystrokes are painted and counted.
    SendMessage(e, WM_CHAR, 0x08, 0);
    UpdateWindow(e);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  DestroyWindow(e);
}
BENCHMARK(BM_EditKeystroke)->Arg(300)->Arg(30000)->Unit(benchmark::kMicrosecond);
}  // namespace

// Message throughput on the headless display: posted round trips and the cost
// of nested SendMessage.
#include <benchmark/benchmark.h>

#include "platform/display/headless.h"
#include "platform/user/user.h"

namespace {
// WM_USER + 1 makes the nesting: each call sends the same message to the same window with w one
// lower and adds one to the answer, until w is 0. Starting at 3 it runs four times and returns 3.
LRESULT quiet_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_USER) return static_cast<LRESULT>(w + 1);
  if (m == WM_USER + 1) return w == 0 ? 0 : 1 + SendMessage(h, WM_USER + 1, w - 1, l);
  return DefWindowProc(h, m, w, l);
}

HWND bench_window()
{
  // The lambda runs on the first call only, so the benchmarks share one display, class and window,
  // whichever of them runs first.
  static HWND h = [] {
    start_display(DISPLAY_KIND::headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = quiet_proc;
    wc.lpszClassName = "BENCH";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "BENCH", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Messages left over from creating the window are dispatched here, so they don't fall into a
    // timed loop.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    return w;
  }();
  return h;
}

void BM_PostGetDispatch(benchmark::State& state)
{
  HWND h = bench_window();
  MSG m;
  for (auto _ : state) {
    PostMessage(h, WM_USER, 1, 0);
    // GetMessage waits when the queue is empty; the post just before it means there is one to
    // take.
    GetMessage(&m, nullptr, 0, 0);
    benchmark::DoNotOptimize(DispatchMessage(&m));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatch);

void BM_PostBurstThenDrain(benchmark::State& state)
{
  HWND h = bench_window();
  const int burst = static_cast<int>(state.range(0));
  MSG m;
  for (auto _ : state) {
    for (int i = 0; i < burst; ++i) PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PostBurstThenDrain)->Arg(16)->Arg(1024);

void BM_SendMessageDepth(benchmark::State& state)
{
  HWND h = bench_window();
  const WPARAM depth = static_cast<WPARAM>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(h, WM_USER + 1, depth, 0));
  // The outermost call counts too: depth 8 makes nine calls of the window procedure.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(depth + 1));
}
BENCHMARK(BM_SendMessageDepth)->Arg(0)->Arg(8)->Arg(64);

void BM_PeekEmptyQueue(benchmark::State& state)
{
  // Called for its side effect of starting the display and emptying the queue; the window itself
  // isn't used.
  bench_window();
  MSG m;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_PeekEmptyQueue);
}  // namespace

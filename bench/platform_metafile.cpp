// Recording speed of the metafile DCs: 10^4 mixed drawing calls the way a GDI
// device makes them (a pen made, selected, used and deleted per call), into a
// Windows metafile and into an enhanced metafile.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"

namespace {

constexpr int CALLS = 10000;

void scene(HDC dc)
{
  HFONT font = CreateFont(100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  for (int i = 0; i < CALLS; ++i) {
    // The strides scatter the shapes and the remainders keep them within 30000 by 20000: i = 1000
    // gives x = 37000 % 30000 = 7000 and y = 91000 % 20000 = 11000.
    int x = (i * 37) % 30000, y = (i * 91) % 20000;
    // Widths run 0, 1, 2 while the shapes run through five kinds, so the same pairing of the two
    // comes back every 15 calls.
    HPEN pen = CreatePen(PS_SOLID, i % 3, RGB(i % 7 * 30, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    switch (i % 5) {
      case 0: {
        POINT p[3] = {{x, y}, {x + 200, y + 100}, {x + 201, y + 100}};
        Polyline(dc, p, 3);
        break;
      }
      case 1:
        Rectangle(dc, x, y, x + 300, y + 200);
        break;
      case 2:
        Ellipse(dc, x, y, x + 250, y + 250);
        break;
      case 3:
        // The start and end points are the right and left ends of the horizontal diameter, so half
        // the ellipse is drawn.
        Arc(dc, x, y, x + 250, y + 250, x + 250, y + 125, x, y + 125);
        break;
      case 4: {
        HGDIOBJ f = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, i % 255));
        TextOut(dc, x, y, "R12 10k", 7);
        // Putting the old font back on each text call leaves the scene's font unselected when it
        // is deleted after the loop.
        SelectObject(dc, f);
        break;
      }
    }
    // The pen has to leave the DC before DeleteObject, since GDI does not free an object that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  DeleteObject(font);
}

void BM_windows_metafile(benchmark::State& state)
{
  for (auto _ : state) {
    HDC dc = CreateMetaFile(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 30000, 20000, nullptr);
    scene(dc);
    HMETAFILE mf = CloseMetaFile(dc);
    // With no buffer the call just asks for the size of the bits.
    benchmark::DoNotOptimize(GetMetaFileBitsEx(mf, 0, nullptr));
    DeleteMetaFile(mf);
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
}
BENCHMARK(BM_windows_metafile)->Unit(benchmark::kMillisecond);

void BM_enhanced_metafile(benchmark::State& state)
{
  for (auto _ : state) {
    HDC dc = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    // Extents take effect only in a mapping mode that allows them, so SetMapMode comes first. Here
    // 600 logical units span 96 device units: 300 becomes 48.
    SetWindowExtEx(dc, 600, 600, nullptr);
    SetViewportExtEx(dc, 96, 96, nullptr);
    scene(dc);
    HENHMETAFILE mf = CloseEnhMetaFile(dc);
    benchmark::DoNotOptimize(GetEnhMetaFileBits(mf, 0, nullptr));
    DeleteEnhMetaFile(mf);
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
}
BENCHMARK(BM_enhanced_metafile)->Unit(benchmark::kMillisecond);

}  // namespace

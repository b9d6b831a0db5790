// Text with tab stops: TabbedTextOut and GetTabbedTextExtent.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {
// The x of the next stop after `x` (relative to the origin).
int next_stop(int x, int tab_count, const int* tabs, int default_tab)
{
  if (tab_count == 1 && tabs && tabs[0] > 0) return (x / tabs[0] + 1) * tabs[0];
  if (tab_count > 1 && tabs)
    for (int i = 0; i < tab_count; ++i)
      if (tabs[i] > x) return tabs[i];
  return (x / default_tab + 1) * default_tab;
}

// Walks the text's runs between tabs; draws them when `draw`. Returns the extent.
DWORD walk(HDC dc, int x, int y, LPCSTR text, int count, int tab_count, const int* tabs, int origin, bool draw)
{
  if (!text) return 0;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int default_tab = std::max(1, 8 * static_cast<int>(tm.tmAveCharWidth));
  int at = x - origin;  // relative to the tab origin
  int start = at;
  int i = 0;
  while (i <= count) {
    int j = i;
    while (j < count && text[j] != '\t') ++j;
    if (j > i) {
      SIZE sz{};
      GetTextExtentPoint32(dc, text + i, j - i, &sz);
      if (draw) TextOut(dc, origin + at, y, text + i, j - i);
      at += sz.cx;
    }
    if (j >= count) break;
    at = next_stop(at, tab_count, tabs, default_tab);
    i = j + 1;
  }
  return static_cast<DWORD>(MAKELPARAM(at - start, tm.tmHeight));
}
}  // namespace

LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tab_count, const int* tabs, int tab_origin)
{
  return static_cast<LONG>(walk(dc, x, y, text, count, tab_count, tabs, tab_origin, true));
}

DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tab_count, const int* tabs)
{
  return walk(dc, 0, 0, text, count, tab_count, tabs, 0, false);
}

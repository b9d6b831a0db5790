// ScrollWindow on the headless display: the backing image's pixels move, the
// uncovered strip is invalidated, and the repaint makes the window equal to
// one drawn whole at the new scroll position.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "tests/platform/wm_fixture.h"

namespace {

POINT content_offset{0, 0};
std::vector<RECT> painted;

COLORREF pattern(int x, int y) { return RGB((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255); }

// Paints the content at the current offset, pixel by pixel, in the paint rectangle.
bool paint_content(HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT* result)
{
  if (m == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (m != WM_PAINT) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  painted.push_back(ps.rcPaint);
  for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y)
    for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x)
      SetPixel(dc, x, y, pattern(x + content_offset.x, y + content_offset.y));
  EndPaint(hwnd, &ps);
  *result = 0;
  return true;
}

class SCROLL_TEST : public WM_TEST {
 protected:
  // The first pixel that differs from the content at the offset, or none.
  static std::string mismatch(HWND h, int w, int hgt, RECT only = RECT{0, 0, 1 << 20, 1 << 20})
  {
    for (int y = std::max(0L, static_cast<long>(only.top)); y < std::min<long>(hgt, only.bottom); ++y)
      for (int x = std::max(0L, static_cast<long>(only.left)); x < std::min<long>(w, only.right); ++x)
        if (pixel(h, x, y) != pattern(x + content_offset.x, y + content_offset.y))
          return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
  }
};

TEST_F(SCROLL_TEST, ContentMovesAndTheUncoveredStripRepaints)
{
  struct CASE {
    const char* name;
    int dx, dy;
    RECT strip;  // what the repaint must cover
  };
  const CASE cases[] = {
      {"up", 0, -20, RECT{0, 60, 100, 80}},
      {"down", 0, 13, RECT{0, 0, 100, 13}},
      {"left", -9, 0, RECT{91, 0, 100, 80}},
      {"right and up", 17, -5, RECT{0, 0, 100, 80}},  // an L of two strips; their union
  };
  for (const CASE& c : cases) {
    content_offset = POINT{0, 0};
    message_override() = paint_content;
    HWND h = top("PLAIN", 0, 0, 100, 80);
    pump();
    ASSERT_EQ(mismatch(h, 100, 80), "") << c.name << ": first paint";
    painted.clear();
    // Content moves with the pixels: scrolling by (dx, dy) shows the content at -(dx, dy).
    content_offset = POINT{-c.dx, -c.dy};
    ASSERT_TRUE(ScrollWindow(h, c.dx, c.dy, nullptr, nullptr));
    // before the repaint, the moved part already shows the new position
    RECT kept{std::max(0, c.dx), std::max(0, c.dy), 100 + std::min(0, c.dx), 80 + std::min(0, c.dy)};
    EXPECT_EQ(mismatch(h, 100, 80, kept), "") << c.name << ": moved pixels";
    RECT update;
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE)) << c.name;
    EXPECT_EQ(update.left, c.strip.left) << c.name;
    EXPECT_EQ(update.top, c.strip.top) << c.name;
    EXPECT_EQ(update.right, c.strip.right) << c.name;
    EXPECT_EQ(update.bottom, c.strip.bottom) << c.name;
    UpdateWindow(h);
    EXPECT_FALSE(painted.empty()) << c.name;
    EXPECT_EQ(mismatch(h, 100, 80), "") << c.name << ": after the repaint";
    DestroyWindow(h);
    message_override() = nullptr;
  }
}

TEST_F(SCROLL_TEST, OnlyTheScrollRectangleMoves)
{
  content_offset = POINT{0, 0};
  message_override() = paint_content;
  HWND h = top("PLAIN", 0, 0, 100, 80);
  pump();
  RECT area{20, 10, 70, 60};
  ASSERT_TRUE(ScrollWindow(h, 0, -10, &area, &area));
  // outside the rectangle nothing changed
  EXPECT_EQ(pixel(h, 5, 5), pattern(5, 5));
  EXPECT_EQ(pixel(h, 80, 30), pattern(80, 30));
  EXPECT_EQ(pixel(h, 30, 65), pattern(30, 65));
  // inside, the rows moved up by ten
  EXPECT_EQ(pixel(h, 30, 20), pattern(30, 30));
  EXPECT_EQ(pixel(h, 69, 49), pattern(69, 59));
  RECT update;
  ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
  EXPECT_EQ(update.left, 20);
  EXPECT_EQ(update.top, 50);
  EXPECT_EQ(update.right, 70);
  EXPECT_EQ(update.bottom, 60);
  DestroyWindow(h);
  message_override() = nullptr;
}

}  // namespace

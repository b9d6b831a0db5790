// Painting: update regions, the order and content of WM_PAINT, erasing,
// class styles that decide what a resize repaints, window DCs over the backing
// image, child frames, and presentation.
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "tests/platform/wm_fixture.h"

namespace {
// What each WM_PAINT reported, painting with a solid colour per window.
struct PAINTED {
  HWND hwnd;
  // The rectangle is in the client coordinates of hwnd, so a child's starts from its own corner.
  RECT rc;
  BOOL erase;
};
// The paint callback appends here and the tests read and clear it, so its order is the order of
// painting.
std::vector<PAINTED>& paints()
{
  static std::vector<PAINTED> p;
  return p;
}
// Changing this between two pumps lets a test tell which paint a pixel came from.
COLORREF paint_colour = RGB(255, 0, 0);

// Answers WM_PAINT for any window and records it; returning false leaves other messages to the
// usual handling. BeginPaint also validates the update region, without which WM_PAINT would keep
// coming.
bool painting(HWND h, UINT m, WPARAM, LPARAM, LRESULT* r)
{
  if (m != WM_PAINT) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  paints().push_back(PAINTED{h, ps.rcPaint, ps.fErase});
  HBRUSH b = CreateSolidBrush(paint_colour);
  FillRect(dc, &ps.rcPaint, b);
  DeleteObject(b);
  EndPaint(h, &ps);
  *r = 0;
  return true;
}

// Each test starts with an empty record, red paint and painting() installed. Tests that need other
// handling replace the override after SetUp.
class PAINT_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    paints().clear();
    paint_colour = RGB(255, 0, 0);
    message_override() = painting;
  }
  // Reads the backing image directly, adding the window's origin in it so that x and y are client
  // coordinates. There are no checks: the window needs a surface and the point must lie inside it.
  static COLORREF pixel_of(HWND h, int x, int y)
  {
    SURFACE* s = window_surface(h);
    POINT o = window_surface_origin(h);
    return s->row(o.y + y)[o.x + x];
  }
};

bool same(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PAINT_TEST, ShowingPaintsOnceWithErase)
{
  HWND h = top("PLAIN", 0, 0, 100, 80);
  pump();
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_TRUE(same(paints()[0].rc, RECT{0, 0, 100, 80}));
  EXPECT_EQ(logged(WM_ERASEBKGND).size(), 1u);
  EXPECT_TRUE(paints()[0].erase);  // the class has no brush: the window must erase
  // With the region validated by the first paint, a second pump finds nothing to do.
  pump();
  EXPECT_EQ(paints().size(), 1u);
  EXPECT_EQ(pixel_of(h, 50, 40), RGB(255, 0, 0));
}

TEST_F(PAINT_TEST, InvalidRectanglesMergeAndValidationRemovesThem)
{
  HWND h = top("PLAIN", 0, 0, 200, 200);
  pump();
  paints().clear();
  message_log().clear();
  // The two areas do not touch, yet one paint covers both; its rectangle is their bounding box,
  // from (10, 10) to (70, 80).
  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  pump();
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_TRUE(same(paints()[0].rc, RECT{10, 10, 70, 80}));
  EXPECT_FALSE(paints()[0].erase);  // no erase was asked for
  EXPECT_TRUE(logged(WM_ERASEBKGND).empty());
  paints().clear();
  RECT all{0, 0, 100, 100}, upper{0, 0, 100, 50};
  InvalidateRect(h, &all, TRUE);
  // Taking the upper half away leaves rows 50 to 100 waiting for paint.
  ValidateRect(h, &upper);
  RECT left;
  EXPECT_TRUE(GetUpdateRect(h, &left, FALSE));
  EXPECT_TRUE(same(left, RECT{0, 50, 100, 100}));
  ValidateRect(h, nullptr);
  pump();
  EXPECT_TRUE(paints().empty());
}

TEST_F(PAINT_TEST, ParentPaintsBeforeItsChildrenAndHiddenWindowsNever)
{
  HWND p = top("PLAIN", 0, 0, 200, 200);
  HWND c = child(p, 1, 20, 20, 50, 50);
  HWND hidden = child(p, 2, 100, 100, 50, 50, "PLAIN", WS_CHILD);
  pump();
  ASSERT_EQ(paints().size(), 2u);
  EXPECT_EQ(paints()[0].hwnd, p);
  EXPECT_EQ(paints()[1].hwnd, c);
  paints().clear();
  // Invalidating a hidden window brings no paint. Showing it later does, and its parent is not
  // painted again.
  InvalidateRect(hidden, nullptr, TRUE);
  pump();
  EXPECT_TRUE(paints().empty());
  ShowWindow(hidden, SW_SHOW);
  pump();
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_EQ(paints()[0].hwnd, hidden);
}

TEST_F(PAINT_TEST, ChildPaintIsClippedToTheChild)
{
  HWND p = top("PLAIN", 0, 0, 200, 200);
  pump();
  // The parent is already red, so whatever turns blue was painted by the child.
  paint_colour = RGB(0, 0, 255);
  HWND c = child(p, 1, 20, 30, 50, 40);
  pump();
  EXPECT_EQ(pixel_of(c, 0, 0), RGB(0, 0, 255));
  // The child covers x 20 to 69 and y 30 to 69 of its parent. This is its last pixel, and the
  // parent pixels tested next lie just outside the left, right and bottom edges.
  EXPECT_EQ(pixel_of(c, 49, 39), RGB(0, 0, 255));
  EXPECT_EQ(pixel_of(p, 19, 30), RGB(255, 0, 0));
  EXPECT_EQ(pixel_of(p, 70, 30), RGB(255, 0, 0));
  EXPECT_EQ(pixel_of(p, 20, 70), RGB(255, 0, 0));
}

TEST_F(PAINT_TEST, InvalidatingAParentRepaintsTheChildrenOverIt)
{
  HWND p = top("PLAIN", 0, 0, 200, 200);
  HWND c = child(p, 1, 20, 20, 50, 50);
  pump();
  paints().clear();
  // The area reaches 20 pixels into the child at (20, 20), so in the child's coordinates it is 0
  // to 20 both ways.
  RECT r{0, 0, 40, 40};
  InvalidateRect(p, &r, TRUE);
  pump();
  ASSERT_EQ(paints().size(), 2u);
  EXPECT_EQ(paints()[1].hwnd, c);
  EXPECT_TRUE(same(paints()[1].rc, RECT{0, 0, 20, 20}));
}

TEST_F(PAINT_TEST, ResizeRepaintsAllOnlyForRedrawClasses)
{
  // The window grows from 100 to 150 wide at the same height; a class without the redraw style
  // repaints only the new strip from x = 100.
  struct CASE {
    const char* cls;
    RECT expected;
  } cases[] = {{"REDRAW", RECT{0, 0, 150, 100}}, {"PLAIN", RECT{100, 0, 150, 100}}};
  for (const CASE& k : cases) {
    HWND h = top(k.cls, 0, 0, 100, 100);
    pump();
    paints().clear();
    SetWindowPos(h, nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    ASSERT_EQ(paints().size(), 1u) << k.cls;
    EXPECT_TRUE(same(paints()[0].rc, k.expected)) << k.cls;
    DestroyWindow(h);
  }
}

TEST_F(PAINT_TEST, OwnDcClassesKeepOneDc)
{
  HWND own = top("OWN");
  HWND plain = top("PLAIN");
  pump();
  HDC a = GetDC(own), b = GetDC(own);
  EXPECT_TRUE(a);
  EXPECT_EQ(a, b);
  // Releasing the DC of such a class does not retire it: the next GetDC and BeginPaint both give
  // the same handle.
  ReleaseDC(own, a);
  EXPECT_EQ(GetDC(own), a);
  PAINTSTRUCT ps;
  InvalidateRect(own, nullptr, FALSE);
  EXPECT_EQ(BeginPaint(own, &ps), a);
  EndPaint(own, &ps);
  HDC c = GetDC(plain);
  HDC d = GetDC(plain);
  // Without a DC of its own, a window gives a separate handle for each GetDC still outstanding.
  // Each can be released once, and a repeat returns 0.
  EXPECT_NE(c, d);
  EXPECT_EQ(WindowFromDC(c), plain);
  EXPECT_EQ(ReleaseDC(plain, c), 1);
  EXPECT_EQ(ReleaseDC(plain, d), 1);
  EXPECT_EQ(ReleaseDC(plain, d), 0);
}

TEST_F(PAINT_TEST, DrawingOutsidePaintShowsAtTheNextQueueCall)
{
  HWND h = top("OWN", 0, 0, 100, 100);
  pump();
  int before = headless_present_count(h);
  // This DC is not released, so no call marks the end of the drawing; the change is found by
  // comparing pixels during a queue call.
  HDC dc = GetDC(h);
  SetPixel(dc, 5, 5, RGB(0, 255, 0));
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  advance_test_clock(20);  // the persistent DC's pixels are compared at most every few ms
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_GT(headless_present_count(h), before);
  int after = headless_present_count(h);
  advance_test_clock(20);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(headless_present_count(h), after);  // nothing new drawn, nothing presented
  HWND plain = top("PLAIN", 200, 0, 50, 50);
  pump();
  before = headless_present_count(plain);
  HDC pdc = GetDC(plain);
  SetPixel(pdc, 1, 1, RGB(0, 0, 0));
  // Here the release ends the drawing, so the next queue call presents it exactly once, without
  // moving the clock.
  ReleaseDC(plain, pdc);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(headless_present_count(plain), before + 1);
}

TEST_F(PAINT_TEST, BorderedChildFrameIsDrawnByTheLayer)
{
  HWND p = top("PLAIN", 0, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(p, 1, 10, 10, 50, 40, "PLAIN", WS_CHILD | WS_VISIBLE | WS_BORDER);
  pump();
  // The X11 window manager draws the top-level frame; the layer draws the child's.
  auto nc = logged(WM_NCPAINT);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].hwnd, c);
  EXPECT_EQ(pixel_of(p, 10, 10), GetSysColor(COLOR_WINDOWFRAME));
  // The child's outer box is 50 by 40 at (10, 10), so (59, 49) is its last border pixel. Its
  // client area starts inside the border and is painted red.
  EXPECT_EQ(pixel_of(p, 59, 49), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(pixel_of(c, 0, 0), RGB(255, 0, 0));
}

TEST_F(PAINT_TEST, UpdateWindowPaintsAtOnce)
{
  HWND h = top();
  pump();
  paints().clear();
  InvalidateRect(h, nullptr, FALSE);
  // UpdateWindow sends the paint itself, without a pump. The second call finds an empty update
  // region and sends nothing.
  UpdateWindow(h);
  EXPECT_EQ(paints().size(), 1u);
  UpdateWindow(h);
  EXPECT_EQ(paints().size(), 1u);
}

TEST_F(PAINT_TEST, DefaultEraseFillsWithTheClassBrush)
{
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  WNDCLASS wc{};
  wc.lpfnWndProc = logging_proc;
  wc.hbrBackground = brush;
  wc.lpszClassName = "BRUSHED";
  ASSERT_TRUE(RegisterClass(&wc));
  message_override() = nullptr;  // DefWindowProc paints
  HWND h = top("BRUSHED", 0, 0, 40, 40);
  pump();
  EXPECT_EQ(pixel_of(h, 20, 20), RGB(1, 2, 3));
  // The class still refers to the brush, so the window goes first and the brush after it.
  DestroyWindow(h);
  DeleteObject(brush);
}

TEST_F(PAINT_TEST, ScrollingMovesPixelsAndUncoversAStrip)
{
  HWND h = top("PLAIN", 0, 0, 100, 100);
  pump();
  HDC dc = GetDC(h);
  SetPixel(dc, 10, 50, RGB(9, 9, 9));
  ReleaseDC(h, dc);
  paints().clear();
  // Moving up by 20 takes the pixel from y = 50 to 30 and uncovers rows 80 to 100. Both are
  // checked before a pump, because painting would empty the update region.
  ScrollWindow(h, 0, -20, nullptr, nullptr);
  EXPECT_EQ(pixel_of(h, 10, 30), RGB(9, 9, 9));
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_TRUE(same(u, RECT{0, 80, 100, 100}));
}
TEST_F(PAINT_TEST, AreaJustOutsideAChildRepaintsItsFrameForBordersDrawnOutside)
{
  HWND p = top("PLAIN", 0, 0, 200, 200);
  // This child covers x 20 to 69, so the strip at x = 71 misses its box but is close enough to
  // repaint it. The other child, from x = 120, must stay untouched.
  HWND near_child = child(p, 1, 20, 20, 50, 50);
  HWND far_child = child(p, 2, 120, 20, 50, 50);
  pump();
  paints().clear();
  message_log().clear();
  // Two pixels right of the first child's box: its border there is the parent's paint.
  RECT r{71, 30, 72, 40};
  InvalidateRect(p, &r, TRUE);
  pump();
  std::vector<HWND> painted;
  for (const auto& x : paints()) painted.push_back(x.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{p, near_child}));
  std::vector<UINT> nc;
  // Only the order of frame and paint messages matters here, so the rest, such as erasing, is left
  // out.
  for (UINT m : messages_of(near_child))
    if (m == WM_NCPAINT || m == WM_PAINT) nc.push_back(m);
  // BeginPaint has the frame drawn before the client is.
  EXPECT_EQ(nc, (std::vector<UINT>{WM_PAINT, WM_NCPAINT}));
  EXPECT_TRUE(messages_of(far_child).empty());
}

TEST_F(PAINT_TEST, AChildThatOnlyValidatesGetsItsFrameOnceAndNoMorePaints)
{
  HWND p = top("PLAIN", 0, 0, 200, 200);
  static HWND validating;
  validating = child(p, 1, 20, 20, 50, 50);
  message_override() = [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (h != validating || m != WM_PAINT) return painting(h, m, w, l, r);
    // The paint is answered without BeginPaint, which would have had the frame drawn, so the frame
    // message must come some other way, and only once.
    ValidateRect(h, nullptr);
    *r = 0;
    return true;
  };
  pump();
  message_log().clear();
  InvalidateRect(p, nullptr, TRUE);
  pump();
  std::vector<UINT> nc;
  for (UINT m : messages_of(validating))
    if (m == WM_NCPAINT || m == WM_PAINT) nc.push_back(m);
  EXPECT_EQ(nc, (std::vector<UINT>{WM_PAINT, WM_NCPAINT}));
  MSG m;
  // A window with a pending update region would make PeekMessage report a WM_PAINT, so an empty
  // queue shows that the painting has settled.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "nothing more to paint";
}

}  // namespace

// Window DCs over a shared surface: origin, visible area, the application's
// own clip on top of it, and state kept when the area moves.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF RED = RGB(255, 0, 0);

// The box starts inside out, with left and top far above any coordinate and right and bottom at
// -1, so the first inked pixel sets all four sides. A surface with no ink returns it unchanged,
// with left greater than right.
struct INKBOX {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

INKBOX ink(const SURFACE& s, COLORREF background = WHITE)
{
  INKBOX b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.row(y)[x] != background) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        // One past the pixel, so right and bottom are exclusive like those of a RECT: ink ending
        // at column 59 gives right = 60.
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

TEST(GdiSurface, WindowDcDrawsFromItsOriginInsideItsArea)
{
  SURFACE s;
  s.resize(100, 80, WHITE);
  // Origin and area are both in surface coordinates. With the origin at (20, 10), the area reaches
  // from (0, 0) to (40, 30) in the window's own coordinates.
  HDC dc = gdi_open_surface_dc(&s, POINT{20, 10}, RECT{20, 10, 60, 40});
  HBRUSH red = CreateSolidBrush(RED);
  // Larger than the area on all four sides. Shifted by the origin it would cover x 15 to 120 and y
  // 5 to 110, so the ink's edges can come only from the area.
  RECT r{-5, -5, 100, 100};
  FillRect(dc, &r, red);
  INKBOX b = ink(s);
  EXPECT_EQ(b.left, 20);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 60);
  EXPECT_EQ(b.bottom, 40);
  // The DC's (0, 0) and the surface's row 10, column 20 are the same pixel, read once through each
  // route.
  EXPECT_EQ(GetPixel(dc, 0, 0), RED);
  EXPECT_EQ(s.row(10)[20], RED);
  RECT box;
  // The clip box comes back in window coordinates: 60 - 20 = 40 wide and 40 - 10 = 30 high.
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 40);
  EXPECT_EQ(box.bottom, 30);

  // the application's clip is in the window's coordinates and narrows the area
  s.resize(100, 80, WHITE);
  // On the surface this region is x 25 to 220 and y 15 to 20. The area cuts the right side back to
  // 60, while the other three sides come from the region.
  HRGN rgn = CreateRectRgn(5, 5, 200, 10);
  SelectClipRgn(dc, rgn);
  FillRect(dc, &r, red);
  b = ink(s);
  EXPECT_EQ(b.left, 25);
  EXPECT_EQ(b.top, 15);
  EXPECT_EQ(b.right, 60);
  EXPECT_EQ(b.bottom, 20);
  DeleteObject(rgn);
  DeleteObject(red);
  gdi_close_surface_dc(dc);
}

TEST(GdiSurface, MovingTheAreaKeepsTheDcState)
{
  SURFACE s;
  s.resize(60, 60, WHITE);
  HDC dc = gdi_open_surface_dc(&s, POINT{0, 0}, RECT{0, 0, 60, 60});
  HPEN pen = CreatePen(PS_SOLID, 0, RED);
  HGDIOBJ old = SelectObject(dc, pen);
  SetROP2(dc, R2_XORPEN);
  SetTextColor(dc, RGB(1, 2, 3));
  // The origin and the area change together on the open DC. The pen, raster operation and text
  // colour set above have to survive this call.
  gdi_set_surface_dc_area(dc, &s, POINT{30, 30}, RECT{30, 30, 50, 50});
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 40, 0);  // clipped to the new area
  // Unclipped, the line would run from surface x 30 to 70, so right = 50 shows that the new area
  // cuts it.
  INKBOX b = ink(s);
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(b.right, 50);
  EXPECT_EQ(b.top, 30);
  // Red XOR white is RGB(0, 255, 255). This pixel shows that the kept pen and raster operation are
  // really used for drawing, beyond being reported by the getters.
  EXPECT_EQ(s.row(30)[35], RED ^ WHITE);
  EXPECT_EQ(DeleteDC(dc), FALSE);  // window DCs are closed by the window manager
  // The refused DeleteDC must leave the DC usable, because the pen still has to be taken out of it
  // before the pen is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
  gdi_close_surface_dc(dc);
}

TEST(GdiSurface, HatchesLineUpAcrossWindowsFromTheirOwnOrigin)
{
  SURFACE s;
  s.resize(40, 20, WHITE);
  HDC a = gdi_open_surface_dc(&s, POINT{0, 0}, RECT{0, 0, 40, 20});
  HDC b = gdi_open_surface_dc(&s, POINT{3, 0}, RECT{3, 0, 40, 20});
  HBRUSH h = CreateHatchBrush(HS_VERTICAL, RED);
  // Transparent mode leaves the gaps between the hatch lines unpainted, so red appears on the
  // lines alone.
  SetBkMode(b, TRANSPARENT);
  // Starting at the window's x 0, this covers surface columns 3 to 32. Lines are expected at 3,
  // 11, 19 and 27; a pattern anchored to the surface would put them at 8, 16 and 24.
  RECT r{0, 0, 30, 20};
  FillRect(b, &r, h);
  // the pattern starts at the window's own (0, 0)
  for (int x = 3; x < 33; ++x) EXPECT_EQ(s.row(5)[x] == RED, (x - 3) % 8 == 0) << x;
  DeleteObject(h);
  gdi_close_surface_dc(a);
  gdi_close_surface_dc(b);
}

}  // namespace

// A setter gives back the previous value and keeps it when the new one is out
// of range; every attribute fails with its own value on a handle that is no DC.
TEST(GdiSurface, AttributeSettersKeepTheStateOnRefusedValues)
{
  HDC dc = CreateCompatibleDC(nullptr);
  // A made-up handle value that no call here returned. It stands for a handle that is no DC.
  HDC none = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x7777));
  // One row for each attribute. The value in failed is expected from both setter and getter on a
  // bad handle, and refused is read only when ranged is true.
  struct ATTRIBUTE {
    const char* name;
    unsigned (*set)(HDC, unsigned);
    unsigned (*get)(HDC);
    unsigned initial, accepted, failed;
    bool ranged;
    unsigned refused;
  };
  // The lambdas capture nothing, so they convert to plain function pointers. They also hide that
  // some of these calls take and return int while others use unsigned types.
  const ATTRIBUTE cases[] = {
      {"text colour", [](HDC d, unsigned v) -> unsigned { return SetTextColor(d, v); },
       [](HDC d) -> unsigned { return GetTextColor(d); }, RGB(0, 0, 0), RGB(1, 2, 3), 0xFFFFFFFF, false, 0},
      {"background colour", [](HDC d, unsigned v) -> unsigned { return SetBkColor(d, v); },
       [](HDC d) -> unsigned { return GetBkColor(d); }, RGB(255, 255, 255), RGB(4, 5, 6), 0xFFFFFFFF, false, 0},
      {"background mode",
       [](HDC d, unsigned v) -> unsigned { return static_cast<unsigned>(SetBkMode(d, static_cast<int>(v))); },
       [](HDC d) -> unsigned { return static_cast<unsigned>(GetBkMode(d)); }, OPAQUE, TRANSPARENT, 0, true, 7},
      {"ROP2", [](HDC d, unsigned v) -> unsigned { return static_cast<unsigned>(SetROP2(d, static_cast<int>(v))); },
       [](HDC d) -> unsigned { return static_cast<unsigned>(GetROP2(d)); }, R2_COPYPEN, R2_XORPEN, 0, true,
       R2_WHITE + 1},
      {"fill mode",
       [](HDC d, unsigned v) -> unsigned { return static_cast<unsigned>(SetPolyFillMode(d, static_cast<int>(v))); },
       [](HDC d) -> unsigned { return static_cast<unsigned>(GetPolyFillMode(d)); }, ALTERNATE, WINDING, 0, true, 0},
      {"text alignment", [](HDC d, unsigned v) -> unsigned { return SetTextAlign(d, v); },
       [](HDC d) -> unsigned { return GetTextAlign(d); }, TA_LEFT | TA_TOP, TA_BASELINE, 0xFFFFFFFF, false, 0},
  };
  for (const ATTRIBUTE& a : cases) {
    SCOPED_TRACE(a.name);
    // The default must be read before the first set, as the setter's return value is then checked
    // against the same default.
    EXPECT_EQ(a.get(dc), a.initial);
    EXPECT_EQ(a.set(dc, a.accepted), a.initial);
    EXPECT_EQ(a.get(dc), a.accepted);
    if (a.ranged) {  // colours and alignments take every value
      // A background mode of 7, for example, returns 0 and the mode stays TRANSPARENT.
      EXPECT_EQ(a.set(dc, a.refused), 0u);
      EXPECT_EQ(a.get(dc), a.accepted);
    }
    EXPECT_EQ(a.set(none, a.accepted), a.failed);
    EXPECT_EQ(a.get(none), a.failed);
  }
  DeleteDC(dc);
}

// Origins take any point and hand back the one before; extents are fixed by
// MM_TEXT and refuse zero in MM_ANISOTROPIC.
TEST(GdiSurface, OriginsAndExtentsKeepTheirRules)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HDC none = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x7777));
  struct ORIGIN {
    const char* name;
    BOOL (*set)(HDC, int, int, POINT*);
    BOOL (*get)(HDC, POINT*);
  };
  const ORIGIN origins[] = {
      {"window", SetWindowOrgEx, GetWindowOrgEx},
      {"viewport", SetViewportOrgEx, GetViewportOrgEx},
      {"brush", SetBrushOrgEx, GetBrushOrgEx},
  };
  for (const ORIGIN& o : origins) {
    SCOPED_TRACE(o.name);
    // Started at -1 so that a setter which never writes the previous origin fails the checks for
    // 0.
    POINT before{-1, -1}, now{};
    EXPECT_TRUE(o.set(dc, -7, 9, &before));
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.y, 0);
    EXPECT_TRUE(o.get(dc, &now));
    EXPECT_EQ(now.x, -7);
    EXPECT_EQ(now.y, 9);
    EXPECT_FALSE(o.set(none, 1, 1, nullptr));
    EXPECT_FALSE(o.get(none, &now));
  }
  struct EXTENT {
    const char* name;
    BOOL (*set)(HDC, int, int, SIZE*);
    BOOL (*get)(HDC, SIZE*);
  };
  const EXTENT extents[] = {
      {"window", SetWindowExtEx, GetWindowExtEx},
      {"viewport", SetViewportExtEx, GetViewportExtEx},
  };
  for (const EXTENT& e : extents) {
    SCOPED_TRACE(e.name);
    // Needed on each round, because the round before ends in MM_ANISOTROPIC.
    SetMapMode(dc, MM_TEXT);
    SIZE size{};
    EXPECT_TRUE(e.set(dc, 30, 40, nullptr));  // accepted and ignored
    e.get(dc, &size);
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(size.cy, 1);
    SetMapMode(dc, MM_ANISOTROPIC);
    SIZE before{};
    // A negative extent is valid and turns the axis round. The previous value is still 1, since
    // the call made under MM_TEXT stored nothing.
    EXPECT_TRUE(e.set(dc, 30, -40, &before));
    EXPECT_EQ(before.cx, 1);
    // Zero is refused on either axis, and a refused call changes neither: the extent read back
    // below is still (30, -40).
    EXPECT_FALSE(e.set(dc, 0, 5, nullptr));
    EXPECT_FALSE(e.set(dc, 5, 0, nullptr));
    e.get(dc, &size);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, -40);
    EXPECT_FALSE(e.set(none, 1, 1, nullptr));
    EXPECT_FALSE(e.get(none, &size));
  }
  DeleteDC(dc);
}

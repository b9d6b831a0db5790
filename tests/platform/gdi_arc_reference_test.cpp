// Arcs against a slow reference: each pixel of the canvas is decided from
// the arc's definition alone (its centre inside the ellipse of the box with a
// 4-neighbour outside for a hairline, inside the pen's ring or one of its
// round ends for a wide pen, and within the sweep counter-clockwise from the
// start radial to the end one), at the awkward cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tests/platform/gdi_canvas.h"

namespace {

using I128 = __int128;
constexpr COLORREF INK = RGB(0, 0, 0);
constexpr int W = 40;
constexpr int H = 30;
constexpr std::int64_t LIMIT = std::int64_t{1} << 29;  // device coordinates are held within this

struct VEC {
  I128 x, y;
};
I128 cross(VEC a, VEC b) { return a.x * b.y - a.y * b.x; }
I128 dot(VEC a, VEC b) { return a.x * b.x + a.y * b.y; }

// Where v lies going counter-clockwise from s: 0 on s, 1 in the first half
// turn, 2 opposite s, 3 in the second half turn.
int half_of(VEC s, VEC v)
{
  I128 c = cross(s, v);
  if (c == 0) return dot(s, v) > 0 ? 0 : 2;
  return c > 0 ? 1 : 3;
}

// v is reached no later than e going counter-clockwise from s; a sweep that
// ends on its start is the whole turn.
bool in_sweep(VEC s, VEC e, VEC v)
{
  if (v.x == 0 && v.y == 0) return true;  // the apex
  int he = half_of(s, e), hv = half_of(s, v);
  if (he == 0) return true;
  if (hv != he) return hv < he;
  return he == 2 || cross(v, e) >= 0;
}

struct ARC {
  std::int64_t l, t, r, b, xs, ys, xe, ye;
  int width;
  bool clipped;  // drawn through a clip rectangle
};
constexpr RECT CLIP{7, 5, 31, 22};

// Doubled coordinates: pixel centres, box centres and axes are whole numbers.
struct REFERENCE {
  std::int64_t cx2, cy2, w, h;
  VEC s, e;
  int width;
  long double qs[2], qe[2];  // the pen's round ends

  static bool in_ellipse(I128 qx, I128 qy, I128 aw, I128 ah, bool open)
  {
    if (aw < 0 || ah < 0) return false;
    I128 lhs = qx * qx * ah * ah + qy * qy * aw * aw, rhs = aw * aw * ah * ah;
    return open ? lhs < rhs : lhs <= rhs;
  }
  bool in_fill(std::int64_t x, std::int64_t y) const
  {
    return in_ellipse(2 * x + 1 - cx2, 2 * y + 1 - cy2, w, h, false);
  }
  VEC radial(std::int64_t x, std::int64_t y) const { return VEC{2 * x + 1 - cx2, cy2 - 2 * y - 1}; }

  static void end_point(VEC u, long double a, long double b, long double* q)
  {
    long double ux = static_cast<long double>(u.x), uy = static_cast<long double>(u.y);
    if (ux == 0) {
      q[0] = 0;
      q[1] = uy > 0 ? b : -b;
    } else if (uy == 0) {
      q[0] = ux > 0 ? a : -a;
      q[1] = 0;
    } else if (a == 0 || b == 0) {
      q[0] = q[1] = 0;
    } else {
      long double k = 1 / std::sqrt(ux * ux / (a * a) + uy * uy / (b * b));
      q[0] = ux * k;
      q[1] = uy * k;
    }
  }

  explicit REFERENCE(const ARC& a) : width(a.width)
  {
    auto c = [](std::int64_t v) { return std::clamp(v, -LIMIT, LIMIT); };
    std::int64_t l = std::min(c(a.l), c(a.r)), r = std::max(c(a.l), c(a.r));
    std::int64_t t = std::min(c(a.t), c(a.b)), b = std::max(c(a.t), c(a.b));
    cx2 = l + r;
    cy2 = t + b;
    w = r - l;
    h = b - t;
    s = VEC{2 * c(a.xs) - cx2, cy2 - 2 * c(a.ys)};
    e = VEC{2 * c(a.xe) - cx2, cy2 - 2 * c(a.ye)};
    if (s.x == 0 && s.y == 0) s.x = 1;
    if (e.x == 0 && e.y == 0) e.x = 1;
    end_point(s, (w - 1) / 2.0L, (h - 1) / 2.0L, qs);
    end_point(e, (w - 1) / 2.0L, (h - 1) / 2.0L, qe);
  }

  bool drawn(std::int64_t x, std::int64_t y) const
  {
    if (w <= 0 || h <= 0) return false;
    if (width < 2) {
      if (!in_fill(x, y)) return false;
      bool edge = !in_fill(x - 1, y) || !in_fill(x + 1, y) || !in_fill(x, y - 1) || !in_fill(x, y + 1);
      return edge && in_sweep(s, e, radial(x, y));
    }
    I128 qx = 2 * x + 1 - cx2, qy = 2 * y + 1 - cy2;
    bool ring = in_ellipse(qx, qy, w - 1 + width, h - 1 + width, false) &&
                !in_ellipse(qx, qy, w - 1 - width, h - 1 - width, true);
    if (ring && in_sweep(s, e, radial(x, y))) return true;
    long double px = (static_cast<long double>(qx)) / 2, py = -(static_cast<long double>(qy)) / 2, rr = width / 2.0L;
    for (const long double* q : {qs, qe})
      if ((px - q[0]) * (px - q[0]) + (py - q[1]) * (py - q[1]) <= rr * rr) return true;
    return false;
  }

  std::string picture(bool clipped) const
  {
    std::string out;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        bool in_clip = x >= CLIP.left && x < CLIP.right && y >= CLIP.top && y < CLIP.bottom;
        out += drawn(x, y) && (!clipped || in_clip) ? '#' : '.';
      }
      out += '\n';
    }
    return out;
  }
};

constexpr std::int64_t BIG = LIMIT - 3;

const ARC ARCS[] = {
    // a quarter, a half (opposite radials) and three quarters
    {3, 2, 37, 28, 37, 15, 20, 2, 0, false},
    {3, 2, 37, 28, 37, 15, 3, 15, 0, false},
    {3, 2, 37, 28, 20, 2, 37, 15, 0, false},
    // zero sweep: both radials the same way, at different distances; start equal to end
    {3, 2, 37, 28, 37, 15, 25, 15, 0, false},
    {3, 2, 37, 28, 30, 9, 30, 9, 0, false},
    // radials through the box's corners, on a square box so that they pass through pixel centres
    {5, 0, 35, 30, 35, 0, 5, 30, 0, false},
    {5, 0, 35, 30, 5, 30, 35, 0, 0, false},
    // a radial from the centre itself points east
    {4, 4, 36, 26, 20, 15, 4, 4, 0, false},
    // one-pixel and degenerate boxes
    {10, 10, 11, 11, 11, 10, 10, 11, 0, false},
    {10, 3, 11, 27, 11, 3, 10, 27, 0, false},
    {4, 10, 36, 11, 36, 10, 4, 11, 0, false},
    {10, 3, 10, 27, 11, 3, 10, 27, 0, false},
    {4, 10, 36, 10, 36, 10, 4, 11, 0, false},
    // a negative box: the same as its normalised one
    {37, 28, 3, 2, 37, 15, 20, 2, 0, false},
    // clipped
    {3, 2, 37, 28, 37, 2, 3, 28, 0, true},
    // far coordinates near the clamp: the edge of a huge ellipse crosses the canvas
    {-BIG, 12, BIG, 12 + BIG, BIG, 12 + BIG / 2, -BIG, 12 + BIG / 2, 0, false},
    {-BIG, -BIG, 20, 20, 20, -BIG, -BIG, 20, 0, false},
    {-BIG - 100, 8, BIG + 100, BIG, 0, 0, BIG, 20, 0, false},
};

TEST(ArcReference, ArcsMatchTheirDefinitionPixelForPixel)
{
  for (int width : {0, 2, 3, 6, 9}) {
    for (const ARC& a : ARCS) {
      ARC c = a;
      c.width = width;
      SCOPED_TRACE("box " + std::to_string(c.l) + "," + std::to_string(c.t) + "," + std::to_string(c.r) + "," +
                   std::to_string(c.b) + " from " + std::to_string(c.xs) + "," + std::to_string(c.ys) + " to " +
                   std::to_string(c.xe) + "," + std::to_string(c.ye) + " width " + std::to_string(width));
      CANVAS cv(W, H);
      TOOLS tools(cv.dc, CreatePen(PS_SOLID, width, INK));
      if (c.clipped) IntersectClipRect(cv.dc, CLIP.left, CLIP.top, CLIP.right, CLIP.bottom);
      auto n = [](std::int64_t v) { return static_cast<int>(v); };
      Arc(cv.dc, n(c.l), n(c.t), n(c.r), n(c.b), n(c.xs), n(c.ys), n(c.xe), n(c.ye));
      EXPECT_EQ(cv.picture(INK), REFERENCE(c).picture(c.clipped));
    }
  }
}

}  // namespace

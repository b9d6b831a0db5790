#pragma once
// Two devices for testing the base rendering: one records every primitive
// callback it is asked for, the other draws them into a small memory raster.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/linestep.h"
#include "graphics/gfxdvc.h"

enum class PRIM { PIXEL, LINE, WIDE };

struct PRIMCALL {
  PRIM kind;
  SEGMENT segment;  // a pixel is the segment (p, p)
  int32_t width = 0;
  int32_t height = 0;
  int32_t colour = 0;

  bool operator==(const PRIMCALL&) const = default;
};

inline PRIMCALL pixel_call(IPOINT p, int32_t colour) { return {PRIM::PIXEL, {p, p}, 0, 0, colour}; }
inline PRIMCALL line_call(IPOINT a, IPOINT b, int32_t colour) { return {PRIM::LINE, {a, b}, 0, 0, colour}; }
inline PRIMCALL wide_call(IPOINT a, IPOINT b, int32_t w, int32_t h, int32_t colour)
{
  return {PRIM::WIDE, {a, b}, w, h, colour};
}

class RECDVC : public GFXDVC {
 public:
  // Resolution 1: one world unit is one device unit until set_scale says otherwise.
  explicit RECDVC(bool with_pixel = true, int32_t resolution = 1)
      : GFXDVC(with_pixel ? &RECDVC::on_pixel : nullptr, &RECDVC::on_line, &RECDVC::on_wide, resolution)
  {
  }

  std::vector<PRIMCALL> calls;

  std::vector<PRIMCALL> of(PRIM kind) const
  {
    std::vector<PRIMCALL> out;
    for (const PRIMCALL& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }

 private:
  static void on_pixel(GFXDVC* d, const IPOINT& p, int32_t colour)
  {
    static_cast<RECDVC*>(d)->calls.push_back(pixel_call(p, colour));
  }
  static void on_line(GFXDVC* d, const SEGMENT& s, int32_t colour)
  {
    static_cast<RECDVC*>(d)->calls.push_back({PRIM::LINE, s, 0, 0, colour});
  }
  static void on_wide(GFXDVC* d, const SEGMENT& s, int32_t w, int32_t h, int32_t colour)
  {
    static_cast<RECDVC*>(d)->calls.push_back({PRIM::WIDE, s, w, h, colour});
  }
};

// A raster of 0x00BBGGRR pixels; device (x, y) is pixel (x, y). Thin lines
// are Bresenham walks, wide lines the device's own tracks.
class MEMDVC : public GFXDVC {
 public:
  MEMDVC(int32_t width, int32_t height, uint32_t paper = 0xFFFFFF)
      : GFXDVC(&MEMDVC::on_pixel, &MEMDVC::on_line, &MEMDVC::on_wide, 1),
        w(width),
        h(height),
        pixels(size_t(width) * size_t(height), paper)
  {
  }

  int32_t w, h;
  std::vector<uint32_t> pixels;
  int64_t plotted = 0;

  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }

  void plot(int32_t x, int32_t y, int32_t colour)
  {
    ++plotted;
    if (x >= 0 && y >= 0 && x < w && y < h) pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(colour);
  }

  void thin_line(const SEGMENT& s, int32_t colour)
  {
    if (s.a.y == s.b.y) {
      // Spans are the common case: clip and fill them directly.
      if (s.a.y < 0 || s.a.y >= h) return;
      int64_t x1 = std::min(s.a.x, s.b.x), x2 = std::max(s.a.x, s.b.x);
      if (x1 < 0) x1 = 0;
      if (x2 >= w) x2 = w - 1;
      uint32_t* row = pixels.data() + size_t(s.a.y) * size_t(w);
      for (int64_t x = x1; x <= x2; ++x) row[x] = uint32_t(colour);
      plotted += x2 >= x1 ? x2 - x1 + 1 : 0;
      return;
    }
    LINESTEP walk;
    walk.init(s);
    while (walk.running) {
      plot(walk.point.x, walk.point.y, colour);
      walk.step();
    }
  }

 private:
  static void on_pixel(GFXDVC* d, const IPOINT& p, int32_t colour) { static_cast<MEMDVC*>(d)->plot(p.x, p.y, colour); }
  static void on_line(GFXDVC* d, const SEGMENT& s, int32_t colour) { static_cast<MEMDVC*>(d)->thin_line(s, colour); }
  static void on_wide(GFXDVC* d, const SEGMENT& s, int32_t pw, int32_t ph, int32_t colour)
  {
    pw = std::abs(pw);
    ph = std::abs(ph);
    if (pw <= 1 && ph <= 1)
      static_cast<MEMDVC*>(d)->thin_line(s, colour);
    else
      d->track(s, pw, ph, colour);
  }
};

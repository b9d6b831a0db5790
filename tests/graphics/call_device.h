/*
 * Turns each drawing call it overrides into a DEVCALL appended to `calls`, so a test can check
 * what an object asked for and in what order. Coordinates are stored as they arrive, while line,
 * fill and text styles are left out. Nothing here empties `calls`, so entries from several
 * drawings add up until the test clears it.
 */
#pragma once
// A device that records which drawing operations objects ask for, in world
// units (resolution 1, no scale), instead of drawing them.
#include <string>
#include <vector>

#include "graphics/gfxdvc.h"
#include "graphics/pathdata.h"
#include "graphics/tstyle.h"

struct DEVCALL {
  std::string op;
  std::vector<int32_t> values;
  std::string text;
  int32_t flags = 0;
};

class CALLDVC : public GFXDVC {
 public:
  CALLDVC() : GFXDVC(nullptr, &CALLDVC::no_line, &CALLDVC::no_wide, 1) {}

  std::vector<DEVCALL> calls;
  // The answer is_screen gives; a test may change it to see how objects draw on a screen.
  int16_t screen = 0;

  std::vector<std::string> ops() const
  {
    std::vector<std::string> out;
    for (const DEVCALL& c : calls) out.push_back(c.op);
    return out;
  }

  int16_t is_screen() override { return screen; }
  void line(const SEGMENT& s, const GSTYLE&, int32_t flags) override
  {
    calls.push_back({"line", {s.a.x, s.a.y, s.b.x, s.b.y}, "", flags});
  }
  void rectangle(const IBOX& b, const GSTYLE&, int32_t flags) override
  {
    calls.push_back({"box", {b.x1, b.y1, b.x2, b.y2}, "", flags});
  }
  void ellipse(const ARCRECORD& r, const GSTYLE&, int32_t flags) override
  {
    // Only the x radius is kept, so unequal radii do not show in the record.
    calls.push_back({"circle", {r.centre.x, r.centre.y, r.radius_x}, "", flags});
  }
  void arc(const ARCRECORD& r, const GSTYLE&, int32_t flags) override
  {
    calls.push_back({"arc", {r.centre.x, r.centre.y, r.radius_x, r.radius_y}, "", flags});
  }
  void bezier(const IPOINT p[4], const GSTYLE&, int32_t flags) override
  {
    // Keeps the two end points; the control points p[1] and p[2] are not recorded.
    calls.push_back({"bezier", {p[0].x, p[0].y, p[3].x, p[3].y}, "", flags});
  }
  void path(const PATHDATA& p, const GSTYLE&, int32_t flags) override
  {
    calls.push_back({"path", {p.count()}, "", flags});
  }
  void fill_rect(const IBOX& b, int32_t colour) override
  {
    // The colour travels in the flags field, as this call has no flags.
    calls.push_back({"fill", {b.x1, b.y1, b.x2, b.y2}, "", colour});
  }
  void text(const IPOINT& anchor, int16_t rotation, uint16_t, const char* t, const uint8_t* overbars, const TSTYLE&,
            int32_t pen_width, int32_t flags) override
  {
    DEVCALL c{"text", {anchor.x, anchor.y, rotation, pen_width}, t, flags};
    // Appends one overbar value per character, so "AB" gives 4 + 2 = 6 values; a null `overbars`
    // adds none.
    for (size_t i = 0; overbars && t[i]; ++i) c.values.push_back(overbars[i]);
    calls.push_back(c);
  }

 private:
  static void no_line(GFXDVC*, const SEGMENT&, int32_t) {}
  static void no_wide(GFXDVC*, const SEGMENT&, int32_t, int32_t, int32_t) {}
};

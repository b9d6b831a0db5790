// The enhanced-metafile player: records decoded field by field, logical
// coordinates mapped to device units as the recording DC mapped them.
#include "platform/gdi/emf_play.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/base/lebytes.h"
#include "platform/gdi/fonts.h"

namespace gdi {

namespace {

constexpr double PI = 3.14159265358979323846;

enum : DWORD {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_LINETO = 54,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_ABORTPATH = 68,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};
// Marks a stock object's index. select() tests this bit before it looks in the object table, and
// takes the stock number from the low byte.
constexpr DWORD STOCK = 0x80000000;

// One drawing object, with kind telling which of the three members holds it. Kind 0 means none,
// and select() then leaves the current objects as they are.
struct PLAYOBJ {
  UINT kind = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT
  PEN pen;
  BRUSH brush;
  LOGFONT font{};
};

// What a SAVEDC record copies whole and a RESTOREDC record brings back. The selected objects are
// held by value, so deleting or redefining a table entry does not disturb a selection. The object
// table and the path stay outside, so a restore leaves them alone.
struct LEVEL {
  PLAYOBJ pen, brush, font;
  PLAYSTATE state;
  int map_mode = MM_TEXT;
  POINT wo{0, 0}, vo{0, 0};
  SIZE we{1, 1}, ve{1, 1};
  // In logical units. It is mapped when it is used, so a change of mapping after a move still
  // counts.
  POINT at{0, 0};
};

// Walks the records once, updating the current level and the path and calling the sink as it goes.
// The bytes and the sink are borrowed and must outlive the player.
class PLAYER {
 public:
  PLAYER(const BYTE* bytes, std::size_t size, EMFSINK& sink) : data(bytes), length(size), out(sink)
  {
    cur.pen.kind = OBJ_PEN;
    cur.pen.pen = *stock_pen(BLACK_PEN);
    cur.brush.kind = OBJ_BRUSH;
    cur.brush.brush = *stock_brush(WHITE_BRUSH);
    cur.font.kind = OBJ_FONT;
    cur.font.font = stock_font(SYSTEM_FONT)->log;
  }

  // Answers true at an EOF record or when fewer than 8 bytes remain, and false for a bad record
  // size or a stop from tick. Drawings made before a false answer have already reached the sink.
  bool run(PLAY_TICK tick, void* context)
  {
    std::size_t at = 0, count = 0;
    while (at + 8 <= length) {
      DWORD type = get_le32(data + at), size = get_le32(data + at + 4);
      // The least size of 8 guarantees progress. Comparing with length - at cannot wrap, because
      // the loop condition keeps at below length. With 20 bytes left, a size of 24 ends the
      // playing.
      if (size < 8 || size % 4 || size > length - at) return false;
      if (type == EMR_EOF) break;
      record(type, data + at, size);
      at += size;
      // The count rises before the test, so tick is first asked after the 500th record and not at
      // the start.
      if (tick && ++count % 500 == 0 && !tick(context)) return false;
    }
    return true;
  }

 private:
  // ---- fields
  const BYTE* rec = nullptr;
  std::size_t rec_size = 0;
  bool has(std::size_t offset, std::size_t bytes) const { return offset + bytes <= rec_size; }
  // A field beyond the record's end reads as 0, so a short record decodes with zero fields instead
  // of reading into its neighbour.
  DWORD u32(std::size_t offset) const { return has(offset, 4) ? get_le32(rec + offset) : 0; }
  int s32(std::size_t offset) const { return static_cast<int>(u32(offset)); }

  // ---- mapping
  DPOINT map(double x, double y) const
  {
    // Only the two scalable modes use the extents; the others just shift by the origins. With
    // window origin 100 and extent 1000, viewport origin 20 and extent 500, x = 300 becomes 200 *
    // 0.5 + 20 = 120. The ratio keeps its sign, so opposite signs mirror the axis, and a zero
    // window extent counts as scale 1.
    double sx = 1, sy = 1;
    if (cur.map_mode == MM_ANISOTROPIC || cur.map_mode == MM_ISOTROPIC) {
      sx = cur.we.cx ? static_cast<double>(cur.ve.cx) / cur.we.cx : 1;
      sy = cur.we.cy ? static_cast<double>(cur.ve.cy) / cur.we.cy : 1;
    }
    return DPOINT{(x - cur.wo.x) * sx + cur.vo.x, (y - cur.wo.y) * sy + cur.vo.y};
  }
  // For lengths, which take neither the origin nor the mirroring of map().
  double scale_x() const
  {
    bool scaled = cur.map_mode == MM_ANISOTROPIC || cur.map_mode == MM_ISOTROPIC;
    return scaled && cur.we.cx ? std::fabs(static_cast<double>(cur.ve.cx) / cur.we.cx) : 1;
  }
  double scale_y() const
  {
    bool scaled = cur.map_mode == MM_ANISOTROPIC || cur.map_mode == MM_ISOTROPIC;
    return scaled && cur.we.cy ? std::fabs(static_cast<double>(cur.ve.cy) / cur.we.cy) : 1;
  }
  DPOINT point(std::size_t offset) const { return map(s32(offset), s32(offset + 4)); }

  // Built anew for each drawing, so a pen or font selected before a change of mapping is scaled by
  // the mapping in force when it draws. Pen widths follow the horizontal scale.
  PLAYSTATE state() const
  {
    PLAYSTATE s = cur.state;
    const PEN& p = cur.pen.pen;
    s.pen = PLAYPEN{p.style & PS_STYLE_MASK, p.width * scale_x(), p.colour & 0xFFFFFF};
    const BRUSH& b = cur.brush.brush;
    // A pattern brush is passed on as a solid one in its stored colour.
    s.brush = PLAYBRUSH{b.style == BS_PATTERN ? BS_SOLID : b.style, b.colour & 0xFFFFFF, b.hatch};
    s.font = cur.font.font;
    // The scale is never negative, so the height keeps its sign: -12 at scale 2.5 becomes -30.
    s.font.lfHeight = static_cast<LONG>(std::lround(s.font.lfHeight * scale_y()));
    s.font.lfWidth = static_cast<LONG>(std::lround(s.font.lfWidth * scale_x()));
    return s;
  }

  // ---- drawing or path building
  void draw(const SHAPE& shape, bool stroke, bool fill)
  {
    // The stroke and fill flags are dropped here, since the record that later paints the path
    // chooses them. The points are already in device units, so later mapping changes do not move
    // them.
    if (in_path) {
      for (const FIGURE& f : shape) path.push_back(f);
      return;
    }
    out.shape(shape, state(), stroke, fill);
  }

  std::vector<DPOINT> points(std::size_t count_at, std::size_t first_at) const
  {
    std::vector<DPOINT> v;
    DWORD n = u32(count_at);
    // An array that does not fit in the record gives no points at all, not a shortened list.
    if (!has(first_at, static_cast<std::size_t>(n) * 8)) return v;
    v.reserve(n);
    for (DWORD i = 0; i < n; ++i) v.push_back(point(first_at + 8 * i));
    return v;
  }

  // Gives the figure that further lines extend, or starts one at the current position. The
  // reference points into path, so it holds only until another figure is added.
  FIGURE& open_figure()
  {
    if (path.empty() || path.back().closed || !figure_open) {
      FIGURE f;
      f.start = map(cur.at.x, cur.at.y);
      path.push_back(f);
      figure_open = true;
    }
    return path.back();
  }

  // Lines or curves on from the current position: into the path, or drawn.
  void continue_from_position(const std::vector<DPOINT>& pts, bool curves)
  {
    FIGURE scratch;
    // The figure's start comes from cur.at, so callers must move the position after this call, not
    // before.
    FIGURE& f = in_path ? open_figure() : scratch;
    if (!in_path) f.start = map(cur.at.x, cur.at.y);
    if (curves) {
      // Each curve takes three points, the figure supplying the first end. One or two left over
      // are ignored.
      for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
        f.segs.push_back(FIGSEG{true, pts[i], pts[i + 1], pts[i + 2]});
    } else {
      for (const DPOINT& p : pts) f.segs.push_back(FIGSEG{false, {}, {}, p});
    }
    if (!in_path) out.shape(SHAPE{f}, state(), true, false);
  }

  void set_position_from_last(std::size_t count_at, std::size_t first_at)
  {
    // Reads the record's raw values, because the position is kept in logical units while points()
    // returns mapped ones. A count of zero leaves the position unchanged.
    DWORD n = u32(count_at);
    if (n && has(first_at + 8 * (n - 1), 8))
      cur.at = POINT{s32(first_at + 8 * (n - 1)), s32(first_at + 8 * (n - 1) + 4)};
  }

  FIGURE figure_of(const std::vector<DPOINT>& pts, bool closed, bool curves) const
  {
    FIGURE f;
    if (pts.empty()) return f;
    f.start = pts[0];
    f.closed = closed;
    if (curves) {
      // The first point is the start and each further three make a curve, so 7 points give two
      // curves.
      for (std::size_t i = 1; i + 2 < pts.size(); i += 3)
        f.segs.push_back(FIGSEG{true, pts[i], pts[i + 1], pts[i + 2]});
    } else {
      for (std::size_t i = 1; i < pts.size(); ++i) f.segs.push_back(FIGSEG{false, {}, {}, pts[i]});
    }
    return f;
  }

  // The record's inclusive box as the call's box: right and bottom one further.
  void box(DPOINT& a, DPOINT& b) const
  {
    a = map(s32(8), s32(12));
    // The 1 is added before mapping, so it is a logical unit: at scale 2 an edge of 19 becomes 40,
    // not 39. The swaps come after mapping, which may have mirrored an axis.
    b = map(s32(16) + 1.0, s32(20) + 1.0);
    if (a.x > b.x) std::swap(a.x, b.x);
    if (a.y > b.y) std::swap(a.y, b.y);
  }

  static FIGURE rect_figure(DPOINT a, DPOINT b)
  {
    FIGURE f;
    f.start = a;
    f.closed = true;
    // Three sides are enough, as closing the figure draws the fourth.
    for (DPOINT p : {DPOINT{b.x, a.y}, b, DPOINT{a.x, b.y}}) f.segs.push_back(FIGSEG{false, {}, {}, p});
    return f;
  }

  void round_rect()
  {
    DPOINT a, b;
    box(a, b);
    // The record holds the corner ellipse's full width and height, hence the halving. The cap
    // stops corners from overlapping: in a box 40 wide, a corner width of 60 gives min(30, 20) =
    // 20.
    double rx = std::min(std::fabs(s32(24) * scale_x()) / 2, (b.x - a.x) / 2);
    double ry = std::min(std::fabs(s32(28) * scale_y()) / 2, (b.y - a.y) / 2);
    FIGURE f;
    f.start = DPOINT{b.x - rx, a.y};
    f.closed = true;
    // With y down, -PI / 2 is the top, so the outline runs clockwise from the top right corner.
    // Each arc begins where the outline already stands, so no start is set, and closing draws the
    // top edge.
    arc_segments(f, b.x - rx, a.y + ry, rx, ry, -PI / 2, 0, false);
    f.segs.push_back(FIGSEG{false, {}, {}, DPOINT{b.x, b.y - ry}});
    arc_segments(f, b.x - rx, b.y - ry, rx, ry, 0, PI / 2, false);
    f.segs.push_back(FIGSEG{false, {}, {}, DPOINT{a.x + rx, b.y}});
    arc_segments(f, a.x + rx, b.y - ry, rx, ry, PI / 2, PI, false);
    f.segs.push_back(FIGSEG{false, {}, {}, DPOINT{a.x, a.y + ry}});
    arc_segments(f, a.x + rx, a.y + ry, rx, ry, PI, 1.5 * PI, false);
    draw(SHAPE{f}, true, true);
  }

  void arc()
  {
    DPOINT a, b;
    box(a, b);
    double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2;
    // Dividing by the radii gives the ellipse's own parameter, not the plain angle. With radii 20
    // and 10, a point 20 right and 10 down gives 45 degrees, whose place on the ellipse lies on
    // the same ray from the centre. The 1 avoids dividing by zero in a flat box.
    auto angle = [&](DPOINT p) { return std::atan2((p.y - cy) / (ry > 0 ? ry : 1), (p.x - cx) / (rx > 0 ? rx : 1)); };
    double a0 = angle(point(24)), a1 = angle(point(32));
    // Equal angles also lose a full turn, so coinciding end points draw the whole ellipse.
    if (a1 >= a0) a1 -= 2 * PI;  // counter-clockwise on the page
    FIGURE f;
    arc_segments(f, cx, cy, rx, ry, a0, a1, true);
    draw(SHAPE{f}, true, false);
  }

  void text()
  {
    PLAYTEXT t;
    DPOINT ref = point(36);
    t.x = ref.x;
    t.y = ref.y;
    DWORD n = u32(44), string_at = u32(48), dx_at = u32(72);
    t.options = u32(52);
    if (t.options & (ETO_OPAQUE | ETO_CLIPPED)) {
      DPOINT p = point(56), q = point(64);
      t.has_rect = true;
      t.rect =
          RECT{static_cast<LONG>(std::lround(std::min(p.x, q.x))), static_cast<LONG>(std::lround(std::min(p.y, q.y))),
               static_cast<LONG>(std::lround(std::max(p.x, q.x))), static_cast<LONG>(std::lround(std::max(p.y, q.y)))};
    }
    // An empty string whose offset lies within the record passes, so the sink still gets the call
    // and can paint an opaque rectangle.
    if (!has(string_at, static_cast<std::size_t>(n) * 2)) return;
    for (DWORD i = 0; i < n; ++i) {
      unsigned c = get_le16(rec + string_at + 2 * i);
      t.chars += static_cast<char>(c < 0x100 ? c : '?');
      if (c >= 0x100)  // back to Windows-1252
        for (unsigned k = 0x80; k < 0xA0; ++k)
          if (unicode_of(static_cast<unsigned char>(k)) == c) t.chars.back() = static_cast<char>(k);
    }
    // Without a usable array each advance is 0, yet there is still one per character. The PDF sink
    // takes a zero total as the sign to use the face's own advances.
    bool dx = dx_at && has(dx_at, static_cast<std::size_t>(n) * 4);
    for (DWORD i = 0; i < n; ++i) t.advances.push_back(dx ? s32(dx_at + 4 * i) * scale_x() : 0);
    out.text(t, state());
  }

  void create(DWORD type)
  {
    DWORD index = u32(8);
    PLAYOBJ o;
    if (type == EMR_CREATEPEN) {
      o.kind = OBJ_PEN;
      o.pen.style = s32(12);
      // The pen's width is stored as a point and its x is the width, which is why the four bytes
      // at 20 are passed over.
      o.pen.width = s32(16);
      o.pen.colour = u32(24);
    } else if (type == EMR_CREATEBRUSHINDIRECT) {
      o.kind = OBJ_BRUSH;
      o.brush.style = u32(12);
      o.brush.colour = u32(16);
      o.brush.hatch = s32(20);
    } else {
      o.kind = OBJ_FONT;
      LOGFONT& f = o.font;
      f.lfHeight = s32(12);
      f.lfWidth = s32(16);
      f.lfEscapement = s32(20);
      f.lfOrientation = s32(24);
      f.lfWeight = s32(28);
      if (has(32, 8)) {
        f.lfItalic = rec[32];
        f.lfUnderline = rec[33];
        f.lfStrikeOut = rec[34];
        f.lfCharSet = rec[35];
        f.lfQuality = rec[38];
        f.lfPitchAndFamily = rec[39];
      }
      // Stops one short of the array, so the zero-filled last element ends even a name of full
      // length.
      for (int i = 0; i < LF_FACESIZE - 1 && has(40 + 2 * i, 2); ++i) {
        unsigned c = get_le16(rec + 40 + 2 * i);
        if (!c) break;
        f.lfFaceName[i] = static_cast<char>(c < 0x100 ? c : '?');
      }
    }
    // A used index is overwritten. Copies already selected keep the old object.
    objects[index] = o;
  }

  void select(DWORD index)
  {
    PLAYOBJ o;
    if (index & STOCK) {
      int i = static_cast<int>(index & 0xFF);
      // The stock numbers run brushes, pens, then fonts, so the order of these tests matters. A
      // number in none of the ranges leaves kind at 0 and selects nothing.
      if (i <= NULL_BRUSH) {
        o.kind = OBJ_BRUSH;
        o.brush = *stock_brush(i);
      } else if (i <= NULL_PEN) {
        o.kind = OBJ_PEN;
        o.pen = *stock_pen(i);
      } else if (i >= OEM_FIXED_FONT && i <= DEFAULT_GUI_FONT) {
        o.kind = OBJ_FONT;
        o.font = stock_font(i)->log;
      }
    } else {
      auto it = objects.find(index);
      if (it == objects.end()) return;
      o = it->second;
    }
    if (o.kind == OBJ_PEN) cur.pen = o;
    if (o.kind == OBJ_BRUSH) cur.brush = o;
    if (o.kind == OBJ_FONT) cur.font = o;
  }

  void record(DWORD type, const BYTE* r, std::size_t size)
  {
    // Every field reader works from these two, so they must be set before any case runs. Offsets
    // count from the record's start, its own fields beginning at 8 after type and size.
    rec = r;
    rec_size = size;
    switch (type) {
      case EMR_POLYBEZIER:
      case EMR_POLYGON:
      case EMR_POLYLINE: {
        std::vector<DPOINT> pts = points(24, 28);
        if (pts.size() < 2) break;
        // The figure added below is complete in itself. Clearing the flag makes a following LINETO
        // start a new figure at the current position instead of extending this one.
        if (in_path) figure_open = false;
        draw(SHAPE{figure_of(pts, type == EMR_POLYGON, type == EMR_POLYBEZIER)}, true, type == EMR_POLYGON);
        break;
      }
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO:
        continue_from_position(points(24, 28), type == EMR_POLYBEZIERTO);
        set_position_from_last(24, 28);
        break;
      case EMR_POLYPOLYGON: {
        DWORD polys = u32(24), total = u32(28);
        std::size_t counts_at = 32, pts_at = counts_at + 4 * static_cast<std::size_t>(polys);
        if (!has(pts_at, static_cast<std::size_t>(total) * 8)) break;
        SHAPE shape;
        std::size_t k = 0;
        for (DWORD i = 0; i < polys; ++i) {
          std::vector<DPOINT> pts;
          // k runs on across the polygons: counts of 4 and 3 take points 0 to 3 and 4 to 6. The
          // test against total cuts off a count that asks for more than the record holds.
          for (DWORD j = 0; j < u32(counts_at + 4 * i) && k < total; ++j, ++k) pts.push_back(point(pts_at + 8 * k));
          if (pts.size() >= 2) shape.push_back(figure_of(pts, true, false));
        }
        draw(shape, true, true);
        break;
      }
      case EMR_SETWINDOWEXTEX:
        cur.we = SIZE{s32(8), s32(12)};
        break;
      case EMR_SETWINDOWORGEX:
        cur.wo = POINT{s32(8), s32(12)};
        break;
      case EMR_SETVIEWPORTEXTEX:
        cur.ve = SIZE{s32(8), s32(12)};
        break;
      case EMR_SETVIEWPORTORGEX:
        cur.vo = POINT{s32(8), s32(12)};
        break;
      case EMR_SETPIXELV: {
        DPOINT p = point(8);
        out.pixel(p.x, p.y, u32(16) & 0xFFFFFF);
        break;
      }
      case EMR_SETMAPMODE:
        cur.map_mode = s32(8);
        break;
      case EMR_SETBKMODE:
        cur.state.bk_mode = s32(8);
        break;
      case EMR_SETPOLYFILLMODE:
        cur.state.fill_mode = s32(8);
        break;
      case EMR_SETROP2:
        cur.state.rop2 = s32(8);
        break;
      case EMR_SETTEXTALIGN:
        cur.state.text_align = u32(8);
        break;
      case EMR_SETTEXTCOLOR:
        cur.state.text_colour = u32(8) & 0xFFFFFF;
        break;
      case EMR_SETBKCOLOR:
        cur.state.bk_colour = u32(8) & 0xFFFFFF;
        break;
      case EMR_MOVETOEX:
        cur.at = POINT{s32(8), s32(12)};
        figure_open = false;
        // Within a path a move starts its figure at once, under the mapping in force now.
        if (in_path) open_figure();
        break;
      case EMR_LINETO: {
        std::vector<DPOINT> to{point(8)};
        continue_from_position(to, false);
        cur.at = POINT{s32(8), s32(12)};
        break;
      }
      case EMR_INTERSECTCLIPRECT: {
        DPOINT a = point(8), b = point(16);
        out.clip(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        break;
      }
      case EMR_SAVEDC:
        // The player's levels and the sink's saves are pushed and popped together. The clip is not
        // kept in LEVEL, so it comes back through the sink alone.
        levels.push_back(cur);
        out.save();
        break;
      case EMR_RESTOREDC: {
        int n = s32(8);
        int depth = static_cast<int>(levels.size());
        // A negative number counts back from the top and a positive one names a level from 1. At
        // depth 3, -1 pops one level, 2 pops two and 1 pops all three; 0 would pop four and is
        // refused below.
        int pop = n < 0 ? -n : depth - n + 1;
        if (pop < 1 || pop > depth) break;
        // Copied before the resize destroys it.
        cur = levels[static_cast<std::size_t>(depth - pop)];
        levels.resize(static_cast<std::size_t>(depth - pop));
        out.restore(pop);
        break;
      }
      case EMR_SELECTOBJECT:
        select(u32(8));
        break;
      case EMR_CREATEPEN:
      case EMR_CREATEBRUSHINDIRECT:
      case EMR_EXTCREATEFONTINDIRECTW:
        create(type);
        break;
      case EMR_DELETEOBJECT:
        objects.erase(u32(8));
        break;
      case EMR_ELLIPSE: {
        DPOINT a, b;
        box(a, b);
        double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2;
        // Outside a path the sink gets the ellipse whole, so it may draw it in its own way; a path
        // can hold only figures.
        if (in_path)
          draw(SHAPE{ellipse_figure(cx, cy, rx, ry)}, true, true);
        else
          out.ellipse(cx, cy, rx, ry, state(), true, true);
        break;
      }
      case EMR_RECTANGLE: {
        DPOINT a, b;
        box(a, b);
        draw(SHAPE{rect_figure(a, b)}, true, true);
        break;
      }
      case EMR_ROUNDRECT:
        round_rect();
        break;
      case EMR_ARC:
        arc();
        break;
      case EMR_BEGINPATH:
        path.clear();
        in_path = true;
        figure_open = false;
        break;
      case EMR_ENDPATH:
        // The figures stay in path for the fill or stroke record that follows.
        in_path = false;
        break;
      case EMR_ABORTPATH:
        path.clear();
        in_path = false;
        break;
      case EMR_CLOSEFIGURE:
        if (in_path && !path.empty()) {
          path.back().closed = true;
          figure_open = false;
        }
        break;
      case EMR_FILLPATH:
      case EMR_STROKEANDFILLPATH:
      case EMR_STROKEPATH:
        // FILLPATH fills only, STROKEPATH strokes only and the third does both. The path must have
        // been ended first, and it is emptied here whether or not it was drawn.
        if (!in_path && !path.empty()) out.shape(path, state(), type != EMR_FILLPATH, type != EMR_STROKEPATH);
        path.clear();
        break;
      case EMR_EXTTEXTOUTW:
        text();
        break;
      default:  // the header and anything the recorder does not write
        break;
    }
  }

  const BYTE* data;
  std::size_t length;
  EMFSINK& out;
  LEVEL cur;
  std::vector<LEVEL> levels;
  std::unordered_map<DWORD, PLAYOBJ> objects;
  SHAPE path;
  bool in_path = false;
  // Whether the next line or curve may extend the last figure of path.
  bool figure_open = false;
};

}  // namespace

void arc_segments(FIGURE& f, double cx, double cy, double rx, double ry, double a0, double a1, bool start)
{
  if (start) f.start = DPOINT{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
  // One curve for each quarter turn or part of one. The 1e-9 keeps rounding from adding a needless
  // piece, so 2 * PI gives exactly 4, and a zero sweep still gives one.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (PI / 2) - 1e-9)));
  double step = (a1 - a0) / pieces;
  // The usual control distance for a cubic along an arc, about 0.5523 of the radius for a quarter
  // turn. A negative step makes it negative, which turns the control points round for
  // counter-clockwise arcs.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    double t0 = a0 + step * i, t1 = t0 + step;
    double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    f.segs.push_back(FIGSEG{true, DPOINT{cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0)},
                            DPOINT{cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1)},
                            DPOINT{cx + rx * c1, cy + ry * s1}});
  }
}

FIGURE ellipse_figure(double cx, double cy, double rx, double ry)
{
  FIGURE f;
  arc_segments(f, cx, cy, rx, ry, 0, 2 * PI, true);
  f.closed = true;
  return f;
}

void EMFSINK::ellipse(double cx, double cy, double rx, double ry, const PLAYSTATE& state, bool stroke, bool fill)
{
  shape(SHAPE{ellipse_figure(cx, cy, rx, ry)}, state, stroke, fill);
}

// Null bytes or fewer than 8 of them answer false before the sink is touched.
bool play_emf(const BYTE* bytes, std::size_t size, EMFSINK& sink, PLAY_TICK tick, void* context)
{
  if (!bytes || size < 8) return false;
  PLAYER p(bytes, size, sink);
  return p.run(tick, context);
}

}  // namespace gdi

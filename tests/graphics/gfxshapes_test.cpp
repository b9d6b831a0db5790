// Shapes, texts, polylines and paths: bounds, hit limits, handles, turned
// boxes, size limits, and what they ask the device to draw.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/circle.h"
#include "foundation/ptrarray.h"
#include "foundation/slist.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxpoly.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxtext.h"
#include "tests/graphics/call_device.h"
#include "tests/graphics/gfxobj_fixture.h"

using SHAPES = GFXOBJTEST;

namespace {

// The shapes are given the style's address, so a test keeps the result in a local declared before
// the shape, which then never outlives its pen.
GSTYLEDEF wide_pen(int32_t width)
{
  GSTYLE s;
  s.init_fill(width, 0, -1);
  return GSTYLEDEF("WIDE", s, 0);
}

// Fills in only the number and the position; the other fields stay as the default constructor
// leaves them.
GFXHANDLE handle_at(int32_t number, IPOINT p)
{
  GFXHANDLE h;
  h.number = number;
  h.position = p;
  return h;
}

// The handles are copied by value before the list is cleared, so the result does not depend on
// what the list does with its items.
std::vector<GFXHANDLE> handles_of(const GFXOBJ& object)
{
  PTRARRAY list;
  object.make_handles(list);
  std::vector<GFXHANDLE> out;
  for (int i = 0; i < list.count; ++i) out.push_back(*static_cast<GFXHANDLE*>(list.items[i]));
  list.clear();
  return out;
}

}  // namespace

TEST_F(SHAPES, LineBoundsAndHitLimits)
{
  GSTYLEDEF pen = wide_pen(100);
  GFXLINE line(SEGMENT{{0, 0}, {1000, 0}}, &pen);
  IBOX box;
  // Half the pen width of 100 is added on every side, the ends included: y 0 becomes -50 to 50 and
  // x runs from -50 to 1050.
  EXPECT_EQ(line.bounds(box), IBOX(-50, -50, 1050, 50));
  // A hit lowers the limit to the distance found, and a miss leaves it alone. The point 300 above
  // the line hits at limit 400 and misses at 299. The point (-30, 40) is 50 from the end at (0,
  // 0), so a distance equal to the limit still counts. Distances run to the segment itself: the
  // pen of 100 does not turn 300 into 250.
  struct {
    IPOINT point;
    int32_t limit;
    int hit;
    int32_t after;
  } cases[] = {{{500, 300}, 400, 1, 300}, {{500, 300}, 299, 0, 299}, {{-30, 40}, 50, 1, 50}, {{1000, 0}, 0, 1, 0}};
  for (const auto& c : cases) {
    int32_t limit = c.limit;
    EXPECT_EQ(line.hit_test(c.point, limit), c.hit) << c.point.x << "," << c.point.y;
    EXPECT_EQ(limit, c.after);
  }
}

TEST_F(SHAPES, CircleAndBezierHits)
{
  GFXCIRCLE circle(IPOINT{0, 0}, 300, nullptr);
  int32_t limit = 1000;
  EXPECT_TRUE(circle.hit_test(IPOINT{0, 0}, limit));
  // The distance is taken to the rim, so the centre is as far away as the radius, 300.
  EXPECT_EQ(limit, 300);
  circle.move_handle(handle_at(1, IPOINT{700, 0}));
  EXPECT_EQ(circle.radius, 700);

  GFXBEZIER curve(BEZIERPTS{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, nullptr);
  // The limit is set afresh before each probe because hit_test writes to it.
  limit = 0;
  EXPECT_FALSE(curve.hit_test(IPOINT{2000, 0}, limit));
  limit = 0;
  EXPECT_TRUE(curve.hit_test(IPOINT{0, 0}, limit));
  limit = 100;
  EXPECT_TRUE(curve.hit_test(IPOINT{500, 700}, limit));
  // The middle of the curve is at y = (3 * 1000 + 3 * 1000) / 8 = 750, so the probe at 700 lies 50
  // away. The bound of 60 leaves room for chords that only approximate the curve.
  EXPECT_LE(limit, 60);
}

namespace {

// What a hit test answers when it measures every piece in turn.
int measured(const std::vector<SEGMENT>& pieces, IPOINT point, int32_t& limit)
{
  // Every piece is tried, even after a hit, and the same limit is handed on, so that it ends at
  // the distance of the nearest piece and not of the first one in reach.
  int hit = 0;
  for (const SEGMENT& s : pieces) hit |= hit_at(point_segment_distance(s, point), limit);
  return hit;
}

// Joins n points by n - 1 segments, plus one from last to first when closed. Writing the condition
// as i + 1 < size keeps an empty list from wrapping round; a closed chain needs at least one
// point, since back and front are read.
std::vector<SEGMENT> chain(const std::vector<IPOINT>& points, bool closed)
{
  std::vector<SEGMENT> out;
  for (size_t i = 0; i + 1 < points.size(); ++i) out.push_back(SEGMENT{points[i], points[i + 1]});
  if (closed) out.push_back(SEGMENT{points.back(), points.front()});
  return out;
}

// Gives the corners after the box's placement is applied, in the order corners_by yields them; a
// closed chain through them has to trace the four sides.
std::vector<IPOINT> box_corners(const GFXBOX& box)
{
  IBOX local = box.local_box();
  IPOINT c[4];
  local.corners_by(box.placement, c);
  return {c[0], c[1], c[2], c[3]};
}

// Copies the flattened curve out of the linked list, then clears the list. The loop has no step of
// its own because next both fills p and advances the cursor.
std::vector<IPOINT> chord_points(const BEZIERPTS& curve, int32_t tolerance)
{
  SLIST<IPOINT> list;
  curve.flatten(list, tolerance);
  std::vector<IPOINT> out;
  IPOINT p;
  for (const auto* cursor = list.head; SLIST<IPOINT>::next(cursor, p);) out.push_back(p);
  list.clear();
  return out;
}

// Pairs an object with a separate way of working out its hit test. The object is only pointed to,
// so it must outlive the table.
struct REFERENCE {
  const char* name;
  const GFXOBJ* object;
  std::vector<IPOINT> near;  // points the probes are placed around
  // Follows the same contract as hit_test: takes the limit by reference, lowers it on a hit and
  // returns 1 or 0, so both results can be compared directly.
  std::function<int(IPOINT, int32_t&)> measure;
};

}  // namespace

// Far points are answered without measuring; the answers and limits must be
// those of measuring every piece, on both sides of the limit, with huge
// coordinates, a negative radius or width, and the limits 0, -1 and the largest.
TEST_F(SHAPES, QuickAnswersEqualMeasuredOnes)
{
  const int32_t top = INT32_MAX, bottom = INT32_MIN;
  GFXLINE flat(SEGMENT{{0, 0}, {1000, 0}}, nullptr);
  GFXLINE slant(SEGMENT{{-300, 200}, {700, 900}}, nullptr);
  // Ends exactly at the largest coordinate, so adding any positive limit to its extent would
  // overflow in 32 bits.
  GFXLINE corner(SEGMENT{{top - 10, top - 500}, {top, top}}, nullptr);
  GFXCIRCLE ring(IPOINT{100, -200}, 300, nullptr);
  GFXCIRCLE inverted(IPOINT{0, 0}, -50, nullptr);
  GFXCIRCLE low(IPOINT{bottom + 20, bottom + 20}, 40, nullptr);
  GFXBOX turned(IBOX(0, 0, 1000, 500), nullptr);
  turned.placement = PLACEMENT{{300, 400}, 450, 1};
  // The placement was written directly into the field after construction, so the reach has to be
  // brought up to date by hand before any hit test.
  turned.keep_reach();
  GFXBOX quarter(IBOX(0, 0, 1000, 500), nullptr);
  quarter.placement = PLACEMENT{{-50, 70}, 900, 2};
  quarter.keep_reach();
  GFXBOX backwards(IBOX(0, 0, 10, 10), nullptr);
  // The negative width is written straight into the field, so the corner at the origin becomes the
  // right-hand one and the box extends to x = -700.
  backwards.width = -700;
  backwards.height = 300;
  backwards.keep_reach();
  GFXBEZIER arch(BEZIERPTS{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, nullptr);
  GFXBEZIER wave(BEZIERPTS{{-2000, 0}, {-500, 3000}, {500, -3000}, {2000, 0}}, nullptr);
  GFXPOLYLINE zigzag;
  const IPOINT zig[] = {{0, 0}, {400, 300}, {800, -100}, {800, 600}};
  zigzag.set_points(zig, 4);
  auto stroke_text = [](PLACEMENT at, uint16_t justification) {
    GFXTEXT t(at, nullptr, "R12 10k");
    std::strcpy(t.face, VECTOR_FONT);
    t.height = 1000;
    t.width = 800;
    t.justification = justification;
    // Must come last: the face, size and justification set above all follow the constructor, and
    // they decide how much room the text takes.
    t.keep_reach();
    return t;
  };
  const GFXTEXT leaning = stroke_text(PLACEMENT{{300, -200}, 450, 1}, 0x0005);
  const GFXTEXT upright = stroke_text(PLACEMENT{{-70, 90}, 900, 2}, 0x000A);
  const GFXTEXT cornered = stroke_text(PLACEMENT{{top - 3000, bottom + 3000}, 1350, 0}, 0x0000);
  GFXTEXT narrowed = stroke_text(PLACEMENT{{500, 500}, 300, 0}, 0x0006);
  narrowed.width = -800;
  // The width changed again after stroke_text had already settled the reach.
  narrowed.keep_reach();
  // Turns the probe back into the text's own frame and looks it up in the unturned text box.
  // Anywhere inside counts as distance 0, whatever the limit was, so a negative limit also becomes
  // 0. The probe is a by-value copy, and t is held by reference and must stay alive.
  auto text = [](const GFXTEXT& t) {
    return [&t](IPOINT p, int32_t& limit) {
      p.untransform(t.placement.origin, t.placement.rotation, t.placement.mirror);
      IBOX box;
      GFXDVC::text_box(box, t.text_style(), t.justification, t.text);
      if (!box.contains(p)) return 0;
      limit = 0;
      return 1;
    };
  };
  // Two opposite corners of the placed bounds are enough, since the probe loop only spans a box
  // over them and tries the points themselves.
  auto placed_corners = [](const GFXTEXT& t) {
    IBOX box;
    t.bounds(box);
    return std::vector<IPOINT>{{box.x1, box.y1}, {box.x2, box.y2}};
  };

  auto circle = [](const GFXCIRCLE& c) {
    return [&c](IPOINT p, int32_t& limit) {
      return hit_at(point_circle_distance(CIRCLE{c.centre, c.radius}, p), limit);
    };
  };
  // The control points' box, grown by the limit, is checked first; a negative limit shrinks it.
  // The chord tolerance limit / 2 is worked out before measured can lower the limit: 1000 gives
  // 500, while 1 and -1 both give 0.
  auto curve = [](const GFXBEZIER& b) {
    return [&b](IPOINT p, int32_t& limit) {
      IBOX box;
      b.points.bounds(box);
      box.inflate(limit);
      if (!box.contains(p)) return 0;
      return measured(chain(chord_points(b.points, limit / 2), false), p, limit);
    };
  };
  // Captures the segments by value, because the vectors passed in are temporaries that are gone
  // once the table is built.
  auto pieces = [](std::vector<SEGMENT> s) { return [s](IPOINT p, int32_t& limit) { return measured(s, p, limit); }; };
  const std::vector<REFERENCE> shapes = {
      {"flat line", &flat, {flat.segment.a, flat.segment.b}, pieces({flat.segment})},
      {"slanted line", &slant, {slant.segment.a, slant.segment.b}, pieces({slant.segment})},
      {"line at the corner", &corner, {corner.segment.a, corner.segment.b}, pieces({corner.segment})},
      {"circle", &ring, {{-200, -500}, {400, 100}, {100, -200}}, circle(ring)},
      {"negative radius", &inverted, {{-50, -50}, {50, 50}}, circle(inverted)},
      {"circle at the far corner", &low, {{bottom + 20, bottom + 20}, {bottom + 60, bottom + 60}}, circle(low)},
      {"box at 450, mirrored", &turned, box_corners(turned), pieces(chain(box_corners(turned), true))},
      {"box at 900, mirrored", &quarter, box_corners(quarter), pieces(chain(box_corners(quarter), true))},
      {"box of negative width", &backwards, box_corners(backwards), pieces(chain(box_corners(backwards), true))},
      {"arch", &arch, chord_points(arch.points, 0), curve(arch)},
      {"wave", &wave, chord_points(wave.points, 0), curve(wave)},
      {"polyline", &zigzag, {zig[0], zig[1], zig[2], zig[3]}, pieces(chain({zig[0], zig[1], zig[2], zig[3]}, false))},
      {"text at 450, mirrored", &leaning, placed_corners(leaning), text(leaning)},
      {"text at 900, mirrored", &upright, placed_corners(upright), text(upright)},
      {"text at the corner, turned", &cornered, placed_corners(cornered), text(cornered)},
      {"text of negative width", &narrowed, placed_corners(narrowed), text(narrowed)},
  };
  // The two largest values make any 32-bit sum of coordinate and limit overflow, and the negative
  // ones are below every possible distance.
  const int32_t limits[] = {0, 1, 7, 1000, -1, -5, top - 1, top};
  int hits = 0, misses = 0;
  for (const REFERENCE& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Probes around the extremes of the shape's points, at the limit and
    // either side of it along each axis and the diagonals, and on the points.
    IBOX span = IBOX_EMPTY;
    for (const IPOINT& p : shape.near) span.extend(p);
    // The sum is formed in 64 bits because two coordinates near the same extreme do not fit in 32.
    const int64_t mid_x = (int64_t(span.x1) + span.x2) / 2, mid_y = (int64_t(span.y1) + span.y2) / 2;
    for (int32_t limit : limits) {
      std::vector<std::pair<int64_t, int64_t>> probes;
      // With limit 1000 the probes stand 998 to 1003 outside the span, which covers the last hit
      // and the first miss on each side.
      for (int64_t k = -2; k <= 3; ++k) {
        const int64_t d = int64_t(limit) + k;
        // Three x values by three y values give the corners, the side middles and the centre for
        // each distance.
        for (int64_t x : {int64_t(span.x1) - d, mid_x, int64_t(span.x2) + d})
          for (int64_t y : {int64_t(span.y1) - d, mid_y, int64_t(span.y2) + d}) probes.emplace_back(x, y);
      }
      for (const IPOINT& p : shape.near)
        for (int64_t k = -1; k <= 1; ++k) probes.emplace_back(int64_t(p.x) + k, int64_t(p.y) - k);
      for (auto [x, y] : probes) {
        // Probes beyond the 32-bit range are dropped here, before the narrowing casts below would
        // turn them into different points.
        if (x < bottom || x > top || y < bottom || y > top) continue;
        const IPOINT probe{int32_t(x), int32_t(y)};
        // Both sides start from the same limit in separate variables, so the limit left behind is
        // compared as well as the answer.
        int32_t quick = limit, measuring = limit;
        const int got = shape.object->hit_test(probe, quick);
        const int expected = shape.measure(probe, measuring);
        EXPECT_EQ(got, expected) << probe.x << "," << probe.y << " limit " << limit;
        EXPECT_EQ(quick, measuring) << probe.x << "," << probe.y << " limit " << limit;
        (expected ? hits : misses)++;
      }
    }
  }
  // Guards against a probe set that falls wholly on one side, where agreement would prove little.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

// Every way a shape changes moves the box that far points are turned away
// by: after each, hit tests answer as those of a shape read from its record.
TEST_F(SHAPES, HitsFollowEveryChangeOfShape)
{
  const PLACEMENT away{{40000, -25000}, 450, 1};
  auto handle = [](int number, IPOINT p) { return handle_at(number, p); };
  // Writes the other shape's record and loads it over an existing object, so whatever the object
  // held for its old geometry has to be replaced.
  auto load_from = [](GFXOBJ& o, const GFXOBJ& other) {
    const BYTES bytes = record_of(other);
    HELD held(bytes, 1);
    o.load_record(held.cursor);
  };
  // Sends the shape through a text file. The first word is consumed here before read_text is
  // called; the width 31 leaves room for the terminator in word. The assertions leave only this
  // lambda, not the test that calls it.
  auto read_from = [](GFXOBJ& o, const GFXOBJ& other) {
    TEXTFILE text;
    other.write_text(text.file);
    std::rewind(text.file);
    char word[32];
    ASSERT_EQ(std::fscanf(text.file, " %31s", word), 1);
    ASSERT_TRUE(o.read_text(text.file));
  };
  const SEGMENT segment{{0, 0}, {1000, 400}};
  const IBOX square(0, 0, 1000, 500);
  const BEZIERPTS arch{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  const IPOINT zig[] = {{0, 0}, {400, 300}, {800, -100}};
  const IPOINT far_zig[] = {{30000, 30000}, {31000, 29000}, {33000, 35000}, {30000, 36000}};
  // These makers return new objects that nobody owns yet; the loop below puts each one into a
  // unique_ptr at once.
  auto line = [=] { return new GFXLINE(segment, nullptr); };
  auto box = [=] { return new GFXBOX(square, nullptr); };
  auto circle = [] { return new GFXCIRCLE(IPOINT{0, 0}, 300, nullptr); };
  auto curve = [=] { return new GFXBEZIER(arch, nullptr); };
  auto polyline = [=] {
    auto* p = new GFXPOLYLINE;
    p->set_points(zig, 3);
    return p;
  };
  auto stroke_text = [](PLACEMENT at, const char* value) {
    auto* t = new GFXTEXT(at, nullptr, value);
    std::strcpy(t->face, VECTOR_FONT);
    t->height = 1000;
    t->width = 800;
    t->keep_reach();
    return t;
  };
  auto text = [=] { return stroke_text(PLACEMENT{{0, 0}, 0, 0}, "R12"); };
  std::unique_ptr<GFXTEXT> far_text(stroke_text(PLACEMENT{{-20000, 9000}, 300, 2}, "C7 100n"));
  // Each row builds a fresh shape and alters it through its own methods. No row calls keep_reach
  // on the altered shape, so a method that forgets to do so shows up as a differing hit test.
  const struct {
    const char* name;
    std::function<GFXOBJ*()> make;
    std::function<void(GFXOBJ&)> change;
  } changes[] = {
      {"line end moved", line,
       [&](GFXOBJ& o) {
         o.move_handle(handle(1, IPOINT{9000, -7000}));
       }},
      {"line start moved", line,
       [&](GFXOBJ& o) {
         o.move_handle(handle(0, IPOINT{-9000, 7000}));
       }},
      {"line placed", line, [&](GFXOBJ& o) { o.transform(away); }},
      {"line rescaled", line, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"line record loaded", line,
       [&](GFXOBJ& o) {
         load_from(o, GFXLINE(SEGMENT{{-5000, 9000}, {-4000, 9500}}, nullptr));
       }},
      {"line text read", line,
       [&](GFXOBJ& o) {
         read_from(o, GFXLINE(SEGMENT{{-5000, 9000}, {-4000, 9500}}, nullptr));
       }},
      {"box corner moved", box,
       [&](GFXOBJ& o) {
         o.move_handle(handle(2, IPOINT{8000, 6000}));
       }},
      {"box edge moved", box,
       [&](GFXOBJ& o) {
         o.move_handle(handle(6, IPOINT{-7000, 250}));
       }},
      {"box placed", box, [&](GFXOBJ& o) { o.transform(away); }},
      {"box rescaled", box, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"box set", box, [](GFXOBJ& o) { static_cast<GFXBOX&>(o).set_box(IBOX(-9000, -9000, -8000, -7000)); }},
      {"box size limited", box,
       [](GFXOBJ& o) {
         IBOX out;
         // The box is first made 20000 wide, so that limit_size really has to cut it down to its
         // maximum of 5000.
         static_cast<GFXBOX&>(o).set_box(IBOX(0, 0, 20000, 500));
         static_cast<GFXBOX&>(o).limit_size(out, IBOX(0, 0, 1000, 500), 100, 100, 5000, 5000);
       }},
      {"box record loaded", box, [&](GFXOBJ& o) { load_from(o, GFXBOX(IBOX(-9000, 5000, -3000, 6000), nullptr)); }},
      {"box text read", box, [&](GFXOBJ& o) { read_from(o, GFXBOX(IBOX(-9000, 5000, -3000, 6000), nullptr)); }},
      {"circle widened", circle,
       [&](GFXOBJ& o) {
         o.move_handle(handle(1, IPOINT{6000, 0}));
       }},
      {"circle placed", circle, [&](GFXOBJ& o) { o.transform(away); }},
      {"circle rescaled", circle, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"circle record loaded", circle,
       [&](GFXOBJ& o) {
         load_from(o, GFXCIRCLE(IPOINT{7000, 7000}, 900, nullptr));
       }},
      {"curve point moved", curve,
       [&](GFXOBJ& o) {
         o.move_handle(handle(3, IPOINT{9000, 4000}));
       }},
      {"curve placed", curve, [&](GFXOBJ& o) { o.transform(away); }},
      {"curve rescaled", curve, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"curve record loaded", curve,
       [&](GFXOBJ& o) {
         load_from(o, GFXBEZIER(BEZIERPTS{{9000, 0}, {9000, 900}, {9900, 900}, {9900, 0}}, nullptr));
       }},
      {"curve text read", curve,
       [&](GFXOBJ& o) {
         read_from(o, GFXBEZIER(BEZIERPTS{{9000, 0}, {9000, 900}, {9900, 900}, {9900, 0}}, nullptr));
       }},
      {"arc made",
       [] {
         // Nothing is changed afterwards: what is tested is that the constructor alone leaves the
         // reach right.
         return new GFXARC(ARCFIELDS{5000, 5000, 6000, 5000, 5000, 6000, 1000, 1000}, nullptr);
       },
       [](GFXOBJ&) {}},
      {"text lengthened", text, [](GFXOBJ& o) { static_cast<GFXTEXT&>(o).set_text("R12 100k 1% metal film"); }},
      {"text placed", text, [&](GFXOBJ& o) { o.transform(away); }},
      {"text rescaled", text, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"text record loaded", text, [&](GFXOBJ& o) { load_from(o, *far_text); }},
      {"text defaults taken", text,
       [](GFXOBJ& o) {
         // take_defaults reads the shared design settings, so these have to be in place before it
         // is called.
         design_config().text.set_face(VECTOR_FONT);
         design_config().text.height = 9000;
         static_cast<GFXTEXT&>(o).take_defaults();
       }},
      {"polyline points set", polyline, [&](GFXOBJ& o) { static_cast<GFXPOLYLINE&>(o).set_points(far_zig, 4); }},
      {"polyline placed", polyline, [&](GFXOBJ& o) { o.transform(away); }},
      {"polyline rescaled", polyline, [](GFXOBJ& o) { o.rescale(25, 2); }},
      {"polyline record loaded", polyline,
       [&](GFXOBJ& o) {
         GFXPOLYLINE other;
         other.set_points(far_zig, 4);
         load_from(o, other);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GFXOBJ> changed(c.make());
    c.change(*changed);
    // The comparison object is rebuilt from the changed shape's final record, so it carries over
    // nothing from the shape's earlier geometry.
    std::unique_ptr<GFXOBJ> fresh(read_record(record_of(*changed), 1));
    ASSERT_NE(fresh, nullptr);
    IBOX span;
    changed->bounds(span);
    int hits = 0;
    for (int32_t limit : {0, 40, 1000}) {
      // A grid of 41 by 41 points over the new bounds, both edges included.
      for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
          // The product is taken in 64 bits, as a wide span times 40 can pass the 32-bit range.
          // With i = 0 it gives x1 and with i = 40 exactly x2.
          const IPOINT probe{int32_t(span.x1 + (int64_t(span.x2) - span.x1) * i / 40),
                             int32_t(span.y1 + (int64_t(span.y2) - span.y1) * j / 40)};
          int32_t kept = limit, measured_limit = limit;
          const int got = changed->hit_test(probe, kept);
          EXPECT_EQ(got, fresh->hit_test(probe, measured_limit)) << probe.x << "," << probe.y << " limit " << limit;
          EXPECT_EQ(kept, measured_limit);
          hits += got;
        }
    }
    // Without at least one hit, two shapes that turn every probe away would pass as equal.
    EXPECT_GT(hits, 0);
  }
}

TEST_F(SHAPES, BoxHandlesAndMoves)
{
  GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
  std::vector<GFXHANDLE> h = handles_of(box);
  ASSERT_EQ(h.size(), 8u);
  // Handles 0 to 3 are the corners and 4 to 7 the side middles; number 7 sits halfway up the right
  // side, at 500 / 2 = 250.
  EXPECT_EQ(h[7].position, (IPOINT{1000, 250}));
  EXPECT_EQ(h[7].cursor, CURSOR_WE);
  EXPECT_EQ(h[0].cursor, CURSOR_NESW);
  EXPECT_EQ(h[4].cursor, CURSOR_NS);
  EXPECT_TRUE(box.move_handle(handle_at(0, IPOINT{100, 50})));
  // Moving corner 0 moves the origin with it, and the size gives way so that the far corner stays
  // at (1000, 500): 1000 - 100 = 900 and 500 - 50 = 450.
  EXPECT_EQ(box.placement.origin, (IPOINT{100, 50}));
  EXPECT_EQ(box.width, 900);
  EXPECT_EQ(box.height, 450);
  // The numbers end at 7, so 8 names no handle and the move is refused.
  EXPECT_FALSE(box.move_handle(handle_at(8, IPOINT{0, 0})));
}

// A turned or mirrored box dragged by one corner keeps the opposite corner where it was.
TEST_F(SHAPES, TurnedBoxKeepsTheOppositeCorner)
{
  const struct {
    int16_t rotation;
    uint16_t mirror;
  } turns[] = {{0, 0}, {900, 0}, {1800, 0}, {2700, 1}, {900, 2}, {0, 3}};
  for (const auto& t : turns) {
    // Packs both values into one number for the trace: rotation 2700 with mirror 1 shows as 27001.
    SCOPED_TRACE(t.rotation * 10 + t.mirror);
    GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
    // The reach is not renewed here, as only handle positions are read and no hit test follows.
    box.placement = PLACEMENT{{300, 400}, t.rotation, t.mirror};
    for (int corner = 0; corner < 4; ++corner) {
      // Each corner is dragged on a copy, so one drag does not alter the start of the next.
      GFXBOX moved = box;
      // Corners are numbered round the box, so the opposite one is two steps on: 0 pairs with 2
      // and 1 with 3.
      const int opposite = (corner + 2) % 4;
      const IPOINT kept = handles_of(moved)[size_t(opposite)].position;
      IPOINT target = handles_of(moved)[size_t(corner)].position;
      // The two offsets differ in size and sign, so swapped or mirrored axes cannot pass
      // unnoticed.
      target = IPOINT{target.x + 37, target.y - 21};
      moved.move_handle(handle_at(corner, target));
      std::vector<GFXHANDLE> after = handles_of(moved);
      EXPECT_EQ(after[size_t(opposite)].position, kept) << "corner " << corner;
      EXPECT_EQ(after[size_t(corner)].position, target) << "corner " << corner;
    }
  }
}

TEST_F(SHAPES, LimitSizeWorksOnTheBoxAndHolds)
{
  // The pen is far wider than the box, so limits applied to the drawn extent instead of the box
  // itself would give quite different numbers.
  GSTYLEDEF pen = wide_pen(81280);
  // Dragged by its left edge to 1500 wide; the right edge stays at 5000.
  GFXBOX box(IBOX(3500, 0, 5000, 3000), &pen);
  // Comparing with this earlier box tells which edge was dragged. The left one differs, so it is
  // the one to give way: the width of 1500 is raised to 2000 and the left edge goes to 5000 - 2000
  // = 3000.
  const IBOX before(1000, 0, 5000, 3000);
  IBOX out;
  box.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(3000, 0, 5000, 3000));
  // Repeating the call must change nothing, since the box already meets the limits after the first
  // one.
  for (int i = 0; i < 3; ++i) box.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(3000, 0, 5000, 3000));
  EXPECT_EQ(box.width, 2000);
  // Too wide by the right edge.
  GFXBOX wide(IBOX(1000, 0, 20000, 3000), nullptr);
  // Here the right edge differs from the earlier box, so the left one stays: 19000 is cut to 10000
  // and the right edge lands on 1000 + 10000 = 11000.
  wide.limit_size(out, before, 2000, 100, 10000, 10000);
  EXPECT_EQ(out, IBOX(1000, 0, 11000, 3000));
}

TEST_F(SHAPES, WhatShapesDraw)
{
  CALLDVC device;
  GFXBOX box(IBOX(0, 0, 1000, 500), nullptr);
  // A quarter turn keeps the sides parallel to the axes, so one box call will do; at 450 the sides
  // are slanted and are drawn as four lines.
  box.placement.rotation = 900;
  box.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), std::vector<std::string>{"box"});
  device.calls.clear();
  box.placement.rotation = 450;
  box.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), (std::vector<std::string>{"line", "line", "line", "line"}));

  device.calls.clear();
  GFXPOLYLINE poly;
  poly.count = 3;
  poly.points[1] = {10, 0}, poly.points[2] = {10, 10};
  poly.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_EQ(device.ops(), (std::vector<std::string>{"line", "line"}));
  // A single point has no segment to measure, so even a probe on it with a generous limit misses.
  poly.count = 1;
  int32_t limit = 1000;
  EXPECT_FALSE(poly.hit_test(IPOINT{0, 0}, limit));

  device.calls.clear();
  GFXLINE line(SEGMENT{{0, 0}, {5, 5}}, nullptr);
  line.draw(PLACEMENT_IDENTITY, device, DRAW_NOTHING);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(SHAPES, TextsDrawTheirSubstitutes)
{
  CALLDVC device;
  GFXTEXT title(PLACEMENT{{10, 20}, 0, 0}, nullptr, "@DTITLE");
  title.draw(PLACEMENT_IDENTITY, device, 0);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "@DTITLE");
  // The hook receives the stored text and returns what to draw; any other text comes back
  // unchanged. The lambda captures nothing.
  text_substitute = [](const char* t) { return std::strcmp(t, "@DTITLE") == 0 ? "Power supply" : t; };
  device.calls.clear();
  title.draw(PLACEMENT_IDENTITY, device, 0);
  // Reset before the assertions, because a failing ASSERT_EQ leaves the test at once and the hook
  // would stay set for later tests.
  text_substitute = nullptr;
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].text, "Power supply");

  device.calls.clear();
  // With this pen colour the text is skipped altogether, so the device receives no call.
  title.style.pen_colour = 0xFFFFFFFF;
  title.draw(PLACEMENT_IDENTITY, device, 0);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(SHAPES, TextBoundsAndDefaults)
{
  // Set before the text is built, because the constructor takes its face from these defaults when
  // no style is given.
  design_config().text.height = 1000;
  design_config().text.set_face(VECTOR_FONT);
  GFXTEXT t(PLACEMENT{{100, 100}, 900, 0}, nullptr, "AB");
  EXPECT_STREQ(t.face, VECTOR_FONT);
  EXPECT_EQ(t.justification, 0x1004);
  IBOX box;
  t.bounds(box);
  EXPECT_FALSE(box.is_empty());
  int32_t limit = 55;
  IPOINT inside = box.centre();
  EXPECT_TRUE(t.hit_test(inside, limit));
  // Any point inside the text box counts as touching it, so the limit drops from 55 straight to 0.
  EXPECT_EQ(limit, 0);
  // A null text is accepted and stored with size 0.
  GFXTEXT empty(PLACEMENT{}, nullptr, nullptr);
  EXPECT_EQ(empty.size, 0u);
}

// Paths of a square and a triangle, closed and normalised.
PATHDATA closed(std::initializer_list<IPOINT> points)
{
  PATHDATA p;
  for (IPOINT q : points) p.append_point(q);
  // Closing repeats the first point at the end, so three points make a path of four.
  p.close();
  p.normalise();
  return p;
}

TEST_F(SHAPES, PathHandleRequests)
{
  const IPOINT any{0, 0};
  GFXPATH triangle(closed({{0, 0}, {1000, 0}, {500, 800}}), nullptr);
  std::vector<GFXHANDLE> h = handles_of(triangle);
  // The path holds four points but offers three handles: the first and last points coincide and
  // share the last handle, number 3, at (0, 0). Numbering starts at 1.
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].number, 1);
  EXPECT_EQ(h[2].position, (IPOINT{0, 0}));

  // Without ALT the request only produces a hint. With ALT it is still refused here, as the
  // triangle is already at the minimum of three handles, and the path keeps its four points.
  EXPECT_EQ(triangle.edit_handle(h[0], any, 10, HANDLE_DELETE, 0), 0);
  EXPECT_EQ(messages().back(), "IUse ALT+right click to delete handle.");
  EXPECT_EQ(triangle.edit_handle(h[0], any, 10, HANDLE_DELETE, KEY_ALT), 0);
  EXPECT_EQ(messages().back(), "EPath must retain at least three handles!");
  EXPECT_EQ(triangle.path.count(), 4);

  GFXPATH square(closed({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}), nullptr);
  std::vector<GFXHANDLE> sh = handles_of(square);
  // The closed square holds five points, so one can go: four remain, and the path must still be
  // closed.
  EXPECT_EQ(square.edit_handle(sh[1], any, 10, HANDLE_DELETE, KEY_ALT), 1);
  EXPECT_EQ(square.path.count(), 4);
  EXPECT_TRUE(square.path.is_closed());

  // Ctrl and a left click on a straight side: two curves through the point.
  GFXPATH curved(closed({{0, 0}, {900, 0}, {900, 900}, {0, 900}}), nullptr);
  // The click is 3 away from the side, within the tolerance of 10.
  EXPECT_EQ(curved.edit_handle(GFXHANDLE{}, IPOINT{450, 3}, 10, HANDLE_INSERT_HELD, KEY_CTRL), 1);
  EXPECT_TRUE(curved.path.state & PATH_HAS_CURVE);
  std::vector<GFXHANDLE> ch = handles_of(curved);
  // The three untouched sides give one handle each and the two new curves three each, two controls
  // and an end: 3 + 2 * 3 = 9. So indexes 0 and 1 are controls and 2 is the end of the first
  // curve.
  ASSERT_EQ(ch.size(), 9u);
  EXPECT_EQ(ch[0].colour, design_config().control_handle_colour);
  EXPECT_EQ(ch[2].colour, design_config().handle_colour);
  EXPECT_EQ(curved.edit_handle(ch[0], any, 10, HANDLE_DELETE, KEY_ALT), 0);
  EXPECT_EQ(messages().back(), "ECannot delete Bezier control handle!");

  // A left click on a curve without Ctrl: two straight pieces.
  GFXHANDLE on_curve{};
  // Lies between the corner at 0 and the point inserted near 450, so it falls on the first of the
  // two curves.
  IPOINT probe{225, 0};
  int32_t limit = 100;
  EXPECT_TRUE(curved.hit_test(probe, limit));
  EXPECT_EQ(curved.edit_handle(on_curve, probe, 50, HANDLE_INSERT_HELD, 0), 1);
  // This point is nowhere near the outline, so nothing is inserted and the result is 0.
  EXPECT_EQ(curved.edit_handle(on_curve, IPOINT{5000, 5000}, 50, HANDLE_INSERT_HELD, 0), 0);

  // The last handle moves the first point too.
  GFXPATH moved(closed({{0, 0}, {1000, 0}, {500, 800}}), nullptr);
  // Handle 3 stands for both the last and the first point; moving only one of them would open the
  // path.
  EXPECT_EQ(moved.move_handle(handle_at(3, IPOINT{-10, -10})), 1);
  EXPECT_EQ(moved.path.point(0), (IPOINT{-10, -10}));
  EXPECT_TRUE(moved.path.is_closed());
}

TEST_F(SHAPES, PiecesJoinPaths)
{
  PATHDATA path;
  GFXBOX box(IBOX(0, 0, 10, 10), nullptr);
  EXPECT_EQ(box.add_to_path(path, PLACEMENT{{100, 0}, 0, 0}), 1);
  EXPECT_TRUE(path.is_closed());
  EXPECT_EQ(path.point(0), (IPOINT{100, 0}));
  // The path was closed by the first call, so a further piece is refused with 0.
  EXPECT_EQ(box.add_to_path(path, PLACEMENT_IDENTITY), 0);

  GFXPATH whole(closed({{0, 0}, {10, 0}, {5, 8}}), nullptr);
  PATHDATA target;
  EXPECT_EQ(whole.add_to_path(target, PLACEMENT{{1000, 0}, 0, 0}), 1);
  // The placement is applied to the points as they are added: 10 + 1000 = 1010.
  EXPECT_EQ(target.point(1), (IPOINT{1010, 0}));
  EXPECT_EQ(whole.add_to_path(target, PLACEMENT_IDENTITY), 0);

  GFXPATH scaled(closed({{0, 0}, {10, 0}, {5, 8}}), nullptr);
  scaled.rescale(3, 1);
  EXPECT_EQ(scaled.path.point(1), (IPOINT{30, 0}));
  // The stored box has to be scaled with the points: 10 * 3 = 30 across and 8 * 3 = 24 up.
  EXPECT_EQ(scaled.path.box, IBOX(0, 0, 30, 24));
}

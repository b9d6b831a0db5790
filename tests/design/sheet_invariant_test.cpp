// Random operations on a small grid, where points coincide, with the sheet's
// invariants checked after every step. TALO_SHEET_STEPS sets the number of
// steps (10^5 for a long run), TALO_SHEET_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "tests/design/sheet_fixture.h"

namespace {

// Runs a long random sequence of edits on one sheet and checks the links between objects, holders
// and wires after each. step() picks its objects and points from the live lists, so an operation
// with nothing to work on simply does nothing. check() changes no object; it only keeps the set of
// exempted dots, which carries over from step to step. A failure stops the run and reports the
// seed and step needed to repeat it.
constexpr int32_t STEP = 100;  // grid pitch: 11 x 11 points
constexpr int32_t CELLS = 10;

// An unset or empty variable gives the fallback; text without a leading number reads as 0.
long env_number(const char* name, long fallback)
{
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

class RANDOM_SHEET {
 public:
  explicit RANDOM_SHEET(uint32_t seed) : rng_(seed) {}

  void step(int op, std::string& what);
  // The first broken invariant, or empty.
  std::string check();

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  IPOINT grid_point() { return {pick(CELLS + 1) * STEP, pick(CELLS + 1) * STEP}; }
  // With dots false, only the other placed objects are returned. The result is a snapshot and does
  // not follow later changes to the list.
  std::vector<PLACEDOBJ*> objects(bool dots)
  {
    std::vector<PLACEDOBJ*> out;
    for (SCHOBJ* o = s_.objects.first(); o; o = OBJLIST::next(o))
      if (dots || !dynamic_cast<DOTOBJ*>(o)) out.push_back(static_cast<PLACEDOBJ*>(o));
    return out;
  }
  // A random free connection point: object and index, or false.
  bool free_point(PLACEDOBJ*& object, IPOINT& point)
  {
    std::vector<PLACEDOBJ*> all = objects(true);
    for (int tries = 0; tries < 8 && !all.empty(); ++tries) {
      PLACEDOBJ* o = all[size_t(pick(int(all.size())))];
      int n = o->connection_count();
      // pick(0) would ask for a random number from an empty range.
      if (n == 0) continue;
      int i = pick(n);
      if (o->connection_slot(i).wire) continue;
      object = o;
      point = o->connection_point(i);
      return true;
    }
    return false;
  }
  // With routed set, only wires with at least two route points count, so the caller can rely on
  // one segment. Null when there is none.
  WIREOBJ* random_wire(bool routed)
  {
    std::vector<WIREOBJ*> w;
    for (WIREOBJ* x : s_.all_wires())
      if (!routed || x->route().size() >= 2) w.push_back(x);
    return w.empty() ? nullptr : w[size_t(pick(int(w.size())))];
  }
  bool attach_wire(PLACEDOBJ* a, IPOINT pa)
  {
    PLACEDOBJ* b;
    IPOINT pb;
    if (!free_point(b, pb)) return false;
    std::vector<IPOINT> route;
    // A bend is made only when both coordinates differ. With pa.x == pb.x the corner would
    // coincide with pa and leave three points in line, which check() rejects.
    if (pick(3) && pa.x != pb.x && pa.y != pb.y) route = {pa, {pb.x, pa.y}, pb};
    return s_.wire(a, pa, b, pb, route, pick(5) == 0 ? WIRE_BUS : WIRE_PLAIN) != nullptr;
  }
  void place_object()
  {
    std::vector<IPOINT> offsets;
    // One to three offsets, each -STEP, 0 or STEP both ways, so points of one object may coincide.
    for (int i = 0, n = 1 + pick(3); i < n; ++i) offsets.push_back({(pick(3) - 1) * STEP, (pick(3) - 1) * STEP});
    auto* o = new TESTOBJ(grid_point(), offsets, STEP / 4);
    // A refused object was never taken by the list and still belongs to this function.
    if (!o->place()) delete o;
  }
  void place_dot_on_wire()
  {
    WIREOBJ* w = random_wire(true);
    if (!w) return;
    const WIREROUTE& r = w->route();
    size_t i = size_t(pick(int(r.size()) - 1));
    IPOINT a = r[i], b = r[i + 1];
    // The midpoint can fall between grid points: a segment from 0 to 300 gives 150. Half the time
    // the segment's end is used instead, which is a bend or the wire's own end.
    IPOINT p{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
    if (pick(2)) p = b;
    place_dot(p);
  }
  // A dot that split one wire carries a third wire, or goes again.
  void place_dot(const IPOINT& p)
  {
    DOTOBJ* d = s_.dot(p);
    if (!d) return;
    if (d->wire_count() == 0) attach_wire(d, p);
    // Two wires of one kind must not stay on a dot that could join them, so the dot gets a third
    // wire or is removed.
    if (d->wire_count() == 2 && !attach_wire(d, p)) d->remove(pick(2));
  }
  void move_some()
  {
    std::vector<PLACEDOBJ*> all = objects(true);
    if (all.empty()) return;
    IPOINT v{(pick(5) - 2) * STEP, (pick(5) - 2) * STEP};
    if (pick(2)) {
      all[size_t(pick(int(all.size())))]->move(v.x, v.y, 0, 0);
      s_.wires.reroute_wires(nullptr, nullptr);
      return;
    }
    // A block: everything inside a random box moves together.
    IPOINT c = grid_point();
    IBOX box = IBOX::raw(c.x - 2 * STEP, c.y - 2 * STEP, c.x + 2 * STEP, c.y + 2 * STEP);
    // Only objects lying wholly inside the box move, so wires may run from the block to objects
    // left behind.
    for (PLACEDOBJ* o : all)
      if (box.contains_box(o->current_extent())) o->move(v.x, v.y, 0, 0);
    // Rerouting is given the box at its new place together with the shift that took it there.
    IBOX moved = IBOX::raw(box.x1 + v.x, box.y1 + v.y, box.x2 + v.x, box.y2 + v.y);
    s_.wires.reroute_wires(&moved, &v);
  }
  void clone_some()
  {
    for (PLACEDOBJ* o : objects(false))
      if (pick(3) == 0) o->SCHOBJ::tag();
    // The shift may be zero, which puts the copies exactly on their originals.
    s_.objects.clone_tagged((pick(3) - 1) * STEP, (pick(3) - 1) * STEP);
    // Tags left behind would add these objects to the next cloning.
    s_.objects.untag_all();
    s_.wires.untag_all();
  }

  SHEET s_;
  std::mt19937 rng_;
  // Dots seen with two wires that could not join. They stay exempt until their wire count changes
  // or they leave the sheet.
  std::set<DOTOBJ*> loops_;
};

void RANDOM_SHEET::step(int op, std::string& what)
{
  int live = s_.objects.count();
  // Above 60 objects, placing and cloning turn into a removal. Operation 5 may still add a dot, so
  // this is a brake and not a strict limit.
  if (live > 60 && (op < 3 || op == 9)) op = 7;  // keep the sheet small
  switch (op) {
    case 0:
    case 1:
      what = "place object";
      place_object();
      break;
    case 2:
      what = "place dot";
      place_dot(grid_point());
      break;
    case 3:
    case 4: {
      what = "attach wire";
      PLACEDOBJ* a;
      IPOINT pa;
      if (free_point(a, pa)) attach_wire(a, pa);
      break;
    }
    case 5:
      what = "dot on a wire (split)";
      place_dot_on_wire();
      break;
    case 6:
      what = "remove wire";
      if (WIREOBJ* w = random_wire(false)) w->remove(pick(2));
      break;
    case 7: {
      what = "remove object";
      std::vector<PLACEDOBJ*> all = objects(true);
      if (!all.empty()) all[size_t(pick(int(all.size())))]->remove(pick(2));
      break;
    }
    case 8: {
      what = "remove a dot";
      for (PLACEDOBJ* o : objects(true))
        if (auto* d = dynamic_cast<DOTOBJ*>(o); d && pick(3) == 0) {
          d->remove(pick(2));
          // Stops after one removal, because the list being walked was taken before it.
          break;
        }
      break;
    }
    case 9:
      what = "clone tagged";
      clone_some();
      break;
    case 10:
      what = "move";
      move_some();
      break;
    case 11:
      what = "new undo level";
      // Both lists start the new level together, so that objects and their wires stay in step.
      s_.objects.new_undo_level();
      s_.wires.new_undo_level();
      break;
    default: {
      what = "update extents";
      IBOX a, b;
      s_.objects.update_extents(a, b);
      s_.wires.update_extents(a, b);
      break;
    }
  }
}

std::string RANDOM_SHEET::check()
{
  std::vector<SCHOBJ*> listed = s_.live(s_.objects);
  std::set<SCHOBJ*> live_objects(listed.begin(), listed.end());
  std::set<WIREOBJ*> live_wires;
  // Compares addresses only, so a dot that is gone is not touched. Dropping it also keeps a dot
  // made later at the same address from inheriting the exemption.
  std::erase_if(loops_, [&](DOTOBJ* d) { return !live_objects.count(d); });
  for (WIREOBJ* w : s_.all_wires()) live_wires.insert(w);
  // True when the holder is one of the object's own slots and that slot's connection point lies
  // exactly at the given point.
  auto holder_of = [](PLACEDOBJ* o, const CONNHOLDER* h, const IPOINT& at) {
    for (int i = 0, n = o->connection_count(); i < n; ++i)
      if (&o->connection_slot(i) == h) return o->connection_point(i) == at;
    return false;
  };
  for (WIREOBJ* w : live_wires) {
    if (w->has(OBJ_MARK)) return "a wire is marked";
    for (const WIREEND* e : {&w->start(), &w->end()}) {
      if (!e->holder || !e->object) return "a live wire has an empty end";
      // Tested before the object is used, since a pointer to a dead object must not be followed.
      // The holder in turn is read only after it is found among the object's slots.
      if (!live_objects.count(e->object)) return "a wire ends at an object that is not live";
      if (!holder_of(e->object, e->holder, e->point)) return "a wire's holder is not its object's at its end";
      if (e->holder->wire != w) return "a wire's holder holds another wire";
    }
    const WIREROUTE& r = w->route();
    // An empty route is allowed and means the direct line.
    if (!r.empty()) {
      if (!(r.front() == w->start().point) || !(r.back() == w->end().point)) return "a route misses its ends";
      // Looks at each run of three points for a shared x or y. This also catches a repeated point,
      // such as 0,0 then 0,0 then 0,500.
      for (size_t i = 2; i < r.size(); ++i)
        if ((r[i - 2].x == r[i - 1].x && r[i - 1].x == r[i].x) || (r[i - 2].y == r[i - 1].y && r[i - 1].y == r[i].y))
          return "three collinear route points: " + testing::PrintToString(r) + " from " +
                 testing::PrintToString(w->start().point) + " to " + testing::PrintToString(w->end().point);
    }
  }
  for (SCHOBJ* o : live_objects) {
    auto* p = static_cast<PLACEDOBJ*>(o);
    // The same link seen from the other side: each wire in a slot must be live and name that slot
    // at one of its ends. Together with the wire checks, this makes holders and ends match one to
    // one.
    for (int i = 0, n = p->connection_count(); i < n; ++i) {
      WIREOBJ* w = p->connection_slot(i).wire;
      if (!w) continue;
      if (!live_wires.count(w)) return "a holder holds a wire that is not live";
      if (w->start().holder != &p->connection_slot(i) && w->end().holder != &p->connection_slot(i))
        return "a holder's wire does not name it";
    }
    if (auto* d = dynamic_cast<DOTOBJ*>(o)) {
      if (d->wire_count() != 2) {
        // A changed count ends the exemption, so if the dot comes back to two wires they are
        // judged afresh.
        loops_.erase(d);
        continue;
      }
      WIREOBJ* pair[2];
      int k = 0;
      for (int i = 0; i < 4; ++i)
        if (d->connection_slot(i).wire) pair[k++] = d->connection_slot(i).wire;
      // Gives the end away from the dot. If both ends lie at the dot's point, the result is that
      // point, which the test below recognises.
      auto far = [&](WIREOBJ* w) { return w->start().point == d->point() ? w->end().point : w->start().point; };
      // A bus and a plain wire do not merge, so such a pair may stay.
      if (pair[0]->kind() != pair[1]->kind()) continue;
      // Two wires out to one point (a loop), or one drawn together to the
      // dot's own point by a move, cannot join; moving the far objects later
      // does not merge them either: the known exception.
      if (far(pair[0]) == far(pair[1]) || far(pair[0]) == d->point() || far(pair[1]) == d->point()) {
        loops_.insert(d);
        continue;
      }
      if (!loops_.count(d)) return "a dot with two joinable wires";
    }
  }
  return {};
}

TEST(SheetInvariants, RandomOperationsKeepTheSheetSound)
{
  uint32_t seed = uint32_t(env_number("TALO_SHEET_SEED", 19));
  long steps = env_number("TALO_SHEET_STEPS", 20000);
  RANDOM_SHEET sheet(seed);
  // A separate generator keeps the sequence of operations the same for a seed, however many
  // numbers the sheet draws within a step.
  std::mt19937 ops(seed ^ 0x5EEDu);
  for (long i = 0; i < steps; ++i) {
    std::string what;
    // The range includes 12, which reaches the default case that updates the extents.
    sheet.step(std::uniform_int_distribution<int>(0, 12)(ops), what);
    std::string broken = sheet.check();
    ASSERT_TRUE(broken.empty()) << broken << " after step " << i << " (" << what << "), seed " << seed;
  }
}

}  // namespace

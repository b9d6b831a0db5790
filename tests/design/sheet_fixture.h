#pragma once
// A sheet of its own for each test, and a placed object with any number of
// connection points that stands in for components.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/objlist.h"
#include "design/placedobj.h"
#include "design/wireobj.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxdvc.h"
#include "graphics/gstyle.h"
#include "tests/support/geometry_print.h"

// Connection points at offsets from the origin (turned with the placement),
// over a body box of the given half size around the origin.
class TESTOBJ : public PLACEDOBJ {
 public:
  TESTOBJ(const IPOINT& origin, std::vector<IPOINT> offsets, int32_t half = 0)
      : PLACEDOBJ(5, PLACEMENT{origin, 0, 0}), offsets_(std::move(offsets)), holders_(offsets_.size()), half_(half)
  {
  }

  int connection_count() override { return int(offsets_.size()); }
  CONNHOLDER& connection_slot(int i) override { return holders_[size_t(i)]; }
  IPOINT connection_point(int i) override
  {
    IPOINT p = offsets_[size_t(i)];
    p.transform_by(placement_);
    return p;
  }
  IBOX get_extent(int) override
  {
    IBOX box = body();
    for (int i = 0; i < connection_count(); ++i) box.extend(connection_point(i));
    return box;
  }
  int hit_test(int32_t x, int32_t y, int32_t& closeness) override
  {
    for (int i = 0; i < connection_count(); ++i)
      if (connection_point(i) == IPOINT{x, y}) {
        closeness = 0;
        return holders_[size_t(i)].wire ? HIT_USED_CONNECTION : HIT_FREE_CONNECTION;
      }
    return PLACEDOBJ::hit_test(x, y, closeness);
  }
  void draw(GFXDVC& device, int mode) override
  {
    IBOX b = cached_extent();
    GSTYLE style;
    style.init(0x000080, 0);
    device.draw_box(b.x1, b.y1, b.x2, b.y2, style, mode);
    draws.push_back(mode);
  }
  PLACEDOBJ* duplicate() const override { return new TESTOBJ(*this); }

  IBOX body() const
  {
    const IPOINT& o = placement_.origin;
    return IBOX::raw(o.x - half_, o.y - half_, o.x + half_, o.y + half_);
  }
  const CONNHOLDER& holder(int i) const { return holders_[size_t(i)]; }

  std::vector<int> draws;

 private:
  std::vector<IPOINT> offsets_;
  std::vector<CONNHOLDER> holders_;
  int32_t half_;
};

// Two lists made current for the test's lifetime.
struct SHEET {
  SHEET() { load_builtin_styles(); }
  OBJLIST objects;
  OBJLIST wires;
  CURRENT_SHEET current{objects, wires};

  // A test object placed on the sheet (appended even when its points overlap).
  TESTOBJ* object(const IPOINT& origin, std::vector<IPOINT> offsets, int32_t half = 0)
  {
    auto* o = new TESTOBJ(origin, std::move(offsets), half);
    objects.insert(o, 1);
    return o;
  }
  DOTOBJ* dot(const IPOINT& p)
  {
    auto* d = new DOTOBJ(p);
    if (!d->place()) {
      delete d;
      return nullptr;
    }
    return d;
  }
  // A wire attached (virtually: dots may merge) or null when refused.
  WIREOBJ* wire(PLACEDOBJ* a, const IPOINT& pa, PLACEDOBJ* b, const IPOINT& pb, std::vector<IPOINT> route = {},
                int32_t kind = WIRE_PLAIN, int virtual_connect = 1)
  {
    auto* w = new WIREOBJ(a, pa.x, pa.y, b, pb.x, pb.y, kind);
    if (!route.empty()) w->set_route(route);
    if (!w->attach(virtual_connect)) {
      delete w;
      return nullptr;
    }
    return w;
  }
  std::vector<SCHOBJ*> live(const OBJLIST& list) const
  {
    std::vector<SCHOBJ*> out;
    for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o)) out.push_back(o);
    return out;
  }
  std::vector<WIREOBJ*> all_wires() const
  {
    std::vector<WIREOBJ*> out;
    for (SCHOBJ* o = wires.first(); o; o = OBJLIST::next(o)) out.push_back(static_cast<WIREOBJ*>(o));
    return out;
  }
  // Clears OBJ_CHANGED everywhere, as a redraw does.
  void settle()
  {
    IBOX a, b;
    objects.update_extents(a, b);
    wires.update_extents(a, b);
    for (OBJLIST* list : {&objects, &wires})
      for (SCHOBJ* o = list->first(); o; o = OBJLIST::next(o)) o->clear_flags(OBJ_CHANGED | OBJ_OLD_AREA);
  }
};

inline std::vector<IPOINT> pts(std::initializer_list<IPOINT> p) { return std::vector<IPOINT>(p); }

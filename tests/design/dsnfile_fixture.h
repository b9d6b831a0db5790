#pragma once
// Sheets of every object class with wires between them, for the design
// file's tests: a two-pin device "RES" and a one-pin "PAD" in the device
// cache, terminal and pin symbols in the memory symbol cache, and alerts
// caught in a list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "design/compobj.h"
#include "design/converter.h"
#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/dsnsvc.h"
#include "design/dsnfile.h"
#include "design/objrec.h"
#include "design/graphicobj.h"
#include "design/libcache.h"
#include "design/pinobj.h"
#include "design/scktobj.h"
#include "design/scriptobj.h"
#include "design/termobj.h"
#include "design/wireobj.h"
#include "foundation/memstream.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "platform/base/lebytes.h"
#include "tests/design/sheet_fixture.h"
#include "tests/design/symbol_fixture.h"
#include "tests/support/stream_bytes.h"

namespace dsnfix {

constexpr int32_t U = 2540;

inline std::vector<std::string>& alerts()
{
  static std::vector<std::string> list;
  return list;
}

struct PINAT {
  const char* name;
  int x, y;
};

inline SYMBOLDEF* pin_symbol() { return test_node_symbol("$PINT", SEGMENT{}, IPOINT{0, 0}, false); }
inline SYMBOLDEF* terminal_symbol(const char* name)
{
  return test_node_symbol(name, SEGMENT{IPOINT{0, -10 * U}, IPOINT{20 * U, 10 * U}}, IPOINT{0, 0}, false);
}

// Owned by the device cache; an existing device of that name is replaced.
inline DEVICEDEF* make_device(const char* name, std::vector<PINAT> pins)
{
  PTRARRAY body;
  body.insert(new GFXLINE(SEGMENT{IPOINT{-50 * U, -20 * U}, IPOINT{50 * U, 20 * U}}, nullptr));
  std::vector<std::unique_ptr<PINDESC>> list;
  for (const PINAT& p : pins) {
    auto pin = std::make_unique<PINDESC>();
    pin->placement = PLACEMENT{IPOINT{p.x * U, p.y * U}, 0, 0};
    pin->set_symbol(pin_symbol());
    std::strcpy(pin->name, p.name);
    list.push_back(std::move(pin));
  }
  auto* d = new DEVICEDEF(name, PLACEMENT_IDENTITY, body, std::move(list), PROPTEXT("PREFIX=R\n"));
  device_cache().insert(d);
  return d;
}

// A sheet of its own, with the caches set up and emptied again. Objects go
// to the current sheet (this one unless a design made another current).
struct DSNSHEET : SHEET {
  DSNSHEET()
  {
    alerts().clear();
    saved_hook = gfx_message_hook;
    gfx_message_hook = [](char kind, const char* text) { alerts().push_back(std::string(1, kind) + ":" + text); };
    device_cache().clear();
    terminal_symbol("$TERDEFAULT");
    terminal_symbol("TERM");
    res = make_device("RES", {{"1", -100, 0}, {"2", 100, 0}});
    pad = make_device("PAD", {{"P", 0, 0}});
  }
  ~DSNSHEET()
  {
    wires.clear();
    objects.clear();
    gfx_message_hook = saved_hook;
    device_cache().clear();
    memory_symbol_cache().clear();
  }

  COMPOBJ* component(DEVICEDEF* device, const IPOINT& at, const char* ref)
  {
    auto* c = new COMPOBJ(PLACEMENT{at, 0, 0}, device);
    c->reference.set_text(ref);
    design_state.objects->insert(c, 1);
    return c;
  }
  DOTOBJ* add_dot(const IPOINT& at)
  {
    auto* d = new DOTOBJ(at);
    design_state.objects->insert(d, 1);
    return d;
  }
  TERMOBJ* terminal(const IPOINT& at, int16_t kind, const char* text)
  {
    auto* t = new TERMOBJ(PLACEMENT{at, 0, 0}, terminal_symbol("TERM"), kind);
    t->label.set_text(text);
    design_state.objects->insert(t, 1);
    return t;
  }
  SCKTOBJ* subcircuit(const IBOX& box, const char* circuit)
  {
    auto* s = new SCKTOBJ(box);
    s->circuit_label.set_text(circuit);
    design_state.objects->insert(s, 1);
    return s;
  }
  // A port on the sub-circuit's left edge, linked as place() would.
  TERMOBJ* port(SCKTOBJ* s, int32_t y)
  {
    TERMOBJ* t = terminal(IPOINT{s->box().x1, y}, TERM_MODULE_PORT, "IN");
    t->subcircuit = s;
    s->add_port(t);
    return t;
  }
  WIREOBJ* link(PLACEDOBJ* a, const IPOINT& pa, PLACEDOBJ* b, const IPOINT& pb, std::vector<IPOINT> route = {},
                int32_t kind = WIRE_PLAIN)
  {
    WIREOBJ* w = wire(a, pa, b, pb, std::move(route), kind, 0);
    EXPECT_NE(w, nullptr);
    return w;
  }

  // Every class of record, wired: R1 - routed - dot - T1, dot - R2, R2 - port of X1.
  void populate()
  {
    COMPOBJ* r1 = component(res, {0, 0}, "R1");
    r1->properties.set_text("TOL=5%\nPOWER=0.25W and a text longer than a label");
    DOTOBJ* d = add_dot({300 * U, 200 * U});
    TERMOBJ* t = terminal({600 * U, 200 * U}, TERM_INPUT, "CLK");
    COMPOBJ* r2 = component(res, {300 * U, 500 * U}, "R2");
    SCKTOBJ* x = subcircuit(IBOX(800 * U, 300 * U, 1200 * U, 700 * U), "AMP");
    x->id_label.set_text("X1");
    x->child_id = 1;  // the child instance a test may give it
    TERMOBJ* p = port(x, 500 * U);
    design_state.objects->insert(new SCRIPTOBJ(IPOINT{0, 900 * U}, "*DEFINE\nGAIN=10\n"), 1);
    design_state.objects->insert(new PINOBJ(PLACEMENT{IPOINT{-600 * U, 0}, 900, 0}, pin_symbol()), 1);
    design_state.objects->insert(new GRAPHICOBJ(new GFXBOX(IBOX(-400 * U, 600 * U, -200 * U, 800 * U), nullptr)), 1);
    link(r1, {100 * U, 0}, d, {300 * U, 200 * U}, {{100 * U, 0}, {300 * U, 0}, {300 * U, 200 * U}});
    WIREOBJ* named = link(d, {300 * U, 200 * U}, t, {600 * U, 200 * U});
    named->set_label("NET1", PLACEMENT{IPOINT{450 * U, 210 * U}, 0, 0});
    link(d, {300 * U, 200 * U}, r2, {200 * U, 500 * U}, {{300 * U, 200 * U}, {200 * U, 200 * U}, {200 * U, 500 * U}});
    link(r2, {400 * U, 500 * U}, p, {800 * U, 500 * U}, {}, WIRE_BUS);
    // As after the first redraw: a script block's placement follows its text.
    IBOX a, b;
    design_state.objects->update_extents(a, b);
    design_state.wires->update_extents(a, b);
  }

  GFX_MESSAGE_HOOK saved_hook = nullptr;
  DEVICEDEF* res = nullptr;
  DEVICEDEF* pad = nullptr;
};

// The section of a sheet's objects.
inline std::vector<uint8_t> section_of(OBJLIST& objects, int tagged_only = 0)
{
  MEMSTREAM s;
  write_objects(objects, s, tagged_only);
  return bytes_of(s);
}

inline uint32_t fixed_clock() { return 1700000000u; }

// A design of one root in a folder of its own (also the module folder),
// written with a fixed clock; messages go to sink.
struct TEMPDESIGN {
  TEMPDESIGN(const char* kind, DSN_MESSAGE_SINK sink)
      : saved_clock(DESIGNDOC::clock),
        saved_sink(dsn_message_sink),
        folder(std::filesystem::temp_directory_path() /
               (std::string(kind) + "_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        folder_text(folder.string())
  {
    DESIGNDOC::clock = fixed_clock;
    dsn_message_sink = sink;
    std::filesystem::create_directories(folder);
    design_module_path = folder_text.c_str();
    doc.reset((folder / "TEST.DSN").string().c_str());
    doc.add_root_sheet();
  }
  ~TEMPDESIGN()
  {
    doc.clear();
    design_module_path = "";
    std::filesystem::remove_all(folder);
    DESIGNDOC::clock = saved_clock;
    dsn_message_sink = saved_sink;
  }

  uint32_t (*saved_clock)();
  DSN_MESSAGE_SINK saved_sink;
  std::filesystem::path folder;
  std::string folder_text;
  DESIGNDOC doc;
};

// A converter of the tests: copies the design with format version 401.
inline int conversions = 0;
inline int16_t convert_to_current(const char*, STREAM& in, STREAM& out)
{
  ++conversions;
  std::vector<uint8_t> all;
  for (int c; (c = in.getc()) >= 0;) all.push_back(uint8_t(c));
  put_le16(&all[21 + 148], 401);
  out.write(all.data(), int32_t(all.size()));
  return 1;
}
inline const char* no_converter_message() { return ""; }

template <class T>
int count_of(const OBJLIST& list)
{
  int n = 0;
  for (SCHOBJ* o = list.first(); o; o = OBJLIST::next(o)) n += dynamic_cast<T*>(o) != nullptr;
  return n;
}

}  // namespace dsnfix

// mklib: builds a library file from its checked-in text, with the program's
// own classes, under a fixed clock, so that a build always gives the same
// bytes.
//
//   mklib OUTPUT.LIB SOURCE.txt [SYMBOLS.LIB ...]
//
// The source holds one object per block, coordinates in thou:
//   SYMBOL name STYLE            graphic object lines (the objects' text form)
//   END
//   DEVICE name                  body object lines, and
//     PIN type x y rotation mirror name number symbol [hidden]
//     PROP property text line
//   END
//   PINOUT [name]                the pinout script, compiled; a message fails the build
//   END
// Lines starting with ';' and blank lines are passed over. Symbol libraries
// named after the source give the pin symbols of devices.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/libfile.h"
#include "design/libset.h"
#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

// 1 January 2000, 00:00 UTC: the stamp of every starter object.
constexpr std::uint32_t BUILD_TIME = 946684800;
constexpr std::int32_t THOU = 2540;
constexpr std::int32_t GRID = 254000;  // node points on the 0.1-inch grid
constexpr std::uint16_t STYLE_FLAGS = 0x7F80;

std::uint32_t build_clock() { return BUILD_TIME; }

struct BUILD {
  const char* source;
  int line = 0;
  int errors = 0;
  std::vector<std::unique_ptr<LIBOBJ>> objects;

  void fail(const char* format, const std::string& text)
  {
    std::fprintf(stderr, "%s:%d: ", source, line);
    std::fprintf(stderr, format, text.c_str());
    std::fputc('\n', stderr);
    ++errors;
  }
};

std::vector<std::string> words_of(const std::string& line)
{
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// One graphic object from its text line, bound to the parent style.
GFXOBJ* object_of(BUILD& b, const std::string& text, GSTYLEDEF* style)
{
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return nullptr;
  GFXOBJ* object = GFXOBJ::create_from_text(f);
  std::fclose(f);
  if (!object) {
    b.fail("not a graphic object: %s", text);
    return nullptr;
  }
  // Bound to the parent now for the checks here, stored following it in
  // everything and to be bound again by name when read.
  object->style.flags = STYLE_FLAGS;
  object->style.inherit(style);
  object->style.flags = STYLE_FLAGS;
  return object;
}

const char* const PIN_TYPES[] = {"PASSIVE", "INPUT",    "OUTPUT", "BIDIR", "TRISTATE",
                                 "PULLUP",  "PULLDOWN", "POWER",  nullptr};

std::unique_ptr<PINDESC> pin_of(BUILD& b, const std::vector<std::string>& w)
{
  if (w.size() < 9 || w.size() > 10 || (w.size() == 10 && strcasecmp(w[9].c_str(), "hidden") != 0)) {
    b.fail("%s", "PIN type x y rotation mirror name number symbol [hidden]");
    return nullptr;
  }
  auto pin = std::make_unique<PINDESC>();
  int type = -1;
  for (int i = 0; PIN_TYPES[i]; ++i)
    if (strcasecmp(w[1].c_str(), PIN_TYPES[i]) == 0) type = i;
  if (type < 0) b.fail("unknown pin type %s", w[1]);
  pin->flags |= static_cast<std::uint32_t>(type < 0 ? 0 : type);
  if (w.size() == 10) pin->flags &= ~PIN_DRAWN;
  pin->placement.origin = IPOINT{std::atoi(w[2].c_str()) * THOU, std::atoi(w[3].c_str()) * THOU};
  pin->placement.rotation = static_cast<std::int16_t>(std::atoi(w[4].c_str()));
  pin->placement.mirror = static_cast<std::uint16_t>(std::atoi(w[5].c_str()));
  if (w[6].size() > 15) b.fail("pin name %s is longer than 15 characters", w[6]);
  if (w[7].size() > 5) b.fail("pin number %s is longer than 5 characters", w[7]);
  std::strncpy(pin->name, w[6].c_str(), 15);
  std::strncpy(pin->number, w[7].c_str(), 5);
  auto* symbol = dynamic_cast<SYMBOLDEF*>(symbol_cache().find(w[8].c_str()));
  if (!symbol) b.fail("no pin symbol %s", w[8]);
  pin->set_symbol(symbol);
  IPOINT node = pin->node_point(PLACEMENT_IDENTITY);
  if (node.x % GRID || node.y % GRID) b.fail("pin %s: node point off the 0.1-inch grid", w[6]);
  return pin;
}

void read_source(BUILD& b, FILE* in)
{
  char buffer[4096];
  std::string kind, name, style;
  std::unique_ptr<SYMBOLDEF> symbol;
  std::unique_ptr<DEVICEDEF> device;
  std::string script, properties;
  bool open = false;
  while (std::fgets(buffer, sizeof buffer, in)) {
    ++b.line;
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::string> w = words_of(line);
    if (!open) {
      if (w.empty() || w[0][0] == ';') continue;
      kind = w[0];
      name = w.size() > 1 ? w[1] : "";
      if (name.empty() || name.size() > 19) b.fail("a name of 1 to 19 characters: %s", line);
      if (kind == "SYMBOL") {
        GSTYLEDEF* parent = global_gstyles().find(w.size() > 2 ? w[2].c_str() : "COMPONENT");
        if (!parent) b.fail("no built-in style %s", w.size() > 2 ? w[2] : "");
        style = w.size() > 2 ? w[2] : "COMPONENT";
        symbol = std::make_unique<SYMBOLDEF>(name.c_str());
      } else if (kind == "DEVICE") {
        device = std::make_unique<DEVICEDEF>(name.c_str());
        device->symbol = std::make_unique<SYMBOLDEF>(name.c_str());
        style = "COMPONENT";
        properties.clear();
      } else if (kind == "PINOUT") {
        script.clear();
      } else {
        b.fail("SYMBOL, DEVICE or PINOUT expected: %s", line);
        continue;
      }
      open = true;
      continue;
    }
    if (w.size() == 1 && w[0] == "END") {
      open = false;
      if (kind == "SYMBOL") {
        // Later symbols and devices refer to it by name.
        symbol->time_stamp = BUILD_TIME;
        symbol_cache().insert(symbol.get());
        b.objects.emplace_back(symbol.release());
      } else if (kind == "DEVICE") {
        device->properties.set(properties.c_str());
        b.objects.emplace_back(device.release());
      } else {
        auto pinout = std::make_unique<PINOUTDEF>(name.c_str());
        std::ostringstream messages;
        pinout->compile(script.c_str(), &messages);
        if (!messages.str().empty()) b.fail("pinout messages:\n%s", messages.str());
        b.objects.emplace_back(pinout.release());
      }
      continue;
    }
    if (kind == "PINOUT") {
      script += line + "\n";
    } else if (kind == "DEVICE" && !w.empty() && w[0] == "PIN") {
      if (auto pin = pin_of(b, w)) device->pins.push_back(std::move(pin));
    } else if (kind == "DEVICE" && !w.empty() && w[0] == "PROP") {
      properties += line.substr(line.find("PROP") + 5) + "\n";
    } else if (!w.empty() && w[0][0] != ';') {
      GSTYLEDEF* parent = global_gstyles().find(style.c_str());
      GFXOBJ* object = object_of(b, line, parent);
      if (object) (kind == "SYMBOL" ? symbol : device->symbol)->add(object);
    }
  }
  if (open) b.fail("%s", "the last block has no END");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: mklib OUTPUT.LIB SOURCE.txt [SYMBOLS.LIB ...]\n");
    return 2;
  }
  load_builtin_styles();
  LIBFILE::set_clock(build_clock);
  file_unit_factor = THOU;
  rotation_precision = 0;  // rotations in the text are tenths of a degree already
  // Messages of the object readers fail the build.
  static int messages = 0;
  gfx_message_hook = [](char, const char* text) {
    std::fprintf(stderr, "mklib: %s\n", text);
    ++messages;
  };
  int code = ERRTRAP::protect([&] {
    for (int i = 3; i < argc; ++i)
      if (!symbol_library_set().add_library(argv[i])) ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, argv[i]);
    if (argc > 3) install_library_caches();
    BUILD b;
    b.source = argv[2];
    FILE* in = std::fopen(argv[2], "r");
    if (!in) ERRTRAP::throw_error(ERR_LIB_OPEN, "Cannot read %s", argv[2]);
    read_source(b, in);
    std::fclose(in);
    if (b.errors || messages) ERRTRAP::throw_error(1, "%s: %d errors", argv[2], b.errors + messages);
    bool devices = false;
    for (auto& o : b.objects) devices = devices || !dynamic_cast<SYMBOLDEF*>(o.get());
    LIBFILE::create(argv[1], devices ? SIG_DEVICE_LIBRARY : SIG_SYMBOL_LIBRARY, 8,
                    static_cast<std::int32_t>(b.objects.size()) + 100);
    LIBFILE lib;
    lib.open(argv[1], nullptr, LIBOPEN_HELD);
    for (auto& o : b.objects) {
      BYTEBUF record(4096, 1);
      o->write(record);
      lib.write_object(o->name(), record.begin());
    }
    lib.close();
    // The symbols stay in the in-memory cache until the program ends.
    for (auto& o : b.objects)
      if (dynamic_cast<SYMBOLDEF*>(o.get())) (void)o.release();
  });
  if (code) {
    std::fprintf(stderr, "mklib: %s\n", ERRTRAP::message());
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}

// The starter libraries: built twice they are identical, the caches load
// every object without a message, every marker resolves, the Python reader
// written from the format tables reads them, and each device drawn at four
// rotations and both mirrors gives the image kept here as a hash.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/libset.h"
#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "tests/design/starter_libs.h"
#include "tests/graphics/gdi_fixture.h"

namespace {

// The hook's lambda captures nothing, so the texts it receives are kept at namespace scope. SetUp
// empties the list for each test.
std::vector<std::string> messages;

// FNV-1a in 64 bits: each byte is mixed in by XOR before the multiplication, and overflow wraps,
// as unsigned arithmetic does. The order of the bytes matters. Bytes before from are left out, and
// if nothing is left the result is the start value.
std::uint64_t fnv(const std::vector<std::uint8_t>& bytes, size_t from)
{
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = from; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Collects the messages of the graphics code while a test runs and leaves the global hook and the
// library caches as they were for the next test.
class STARTLIB_TEST : public GDI_TEST {
 protected:
  void SetUp() override
  {
    GDI_TEST::SetUp();
    load_builtin_styles();
    rotation_precision = 0;
    messages.clear();
    // The earlier hook must be saved before the new one is set, because TearDown puts it back.
    saved = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { messages.push_back(text); };
  }
  void TearDown() override
  {
    gfx_message_hook = saved;
    // This runs after each test, also those that never opened the libraries, so closing has to
    // work on sets that are not open. It comes before the base class takes down what it set up.
    close_starter_libraries();
    GDI_TEST::TearDown();
  }
  // The result is the raw status from std::system: 0 means the command ran and succeeded, and the
  // tests compare with 0 and nothing finer.
  int run(const std::string& command) { return std::system(command.c_str()); }

  GFX_MESSAGE_HOOK saved = nullptr;
};

TEST_F(STARTLIB_TEST, BuiltTwiceTheyAreIdentical)
{
  const std::string mklib = program_dir() + "/mklib";
  const std::string src = std::string(TALO_SOURCE_DIR) + "/tools/mklib/";
  for (int round = 0; round < 2; ++round) {
    std::string sym = path(("SYM" + std::to_string(round) + ".LIB").c_str());
    std::string dev = path(("DEV" + std::to_string(round) + ".LIB").c_str());
    ASSERT_EQ(run(mklib + " " + sym + " " + src + "startsym.txt"), 0);
    // The device library is built against the symbol library of the same round, so that one has to
    // be written first.
    ASSERT_EQ(run(mklib + " " + dev + " " + src + "startdev.txt " + sym), 0);
  }
  EXPECT_EQ(read_all(path("SYM0.LIB")), read_all(path("SYM1.LIB")));
  EXPECT_EQ(read_all(path("DEV0.LIB")), read_all(path("DEV1.LIB")));
  // The same bytes are also compared with the libraries of the build, which shows that those were
  // made from the current source texts.
  EXPECT_EQ(read_all(path("SYM0.LIB")), read_all(library_dir() + "/STARTSYM.LIB"));
  EXPECT_EQ(read_all(path("DEV0.LIB")), read_all(library_dir() + "/STARTDEV.LIB"));
}

TEST_F(STARTLIB_TEST, MklibRefusesABadPinout)
{
  std::string source = path("bad.txt");
  FILE* f = std::fopen(source.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("PINOUT [BAD]\n*PINOUT BAD\nPINS = x\nEND\n", f);
  std::fclose(f);
  std::string out = path("BAD.LIB");
  // The expected complaint goes to /dev/null to keep it out of the test's output. The exit status
  // alone tells of the refusal.
  EXPECT_NE(run(program_dir() + "/mklib " + out + " " + source + " 2>/dev/null"), 0);
  EXPECT_NE(access(out.c_str(), F_OK), 0) << "no library is left behind";
}

TEST_F(STARTLIB_TEST, CachesLoadEveryObjectAndEveryMarkerResolves)
{
  open_starter_libraries();
  // One library in each set makes order()[0] below valid and the only one to look at.
  ASSERT_EQ(device_library_set().order().size(), 1u);
  ASSERT_EQ(symbol_library_set().order().size(), 1u);
  // The directories are walked in the files themselves, so an object that the caches failed to
  // load shows up as a name not found.
  LIBFILE& symbols = symbol_library_set().order()[0]->file;
  LIBFILE& devices = device_library_set().order()[0]->file;
  for (std::int32_t i = 0; i < symbols.directory().count(); ++i)
    EXPECT_NE(symbol_library_cache().find(symbols.directory().at(i).name), nullptr) << symbols.directory().at(i).name;
  for (std::int32_t i = 0; i < devices.directory().count(); ++i)
    EXPECT_NE(device_cache().find(devices.directory().at(i).name), nullptr) << devices.directory().at(i).name;
  // The text after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.empty()) << messages.front();
  for (const char* m : {"$MKRORIGIN", "$MKRNODE", "$MKRBUSNODE", "$MKRPINNAME", "$MKRPINNUM", "$MKRLABEL"})
    EXPECT_NE(symbol_library_cache().find(m), nullptr) << m;
  // Members follow the built-in style of their kind in everything.
  auto parent_of = [](const char* name) {
    // rfind with position 0 can match only at the start, which makes it a prefix test: $MKRNODE
    // gives MARKER, and RES falls through to COMPONENT.
    std::string n = name;
    if (n.rfind("$MKR", 0) == 0) return "MARKER";
    if (n.rfind("$PIN", 0) == 0) return "PIN";
    if (n.rfind("$TER", 0) == 0) return "TERMINAL";
    if (n.rfind("$SCP", 0) == 0) return "PORT";
    return "COMPONENT";
  };
  for (std::int32_t i = 0; i < symbol_library_cache().count(); ++i) {
    auto* s = static_cast<SYMBOLDEF*>(symbol_library_cache().at(i));
    for (std::int32_t k = 0; k < s->count(); ++k) {
      // A reference to another symbol is passed over here. Its binding is checked in a later loop.
      if (SYMBOLDEF::is_reference(*s->member(k))) continue;
      ASSERT_NE(s->member(k)->style.parent, nullptr) << s->name();
      EXPECT_STREQ(s->member(k)->style.parent->name, parent_of(s->name())) << s->name();
    }
  }
  // As stored: the first member's style block follows all and binds by name.
  for (std::int32_t i = 0; i < symbols.directory().count(); ++i) {
    std::unique_ptr<BYTEBUF> r = symbols.read_record(&symbols.directory().at(i));
    ASSERT_NE(r, nullptr);
    // The style block of the first member starts 22 bytes into the record. This offset depends on
    // the stored layout and has to change with it.
    const std::uint8_t* block = r->begin() + 12 + 10;
    // A 16-bit value with the low byte first: 0x80 followed by 0x7F gives 0x7F80. The shift binds
    // tighter than the OR. The parent's name follows directly, ended by a NUL.
    EXPECT_EQ(block[22] | block[23] << 8, 0x7F80) << symbols.directory().at(i).name;
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 24), parent_of(symbols.directory().at(i).name));
  }
  for (const char* name : {"RES", "NAND2"}) {
    // Devices and pinouts share this cache, so the cast is a dynamic one: an entry of the other
    // kind gives null and stops the test.
    auto* d = dynamic_cast<DEVICEDEF*>(device_cache().find(name));
    ASSERT_NE(d, nullptr);
    for (std::int32_t k = 0; k < d->symbol->count(); ++k)
      EXPECT_STREQ(d->symbol->member(k)->style.parent->name, "COMPONENT") << name;
  }
  for (std::int32_t i = 0; i < symbol_library_cache().count(); ++i) {
    auto* s = static_cast<SYMBOLDEF*>(symbol_library_cache().at(i));
    for (std::int32_t k = 0; k < s->count(); ++k) {
      auto* ref = dynamic_cast<GFXSYMBOL*>(s->member(k));
      if (!ref) continue;
      ASSERT_NE(ref->definition, nullptr) << s->name();
      // The pointers are compared, not the contents: a reference must lead to the cached symbol
      // itself and not to a second copy.
      EXPECT_EQ(ref->definition, symbol_library_cache().find(ref->name())) << s->name() << " " << ref->name();
    }
  }
  for (const char* name : {"RES", "CAP", "OPAMP", "INV", "NAND2", "AND2", "OR2", "NOR2"}) {
    auto* d = dynamic_cast<DEVICEDEF*>(device_cache().find(name));
    ASSERT_NE(d, nullptr) << name;
    for (const auto& pin : d->pins) {
      EXPECT_NE(pin->symbol, nullptr) << name << " " << pin->name;
      EXPECT_LE(std::strlen(pin->name), 15u);
      EXPECT_LE(std::strlen(pin->number), 5u);
      IPOINT node = pin->node_point(PLACEMENT_IDENTITY);
      // Pins have to sit on the grid of a tenth of an inch. The remainder is 0 for negative
      // multiples too, so pins left of or above the origin need no special case.
      EXPECT_EQ(node.x % 254000, 0) << name << " " << pin->name;
      EXPECT_EQ(node.y % 254000, 0) << name << " " << pin->name;
      if (pin->type() == PIN_POWER) {
        EXPECT_EQ(pin->flags & PIN_DRAWN, 0u) << name << " " << pin->name;
      }
    }
  }
  auto* nand = dynamic_cast<PINOUTDEF*>(device_cache().find("[7400]"));
  ASSERT_NE(nand, nullptr);
  // The bracketed name is the pinout, apart from any device of that name. The output of the third
  // gate in a 7400 is pin 8.
  EXPECT_STREQ(nand->pin_number(":C", "Y"), "8");
  for (const char* p : {"[7404]", "[7408]", "[7432]", "[7402]"}) EXPECT_NE(device_cache().find(p), nullptr) << p;
  // The 7402 has its outputs placed differently from the 7400: the first gate's output is pin 1,
  // where the 7400 has pin 3.
  EXPECT_STREQ(dynamic_cast<PINOUTDEF*>(device_cache().find("[7402]"))->pin_number(":A", "Y"), "1");
}

TEST_F(STARTLIB_TEST, PythonReaderReadsBothLibraries)
{
  const std::string reader = std::string(TALO_SOURCE_DIR) + "/tests/design/libread.py";
  for (const char* lib : {"STARTSYM.LIB", "STARTDEV.LIB"}) {
    TOOL_RESULT r = run_x_tool({"/usr/bin/python3", reader, library_dir() + "/" + lib}, "");
    EXPECT_EQ(r.status, 0) << lib << ": " << r.err;
    // A zero status is not enough. The reader must also say that the library is good.
    EXPECT_NE(r.out.find("good"), std::string::npos) << r.out;
  }
}

// Each device at the four rotations, plain and mirrored in x and in y: a
// row per mirror, a column per rotation, an inch apart.
TEST_F(STARTLIB_TEST, DevicesDrawnAtEveryOrientation)
{
  open_starter_libraries();
  struct CASE {
    const char* name;
    std::uint64_t hash;
  };
  const CASE cases[] = {
      {"RES", 0x510a23fb39d3b66dull}, {"CAP", 0x212b7a045bab85edull},   {"OPAMP", 0xb9488d549099739cull},
      {"INV", 0x87b91ebb29631388ull}, {"NAND2", 0xed1c693809473079ull}, {"AND2", 0x16e9d810ddbd1d11ull},
      {"OR2", 0xfad3acc32d137d9eull}, {"NOR2", 0x8ee31d54b88aa822ull},
  };
  const std::int32_t inch = 2540000;
  for (const CASE& c : cases) {
    auto* d = dynamic_cast<DEVICEDEF*>(device_cache().find(c.name));
    ASSERT_NE(d, nullptr) << c.name;
    std::string file = path((std::string(c.name) + ".bmp").c_str());
    {
      // The device lives in a block of its own so that it is destroyed, and done with the file,
      // before the bytes are read back.
      BMPDVC bmp(file.c_str(), 24, 0xFFFFFF, inch, 50);
      bmp.set_scale(1, 1, 1, 0, 0);
      // Four inches by three: one square inch for each rotation and mirror.
      bmp.begin_page(IBOX::raw(0, 0, 4 * inch, 3 * inch), {0, 0});
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
          // The origin is the middle of the cell and the rotation is in tenths of a degree. Column
          // 2 of row 1 is drawn at 2.5 by 1.5 inches, turned by 1800 and with mirror 1.
          PLACEMENT at{IPOINT{col * inch + inch / 2, row * inch + inch / 2}, static_cast<std::int16_t>(col * 900),
                       static_cast<std::uint16_t>(row)};
          d->draw_pins(at, bmp, nullptr, PINDRAW_NORMAL);
        }
      bmp.end_page();
    }
    std::vector<std::uint8_t> bytes = read_all(file);
    ASSERT_GT(bytes.size(), 54u) << c.name;
    // The two headers of a BMP file take 14 and 40 bytes. Hashing from 54 leaves the pixels, and
    // the size check above makes sure that there are some.
    std::uint64_t h = fnv(bytes, 54);
    // On failure the new hash is printed in hex, as the table writes it, so it can be carried over
    // after an intended change to a drawing.
    EXPECT_EQ(h, c.hash) << c.name << " 0x" << std::hex << h;
  }
  EXPECT_TRUE(device_errors.empty());
  EXPECT_TRUE(messages.empty());
}

}  // namespace

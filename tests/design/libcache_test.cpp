// Library caches: finding and reloading from a set or a library, the retired
// list, versions of an object, cache blocks in both forms, corrupt records
// reported with their place, previews that cache nothing.
#include <cstdio>
#include <cstring>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/libset.h"
#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/coordio.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "platform/base/lebytes.h"
#include "foundation/sortarray.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "tests/design/libfile_fixture.h"

namespace {

using namespace libtest;

// The message hook set in SetUp is a lambda without captures, so it collects into this list
// outside the fixture. SetUp empties it, or the alerts of one test would be counted in the next.
std::vector<std::string> alerts;

// A library object that stores a text.
struct TEXTOBJ : LIBOBJ {
  explicit TEXTOBJ(const char* name, const char* body = "") : LIBOBJ(name), text(body) {}
  void write(BYTEBUF& buffer) const override
  {
    std::vector<std::uint8_t> r = record_of(text);
    // append makes room at the end of the buffer and returns where to write. The record carries
    // its own length prefix, which read takes off again.
    std::memcpy(buffer.append(static_cast<std::int32_t>(r.size())), r.data(), r.size());
  }
  void read(RECCURSOR& cursor) override
  {
    // The length counts its own prefix, which has 4 bytes in a wide record and 2 in an older one.
    // "alpha" is stored wide with length 9, and 9 - 4 leaves 5; "ccc" is stored narrow with length
    // 5, and 5 - 2 leaves 3.
    std::uint32_t n = cursor.take_length();
    const std::uint8_t* p = cursor.take(n - (cursor.wide() ? 4 : 2));
    // The record has no zero at its end, so the text is taken by length.
    text.assign(reinterpret_cast<const char*>(p), n - (cursor.wide() ? 4 : 2));
  }
  std::string text;
};

LIBOBJ* make_text(const char* name) { return new TEXTOBJ(name); }

// Puts the message hook on top of the private folder and fixed clock of LIBRARY_TEST. The base is
// set up first and taken down last.
class LIBCACHE_TEST : public LIBRARY_TEST {
 protected:
  void SetUp() override
  {
    LIBRARY_TEST::SetUp();
    alerts.clear();
    // The hook is shared by the whole program, so the one found here is kept and TearDown puts it
    // back.
    saved = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { alerts.push_back(text); };
  }
  void TearDown() override
  {
    gfx_message_hook = saved;
    LIBRARY_TEST::TearDown();
  }
  // Writes a symbol library without prefix slots and with room for 10 names into the test's
  // folder. The path is returned for tests that reopen or damage the file.
  std::string library(const char* name, std::vector<std::pair<const char*, const char*>> objects)
  {
    std::string path = file(name);
    write_library(path, SIG_SYMBOL_LIBRARY, 0, 10, objects);
    return path;
  }
  static std::string text_at(LIBCACHE& cache, const char* name)
  {
    auto* o = static_cast<TEXTOBJ*>(cache.find(name));
    // A missing object becomes a text, so a failed comparison prints it and nothing dereferences
    // null.
    return o ? o->text : "<null>";
  }
  GFX_MESSAGE_HOOK saved = nullptr;
};

TEST_F(LIBCACHE_TEST, FindsReloadsAndRetires)
{
  std::string path = library("A.LIB", {{"X", "one"}});
  LIBSET set(4);
  set.open(dir.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  LIBCACHE cache(8, make_text, &set, "symbol");
  LIBOBJ* first = cache.find("X");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->time_stamp, 1000u);
  EXPECT_EQ(cache.find("X"), first) << "cached";
  EXPECT_EQ(cache.find("Y"), nullptr);
  {
    // A second LIBFILE replaces X in the same file while the set has it open.
    LIBFILE lib;
    lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
    std::vector<std::uint8_t> r = record_of("two");
    lib.write_object("X", r.data());
  }
  // Opened afresh so that the set's own file takes in the directory as the other LIBFILE left it.
  set.order()[0]->file.close();
  set.order()[0]->file.open(path.c_str(), nullptr, LIBOPEN_SHARED);
  // The last argument forces a reload although X is cached; with no library given, the object
  // comes from the set.
  LIBOBJ* second = cache.find("X", nullptr, true);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(static_cast<TEXTOBJ*>(second)->text, "two");
  EXPECT_EQ(cache.retired_count(), 1) << "the replaced object is kept for instance updates";
  EXPECT_EQ(static_cast<TEXTOBJ*>(first)->text, "one") << "and still alive";
  // Inserting a cached name retires the object it replaces, just as a reload does: "two" now joins
  // "one" in the retired list.
  cache.insert(new TEXTOBJ("X", "three"));
  EXPECT_EQ(cache.retired_count(), 2);
  // Empties the cached and the retired objects together, so first and second are not used after
  // this.
  cache.clear();
  EXPECT_EQ(cache.retired_count(), 0);
  EXPECT_EQ(cache.count(), 0);
  set.close();
}

TEST_F(LIBCACHE_TEST, ABadSumIsMissingAndACachedObjectStays)
{
  std::string path = library("B.LIB", {{"X", "abc"}});
  LIBFILE lib;
  lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
  LIBCACHE cache(8, make_text, nullptr, "symbol");
  ASSERT_NE(cache.find("X", &lib, false), nullptr);
  // Closed before the file is rewritten from outside, then opened again to see the damaged bytes.
  lib.close();
  std::vector<std::uint8_t> bytes = file_bytes(path);
  // The last byte of the file is the last letter of the only record. Flipping its low bit turns c
  // into b, and the stored sum no longer matches.
  bytes.back() ^= 1;
  put_file(path, bytes);
  lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
  EXPECT_NE(cache.find("X"), nullptr) << "cached, not asked again";
  // Forcing the reload reaches the damaged record and gives null; it does not fall back on the
  // cached object.
  EXPECT_EQ(cache.find("X", &lib, true), nullptr);
  EXPECT_NE(cache.find("X"), nullptr) << "a failed reload keeps the cached object";
}

// The alert names the file, the object and the record's offset once, then what is wrong,
// whether the object's reader or the record's own bounds found it.
TEST_F(LIBCACHE_TEST, CorruptRecordIsReportedWithFileNameAndOffset)
{
  load_builtin_styles();
  rotation_precision = 0;
  DEVICEDEF d("NAND2");
  BYTEBUF b(256, 1);
  // An empty device gives a well-formed record, and only the count is damaged below.
  d.write(b);
  std::vector<std::uint8_t> too_many_pins(b.begin(), b.end());
  // The u32 at offset 8 is the pin count, as the expected message shows. The record's length stays
  // right, so the device's reader has to notice that 900 pins cannot fit.
  put_le32(&too_many_pins[8], 900);
  std::vector<std::uint8_t> short_header(8, 0);
  // The length agrees with the 8 bytes present, but they end before the fields of a device do.
  put_le32(short_header.data(), 8);
  const struct {
    std::vector<std::uint8_t> record;
    const char* detail;
  } cases[] = {
      {too_many_pins, "pin count 900 exceeds the record (4 bytes left)"},
      {short_header, "the record ends inside the field (8 bytes left)"},
  };
  for (const auto& c : cases) {
    alerts.clear();
    std::string path = file("STARTDEV.LIB");
    // Both cases use the same file name, so the library of the case before is removed first.
    std::remove(path.c_str());
    LIBFILE::create(path.c_str(), SIG_DEVICE_LIBRARY, 0, 4);
    LIBFILE lib;
    lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
    // Pushes NAND2 past offset 999 so that the alert needs its thousands separator: 32 header
    // bytes, 4 entries of 32 and this record of 4,004 put it at 4,164.
    std::vector<std::uint8_t> filler = record_of(std::string(4000, 'f'));
    lib.write_object("FILL", filler.data());
    std::int32_t at = lib.write_object("NAND2", c.record.data());
    LIBCACHE cache(8, make_library_object, nullptr, "device");
    EXPECT_EQ(cache.find("NAND2", &lib, false), nullptr) << c.detail;
    // Exactly one alert: a record that fails must not be reported again on the way out.
    ASSERT_EQ(alerts.size(), 1u) << c.detail;
    EXPECT_EQ(alerts[0], "STARTDEV.LIB: device NAND2, record at offset " + thousands(at) + ": " + c.detail);
    EXPECT_EQ(cache.count(), 0);
  }
  EXPECT_EQ(thousands(4312), "4,312");
}

TEST_F(LIBCACHE_TEST, Versions)
{
  LIBCACHE cache(8, make_text, nullptr, "symbol");
  LIBOBJ* x = cache.add_version(new TEXTOBJ("X", "a"));
  EXPECT_STREQ(x->name(), "X");
  // A second, different X makes numbers necessary: the cached object becomes X#1 and the new one
  // X#2. A name with a single version stays as it is.
  LIBOBJ* x2 = cache.add_version(new TEXTOBJ("X", "b"));
  EXPECT_STREQ(x->name(), "X#1") << "the cached one is renamed";
  EXPECT_STREQ(x2->name(), "X#2");
  LIBOBJ* x3 = cache.add_version(new TEXTOBJ("X", "c"));
  EXPECT_STREQ(x3->name(), "X#3");
  EXPECT_EQ(cache.add_version(new TEXTOBJ("X", "b")), x2) << "an identical object is not added";
  // The "#7" is dropped before the search, so this is compared with the versions of X and its text
  // "a" matches X#1.
  EXPECT_EQ(cache.add_version(new TEXTOBJ("X#7", "a")), x) << "the base name decides";
  EXPECT_EQ(cache.count(), 3);

  // Long names: the base keeps to 16 characters before "#n", 15 from #100.
  const char* long_name = "ABCDEFGHIJKLMNOPQR";  // 18 characters
  LIBOBJ* l1 = cache.add_version(new TEXTOBJ(long_name, "1"));
  EXPECT_STREQ(l1->name(), long_name);
  LIBOBJ* l2 = cache.add_version(new TEXTOBJ(long_name, "2"));
  EXPECT_STREQ(l1->name(), "ABCDEFGHIJKLMNOP#1");
  EXPECT_STREQ(l2->name(), "ABCDEFGHIJKLMNOP#2");
  LIBOBJ* l3 = cache.add_version(new TEXTOBJ(long_name, "3"));
  EXPECT_STREQ(l3->name(), "ABCDEFGHIJKLMNOP#3") << "the 16-character match finds the cut names";
  EXPECT_EQ(cache.add_version(new TEXTOBJ(long_name, "2")), l2);
  // The texts "4" to "100" differ from one another and from the three above, so each pass adds a
  // version and the last is number 100.
  for (int i = 4; i <= 100; ++i) cache.add_version(new TEXTOBJ(long_name, std::to_string(i).c_str()));
  EXPECT_NE(cache.find("ABCDEFGHIJKLMNO#100"), nullptr);
  // Names stay within 19 characters: 16 + "#99" makes 19, and from #100 the base gives up one
  // more, 15 + "#100".
  for (std::int32_t i = 0; i < cache.count(); ++i) EXPECT_LE(std::strlen(cache.at(i)->name()), 19u);
}

TEST_F(LIBCACHE_TEST, CacheBlocksInBothForms)
{
  LIBCACHE cache(8, make_text, nullptr, "symbol");
  cache.insert(new TEXTOBJ("A", "alpha"));
  cache.insert(new TEXTOBJ("B", "beta"));
  cache.at(0)->time_stamp = 77;
  MEMSTREAM out;
  cache.save(out);
  // The mark FE FF opens the block. Each object follows as name length, name, 32-bit stamp and
  // record with a 32-bit length, and a zero name length ends the block. That makes 2 + 15 + 14 + 1
  // = 32 bytes.
  const std::uint8_t want[] = {0xFE, 0xFF, 1,   'A', 77, 0, 0, 0, 9, 0, 0, 0,   'a', 'l', 'p', 'h',
                               'a',  1,    'B', 0,   0,  0, 0, 8, 0, 0, 0, 'b', 'e', 't', 'a', 0};
  ASSERT_EQ(out.tell(), static_cast<std::int64_t>(sizeof want));
  out.rewind();
  std::vector<std::uint8_t> got(sizeof want);
  out.read(got.data(), static_cast<std::int32_t>(got.size()));
  EXPECT_EQ(got, std::vector<std::uint8_t>(want, want + sizeof want));

  // Reading skips a cached name but consumes its record.
  LIBCACHE back(8, make_text, nullptr, "symbol");
  back.insert(new TEXTOBJ("A", "mine"));
  MEMSTREAM in(const_cast<std::uint8_t*>(want), sizeof want);
  back.load(in, 1);
  // The cached A wins over the one in the block. B can only be found if A's 9-byte record was
  // passed over exactly.
  EXPECT_EQ(text_at(back, "A"), "mine");
  EXPECT_EQ(text_at(back, "B"), "beta");
  EXPECT_EQ(in.tell(), static_cast<std::int64_t>(sizeof want));

  // The older form: a count, no stamps, records with 16-bit prefixes.
  const std::uint8_t old[] = {2, 0, 1, 'C', 5, 0, 'c', 'c', 'c', 1, 'D', 4, 0, 'd', 'd'};
  LIBCACHE older(8, make_text, nullptr, "symbol");
  MEMSTREAM old_in(const_cast<std::uint8_t*>(old), sizeof old);
  older.load(old_in, 0);
  EXPECT_EQ(text_at(older, "C"), "ccc");
  EXPECT_EQ(text_at(older, "D"), "dd");
  EXPECT_EQ(older.at(0)->time_stamp, 1000u) << "the current time";

  const std::uint8_t none[] = {0, 0, 0x55};
  MEMSTREAM none_in(const_cast<std::uint8_t*>(none), sizeof none);
  LIBCACHE empty(8, make_text, nullptr, "symbol");
  empty.load(none_in, 1);
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(none_in.tell(), 2) << "nothing more is read, not even an end byte";
}

TEST_F(LIBCACHE_TEST, OutdatedPurgedAndPreviewed)
{
  library("A.LIB", {{"X", "x"}, {"Y", "y"}, {"Z", "z"}});
  LIBSET set(4);
  set.open(dir.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  LIBCACHE cache(8, make_text, &set, "symbol");
  ASSERT_NE(cache.find("X"), nullptr);
  ASSERT_NE(cache.find("Y"), nullptr);
  // The library's entries carry stamp 1000, so 5 makes X differ while Y still agrees. Z was never
  // cached and is not reported.
  cache.find("X")->time_stamp = 5;
  std::vector<LIBOBJ*> outdated;
  cache.collect_outdated(outdated);
  ASSERT_EQ(outdated.size(), 1u);
  EXPECT_STREQ(outdated[0]->name(), "X");
  SORTARRAY used(4);
  char y[] = "Y";
  // The name serves as key and item alike; purge_unused keeps the objects whose names are in this
  // array.
  used.insert(y, y);
  cache.purge_unused(used);
  EXPECT_EQ(cache.count(), 1);
  EXPECT_STREQ(cache.at(0)->name(), "Y");
  // An index past the last object gives null.
  EXPECT_EQ(cache.at(5), nullptr);
  set.close();
}

}  // namespace

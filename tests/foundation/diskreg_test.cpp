/*
 * Tests DISKREG, a tree of keys and values held in memory and stored as one binary file. read_file
 * and write_file work on bytes, load and save put the file system around them, and the value and
 * key calls act on the tree. Many format tests start from the bytes of HAND_MADE, change a few at
 * known offsets and expect either the whole tree or an empty one, with error() giving the reason
 * for damage. The later groups cover the tree's own rules and what load does with files it cannot
 * use.
 */
#include "foundation/diskreg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;
using BYTES = std::vector<std::uint8_t>;

namespace {

// A settings file written out by hand, field by field:
//   root: "alpha" = string "x", key "Lib", "Zeta" = dword 0x12345678
//   Lib:  key "Order" holding "N" = dword 7, and "Pos" = binary 01 02 03
const BYTES HAND_MADE = {
    'R', 'E', 'G', 'I', 'S', 'T', 'R', 'Y', ' ', 'F', 'I',  'L',  'E',  0x1A, 0, 0,  // signature
    3,   0,   0,   0,                                                                // root: 3 items
    1,   5,   'a', 'l', 'p', 'h', 'a', 2,   0,   0,   0,    'x',  0,                 // string "x"
    255, 3,   'L', 'i', 'b', 0,   0,   0,   0,   2,   0,    0,    0,                 // key, 2 items
    255, 5,   'O', 'r', 'd', 'e', 'r', 0,   0,   0,   0,    1,    0,    0,    0,     //   key, 1 item
    4,   1,   'N', 0,   0,   0,   0,   7,   0,   0,   0,                             //     dword 7
    3,   3,   'P', 'o', 's', 3,   0,   0,   0,   1,   2,    3,                       //   binary
    4,   4,   'Z', 'e', 't', 'a', 0,   0,   0,   0,   0x78, 0x56, 0x34, 0x12,        // dword
};

// Returns a copy, so a test may damage it in place. Each item is a type byte, a name length, the
// name, a 4-byte size and the data; keys and dwords carry size 0, followed by an item count or the
// 4-byte value. Offsets used below count from the start of the file: root count at 16, first item
// at 20, its name at 22, its size at 27.
BYTES hand_made() { return HAND_MADE; }

std::string read_string(DISKREG& reg, const char* key, const char* name)
{
  char buf[64];
  // The returned size includes the NUL, so an empty string gives 1 and is told apart from a
  // missing value.
  int n = reg.read_value(key, name, REGTYPE_STRING, buf, sizeof buf);
  return n > 0 ? std::string(buf) : "<none>";
}

std::uint32_t read_dword(DISKREG& reg, const char* key, const char* name)
{
  std::uint32_t v = 0xDEADBEEF;
  reg.read_value(key, name, REGTYPE_DWORD, &v, 4);
  return v;
}

bool quiet_read(DISKREG& reg, const BYTES& file)
{
  testing::internal::CaptureStdout();
  bool ok = reg.read_file(file.data(), file.size());
  testing::internal::GetCapturedStdout();
  return ok;
}

// A file of one chain of keys, depth levels deep.
BYTES nested_file(int depth)
{
  BYTES b(HAND_MADE.begin(), HAND_MADE.begin() + 16);
  for (int i = 0; i < depth; i++) {
    // Each round adds the item count of the level above, 1, and a key "k" whose own count is left
    // for the next round to write. The zero count after the loop belongs to the innermost key, so
    // depth 2 gives 16 + 2 * 11 + 4 = 42 bytes.
    const std::uint8_t item[] = {1, 0, 0, 0, 255, 1, 'k', 0, 0, 0, 0};
    b.insert(b.end(), item, item + sizeof item);
  }
  const std::uint8_t none[] = {0, 0, 0, 0};
  b.insert(b.end(), none, none + 4);
  return b;
}

TEST(DiskregFile, HandMadeFileReadsBackAndWritesIdentically)
{
  BYTES file = hand_made();
  ASSERT_EQ(file.size(), 98u);
  DISKREG reg;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(reg.read_file(file.data(), file.size()));
  // The count is printed before the items of a key are read, hence the order root, Lib, Order.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "DISKREG::read(). Read 3 items.\nDISKREG::read(). Read 2 items.\nDISKREG::read(). Read 1 items.\n");
  EXPECT_EQ(read_string(reg, nullptr, "ALPHA"), "x");
  EXPECT_EQ(read_dword(reg, "", "zeta"), 0x12345678u);
  EXPECT_EQ(read_dword(reg, "lib\\order", "n"), 7u);
  std::uint8_t pos[3] = {};
  EXPECT_EQ(reg.read_value("\\Lib", "Pos", REGTYPE_BINARY, pos, 3), 3);
  EXPECT_EQ(pos[2], 3);
  // Identical bytes can be expected because the items already stand in name order, ignoring case:
  // alpha, Lib, Zeta, and Order before Pos inside Lib.
  EXPECT_EQ(reg.write_file(), file);
}

TEST(DiskregFile, SaveAndLoadGoThroughTheFileUnchanged)
{
  char dir[] = "/tmp/talo-diskreg-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string name = std::string(dir) + "/talo/TALO.DAT";
  DISKREG reg;
  ASSERT_TRUE(quiet_read(reg, hand_made()));
  ASSERT_TRUE(reg.save(name.c_str()));
  std::ifstream in(name, std::ios::binary);
  BYTES saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, hand_made());
  DISKREG again;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(again.load(name.c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_dword(again, "Lib\\Order", "N"), 7u);
  // A missing file makes load fail and also empties the tree that the previous load filled.
  EXPECT_FALSE(again.load((name + ".missing").c_str()));
  EXPECT_EQ(again.list.count, 0);
  fs::remove_all(dir);
}

TEST(DiskregFile, EveryCutShortFileIsDamagedAndLeavesTheTreeEmpty)
{
  BYTES file = hand_made();
  // Starts after the 16 bytes of the signature, since a file cut inside it, such as the 10 bytes
  // used further down, counts as foreign and is refused without a message. From here on each
  // length is damage and must set error().
  for (std::size_t size = 16; size < file.size(); size++) {
    DISKREG reg;
    EXPECT_FALSE(quiet_read(reg, BYTES(file.begin(), file.begin() + static_cast<long>(size)))) << size;
    EXPECT_STRNE(reg.error(), "") << size;
    EXPECT_EQ(reg.list.count, 0) << size;
  }
}

TEST(DiskregFile, DamagedFilesAreRefused)
{
  struct CASE {
    const char* name;
    std::size_t offset;  // in the hand-made file
    std::vector<std::uint8_t> bytes;
  };
  // Offsets 16 and 42 are the item counts of the root and of Lib; 20, 21 and 24 are the type, name
  // length and third letter of alpha; 27 and 32 are its size and closing NUL; 38 and 64 are the
  // sizes of Lib and N, which have to be 0.
  const CASE cases[] = {
      {"root count larger than the file", 16, {0xFF, 0xFF, 0xFF, 0x0F}},
      {"key count larger than the file", 42, {200, 0, 0, 0}},
      {"unknown item type", 20, {2}},
      {"name of 32 characters", 21, {32}},
      {"NUL inside a name", 24, {0}},
      {"string size past the end", 27, {0xF0, 0xFF, 0xFF, 0x7F}},
      {"negative string size", 27, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"string without its NUL", 32, {'y'}},
      {"string of size 0", 27, {0, 0, 0, 0}},
      {"size on a key", 38, {1}},
      {"size on a dword", 64, {4}},
  };
  for (const CASE& c : cases) {
    BYTES file = hand_made();
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(c.offset));
    DISKREG reg;
    EXPECT_FALSE(quiet_read(reg, file)) << c.name;
    EXPECT_STRNE(reg.error(), "") << c.name;
    EXPECT_EQ(reg.list.count, 0) << c.name;
  }
  DISKREG reg;
  BYTES longer = hand_made();
  // The item counts are all met here, yet one byte is left over: the file must end with its last
  // item.
  longer.push_back(0);
  EXPECT_FALSE(quiet_read(reg, longer));
  EXPECT_NE(std::string(reg.error()).find("after the last item"), std::string::npos);
}

// Names of every length read back whole and a NUL anywhere in one is refused, both where
// the file goes on well past the name and where it ends just after it.
TEST(DiskregFile, NamesOfEveryLengthReadWholeAndANulInsideIsRefused)
{
  const std::string tail_value(40, 'z');
  for (std::size_t length = 0; length <= static_cast<std::size_t>(DISKREG_NAME_MAX); length++) {
    for (bool name_last : {false, true}) {
      // Tries a NUL at each position and then none: length 2 gives positions 0 and 1, which are
      // refused, and 2, which leaves the name whole. Length 0 has just the last case.
      for (std::size_t nul = 0; nul <= length; nul++) {  // nul == length: no NUL
        std::string name;
        for (std::size_t k = 0; k < length; k++) name += static_cast<char>('A' + k % 26);
        if (nul < length) name[nul] = 0;
        BYTES named = {4, static_cast<std::uint8_t>(length)};
        named.insert(named.end(), name.begin(), name.end());
        named.insert(named.end(), {0, 0, 0, 0, 7, 0, 0, 0});
        // The tilde sorts after the letters in either case, so the item under test is at index 0
        // whichever of the two comes first in the file. The size is 41, forty characters and the
        // NUL.
        BYTES other = {1, 1, '~', static_cast<std::uint8_t>(tail_value.size() + 1), 0, 0, 0};
        other.insert(other.end(), tail_value.begin(), tail_value.end());
        other.push_back(0);
        BYTES file(HAND_MADE.begin(), HAND_MADE.begin() + 16);
        file.insert(file.end(), {2, 0, 0, 0});
        const BYTES& first = name_last ? other : named;
        const BYTES& second = name_last ? named : other;
        file.insert(file.end(), first.begin(), first.end());
        file.insert(file.end(), second.begin(), second.end());
        DISKREG reg;
        bool ok = quiet_read(reg, file);
        std::string what =
            "length " + std::to_string(length) + ", NUL at " + std::to_string(nul) + (name_last ? ", last" : ", first");
        if (nul < length) {
          EXPECT_FALSE(ok) << what;
          EXPECT_NE(std::string(reg.error()).find("NUL inside a name"), std::string::npos) << what;
          continue;
        }
        ASSERT_TRUE(ok) << what << ": " << reg.error();
        ASSERT_EQ(reg.list.count, 2) << what;
        const DISKREGITEM* item = reg.list.at(0);
        // Compares the whole array, so the bytes after the name must be zero and nothing may be
        // left there from the data that follows.
        EXPECT_EQ(std::string(item->name, sizeof item->name), name + std::string(sizeof item->name - length, '\0'))
            << what;
        EXPECT_EQ(item->data.dword, 7u) << what;
        EXPECT_EQ(read_string(reg, nullptr, "~"), tail_value) << what;
      }
    }
  }
}

// Writing stores a name given twice in one key by letting the later item take the slot;
// a file that holds one reads the same way and keeps everything else.
TEST(DiskregFile, ANameGivenTwiceInOneKeyKeepsTheLaterItemAndTheRest)
{
  BYTES file(HAND_MADE.begin(), HAND_MADE.begin() + 16);
  const std::uint8_t items[] = {
      5,   0, 0,   0,                                             // root: 5 items
      4,   1, 'b', 0,   0,   0,   0,   1, 0, 0, 0,                // "b" = dword 1
      4,   5, 'a', 'l', 'p', 'h', 'a', 0, 0, 0, 0, 1,   0, 0, 0,  // "alpha" = dword 1
      1,   5, 'A', 'L', 'P', 'H', 'A', 2, 0, 0, 0, 'y', 0,        // "ALPHA" = string "y"
      255, 1, 'B', 0,   0,   0,   0,   1, 0, 0, 0,                // key "B", 1 item
      4,   1, 'n', 0,   0,   0,   0,   7, 0, 0, 0,                //   "n" = dword 7
      4,   1, 'c', 0,   0,   0,   0,   3, 0, 0, 0,                // "c" = dword 3
  };
  file.insert(file.end(), items, items + sizeof items);
  DISKREG reg;
  ASSERT_TRUE(quiet_read(reg, file)) << reg.error();
  // Five items end as three: ALPHA replaces alpha with its own spelling, type and data, key B
  // replaces value b, and c stays. Reading keeps its place across the replacements, as n inside B
  // and the c after it show.
  ASSERT_EQ(reg.list.count, 3);
  EXPECT_STREQ(reg.list.at(0)->name, "ALPHA");
  EXPECT_EQ(read_string(reg, nullptr, "alpha"), "y");
  EXPECT_EQ(read_dword(reg, "b", "n"), 7u);  // the key "B" took the slot of the value "b"
  EXPECT_EQ(read_dword(reg, nullptr, "c"), 3u);
}

// Files in any order read into name order; a file in the opposite order is turned round.
TEST(DiskregFile, ItemsInAnyOrderAreHeldInNameOrder)
{
  const struct {
    const char* name;
    std::string order;
  } cases[] = {{"ascending", "abcde"}, {"descending", "EdCbA"}, {"mixed", "cEaDb"}};
  for (const auto& c : cases) {
    BYTES file(HAND_MADE.begin(), HAND_MADE.begin() + 16);
    file.insert(file.end(), {static_cast<std::uint8_t>(c.order.size()), 0, 0, 0});
    for (char n : c.order)
      file.insert(file.end(), {4, 1, static_cast<std::uint8_t>(n), 0, 0, 0, 0, static_cast<std::uint8_t>(n), 0, 0, 0});
    DISKREG reg;
    ASSERT_TRUE(quiet_read(reg, file)) << c.name;
    std::string held;
    for (int i = 0; i < reg.list.count; i++) held += static_cast<char>(reg.list.at(i)->name[0] | 0x20);
    EXPECT_EQ(held, "abcde") << c.name;
    // The value of each item is the byte of its letter as written in the file, 'd' in "EdCbA" and
    // 'D' in "cEaDb". A match shows that the data moved along with its name.
    EXPECT_EQ(read_dword(reg, nullptr, "d"), static_cast<std::uint32_t>(c.order[c.order.find_first_of("dD")]));
  }
}

TEST(DiskregFile, ForeignFilesAreIgnoredWithoutAMessage)
{
  BYTES no_mark = hand_made();
  no_mark[13] = 0;  // "REGISTRY FILE" without the 0x1A byte
  BYTES short_file(HAND_MADE.begin(), HAND_MADE.begin() + 10);
  BYTES last_byte_differs = hand_made();
  last_byte_differs[15] = 'Z';  // after the text's NUL: not compared
  // read_file returns false for foreign and for damaged data alike; the empty error() is what
  // tells them apart. load, by contrast, reports a bad signature and sets the file aside.
  for (const BYTES* file : {&no_mark, &short_file}) {
    DISKREG reg;
    EXPECT_FALSE(quiet_read(reg, *file));
    EXPECT_STREQ(reg.error(), "");
  }
  DISKREG reg;
  EXPECT_TRUE(quiet_read(reg, last_byte_differs));
}

TEST(DiskregFile, NestingIsLimitedInFilesAndInTheTree)
{
  DISKREG reg;
  EXPECT_TRUE(quiet_read(reg, nested_file(DISKREG_DEPTH_MAX)));
  EXPECT_FALSE(quiet_read(reg, nested_file(DISKREG_DEPTH_MAX + 1)));
  EXPECT_NE(std::string(reg.error()).find("nested too deeply"), std::string::npos);

  std::string path = "k";
  // The path starts with one key and the loop adds DISKREG_DEPTH_MAX - 1 more, so it has just the
  // permitted depth. The second lookup below adds one key too many.
  for (int i = 1; i < DISKREG_DEPTH_MAX; i++) path += "\\k";
  EXPECT_NE(reg.find_key(path.c_str(), true), nullptr);
  EXPECT_EQ(reg.find_key((path + "\\k").c_str(), true), nullptr);
  // What the tree holds, a file holds: the deepest tree reads back.
  DISKREG copy;
  EXPECT_TRUE(quiet_read(copy, reg.write_file()));
}

TEST(DiskregFile, ADamagedFileIsSetAsideWithAMessage)
{
  char dir[] = "/tmp/talo-diskreg-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string name = std::string(dir) + "/TALO.DAT";
  BYTES file = hand_made();
  file[20] = 9;
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  DISKREG reg;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Success, although nothing in the file could be used: it is out of the way under another name,
  // so the store starts empty and may be saved.
  EXPECT_TRUE(reg.load(name.c_str()));
  std::string message = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(message.find(name), std::string::npos);
  EXPECT_NE(message.find("unknown item type"), std::string::npos);
  EXPECT_EQ(reg.list.count, 0);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(fs::file_size(name + ".bad"), file.size());
  fs::remove_all(dir);
}

TEST(DiskregTree, NamesOverThirtyOneCharactersAreRefused)
{
  const std::string n31(31, 'n'), n32(32, 'n');
  DISKREG reg;
  EXPECT_EQ(reg.write_value("", n31.c_str(), REGTYPE_STRING, "v", 2), 1);
  EXPECT_EQ(reg.write_value("", n32.c_str(), REGTYPE_STRING, "v", 2), 0);
  EXPECT_EQ(reg.write_value(n32.c_str(), "x", REGTYPE_STRING, "v", 2), 0);
  EXPECT_EQ(reg.write_value(("a\\" + n32 + "\\b").c_str(), "x", REGTYPE_STRING, "v", 2), 0);
  EXPECT_EQ(reg.list.count, 1);  // the refused paths made no keys on the way
  char buf[8] = "keep";
  // The stored name of 31 characters is the start of this one; a lookup that cut names to fit
  // would match it.
  EXPECT_EQ(reg.read_value("", (n31 + "n").c_str(), REGTYPE_STRING, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(reg.value_size("", n32.c_str()), -1);
  EXPECT_EQ(reg.delete_value("", n32.c_str()), 0);
  EXPECT_EQ(reg.value_size("", n31.c_str()), 2);
}

TEST(DiskregTree, ValuesAndKeysShareOneNameSpace)
{
  DISKREG reg;
  EXPECT_EQ(reg.write_value("", "A", REGTYPE_STRING, "text", 5), 1);
  const std::uint8_t bin[2] = {9, 8};
  EXPECT_EQ(reg.write_value("", "a", REGTYPE_BINARY, bin, 2), 1);
  ASSERT_EQ(reg.list.count, 1);
  EXPECT_EQ(reg.list.at(0)->type, REGTYPE_BINARY);

  // A value in the way of a key path stops the walk; a value over a key releases the tree.
  EXPECT_EQ(reg.write_value("a\\Sub", "x", REGTYPE_STRING, "v", 2), 0);
  EXPECT_EQ(reg.write_value("K\\Deep\\Deeper", "x", REGTYPE_STRING, "v", 2), 1);
  std::uint32_t word = 5;
  EXPECT_EQ(reg.write_value("", "k", REGTYPE_DWORD, &word, 4), 1);
  EXPECT_EQ(reg.find_key("K", false), nullptr);
  EXPECT_EQ(reg.write_value("", "T", 7, "a\0b\0", 5), 0);  // no multi-strings here
}

TEST(DiskregTree, SavingWritesTheRootInNameOrder)
{
  DISKREG reg;
  std::uint32_t one = 1;
  reg.write_value("", "Zeta", REGTYPE_DWORD, &one, 4);
  reg.write_value("", "alpha", REGTYPE_DWORD, &one, 4);
  BYTES file = reg.write_file();
  ASSERT_GT(file.size(), 27u);
  // Item type and name length take bytes 20 and 21, so the first name starts at 22. Zeta was
  // written first, but alpha leads in the file.
  EXPECT_EQ(std::string(file.begin() + 22, file.begin() + 27), "alpha");
}

TEST(DiskregTree, DeleteKeyTakesTheLastPartOnly)
{
  DISKREG reg;
  ASSERT_TRUE(quiet_read(reg, hand_made()));
  EXPECT_EQ(reg.delete_key("Lib\\Order"), 1);
  EXPECT_EQ(reg.find_key("Lib\\Order", false), nullptr);
  ASSERT_NE(reg.find_key("Lib", false), nullptr);
  EXPECT_EQ(reg.value_size("Lib", "Pos"), 3);
  EXPECT_EQ(reg.delete_key("Lib\\Pos"), 0);  // a value, not a key
  EXPECT_EQ(reg.delete_key("Zeta"), 0);
  EXPECT_EQ(reg.delete_key("\\Lib\\"), 1);
  EXPECT_EQ(reg.list.count, 2);
}

TEST(DiskregTree, AnEnumeratedKeyThatGoesAwayEndsTheEnumeration)
{
  DISKREG reg;
  reg.write_value("K", "one", REGTYPE_STRING, "1", 2);
  reg.write_value("K", "two", REGTYPE_STRING, "2", 2);
  ASSERT_STREQ(reg.enum_next("K", REGENUM_VALUES), "sone");
  EXPECT_EQ(reg.delete_key("K"), 1);
  // The position was inside the key that is gone, so the enumeration ends instead of going on to
  // "two". That null also resets it: the key made again under the same name is listed from its
  // first value.
  EXPECT_EQ(reg.enum_next("K", REGENUM_VALUES), nullptr);
  reg.write_value("K", "three", REGTYPE_STRING, "3", 2);
  EXPECT_STREQ(reg.enum_next("K", REGENUM_VALUES), "sthree");
  EXPECT_EQ(reg.enum_next("K", REGENUM_VALUES), nullptr);
}

// Nothing that was in a settings file is lost to a save: a file that is not a whole
// settings file is set aside under a name of its own, one that cannot be read stays as it is.
class DiskregLoad : public testing::Test {
 protected:
  void SetUp() override
  {
    char dir[] = "/tmp/talo-diskreg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    name_ = dir_ + "/TALO.DAT";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const BYTES& bytes) const
  {
    std::ofstream(name_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that is missing or cannot be opened gives an empty vector.
  BYTES get(const std::string& name) const
  {
    std::ifstream in(name, std::ios::binary);
    return BYTES((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_, name_;
};

TEST_F(DiskregLoad, EveryKindOfDamageIsSetAsideUnderANewName)
{
  BYTES bad_signature = hand_made();
  bad_signature[3] = 'X';
  BYTES bad_body = hand_made();
  bad_body[20] = 9;
  const struct {
    const char* name;
    BYTES bytes;
    const char* why;
  } cases[] = {
      {"empty", {}, "it is empty"},
      {"shorter than the signature", BYTES(HAND_MADE.begin(), HAND_MADE.begin() + 10), "inside its signature"},
      {"damaged signature", bad_signature, "signature is not that of a settings file"},
      {"damaged item", bad_body, "unknown item type"},
  };
  // Each round finds the names kept by the earlier ones taken, so a number is added and no kept
  // file is overwritten.
  const char* kept[] = {".bad", ".bad.1", ".bad.2", ".bad.3"};
  int i = 0;
  for (const auto& c : cases) {
    put(c.bytes);
    DISKREG reg;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reg.load(name_.c_str())) << c.name;
    testing::internal::GetCapturedStdout();
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(c.why), std::string::npos) << c.name << ": " << message;
    // The space after the name matters: without it ".bad" would also be found in ".bad.1".
    EXPECT_NE(message.find("kept as " + name_ + kept[i] + " "), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(reg.list.count, 0) << c.name;
    reg.write_value("", "New", REGTYPE_STRING, "v", 2);
    EXPECT_TRUE(reg.save(name_.c_str())) << c.name;
    i++;
  }
  i = 0;
  for (const auto& c : cases) EXPECT_EQ(get(name_ + kept[i++]), c.bytes) << c.name;
}

TEST_F(DiskregLoad, AFileThatCannotBeReadIsNeverOverwritten)
{
  const BYTES before = hand_made();
  put(before);
  chmod(name_.c_str(), 0600);
  // Read by a process of another user (or, run unprivileged, with the file's mode taken away).
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  std::string message;
  // Runs in a child because the test process could not take back the user and group it gives up.
  // The result is 100 if the setup failed, otherwise a sum of bits: 1 if load succeeded, 2 if save
  // did, 4 if unreadable() does not name the file. Zero means that load and save both refused and
  // the name was remembered.
  int got = in_child(
      [&] {
        // The group goes first, since after setuid the process may no longer change it. Root has
        // to switch user because file modes do not stop it from reading.
        if (getuid() == 0 ? setgid(65534) != 0 || setuid(65534) != 0 : chmod(name_.c_str(), 0) != 0) return 100;
        DISKREG reg;
        int result = reg.load(name_.c_str()) ? 1 : 0;
        reg.write_value("", "New", REGTYPE_STRING, "v", 2);
        result |= reg.save(name_.c_str()) ? 2 : 0;
        result |= reg.unreadable() == name_ ? 0 : 4;
        return result;
      },
      &message);
  // Gives the mode back before get() reads the file; in an unprivileged run the child took it
  // away.
  chmod(name_.c_str(), 0600);
  EXPECT_EQ(got, 0);
  EXPECT_NE(message.find(name_), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(EACCES)), std::string::npos) << message;
  EXPECT_EQ(get(name_), before);
  EXPECT_FALSE(fs::exists(name_ + ".bad"));

  // A folder where the file should be cannot be read either.
  fs::remove(name_);
  fs::create_directory(name_);
  DISKREG reg;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(reg.load(name_.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
  EXPECT_FALSE(reg.save(name_.c_str()));
  EXPECT_TRUE(fs::is_directory(name_));
}

}  // namespace

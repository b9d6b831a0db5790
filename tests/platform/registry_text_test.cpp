#include "platform/kernel/registry_text.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <thread>

#include "tests/platform/registry_files.h"

namespace {

// A piece size no file reaches: the file is read in one go, on the calling thread.
constexpr std::size_t IN_ONE_GO = SIZE_MAX;

struct READING {
  bool ok = false;
  std::string error;
  std::string written;  // the tree written back, every key and value in order

  bool operator==(const READING&) const = default;
};

std::ostream& operator<<(std::ostream& out, const READING& r)
{
  return out << (r.ok ? "read: " : "refused: ") << r.error << "\n" << r.written;
}

READING read(const std::string& file, std::size_t piece_size)
{
  REGTREE tree;
  tree.text = file;
  READING r;
  r.ok = read_registry_text(tree, &r.error, piece_size);
  if (r.ok) r.written = registry_text(tree.root);
  return r;
}

// A file on disk, read by the threads that read its lines, each reading its own bytes.
class DISK_FILE {
 public:
  DISK_FILE()
  {
    char name[] = "/tmp/talo-registry-text-XXXXXX";
    if (mkdtemp(name)) dir_ = name;
  }
  ~DISK_FILE()
  {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  READING read(const std::string& file, std::size_t piece_size, std::size_t limit = SIZE_MAX)
  {
    std::string path = dir_ + "/HKEY_CURRENT_USER.reg";
    std::ofstream(path, std::ios::binary) << file;
    REGTREE tree;
    READING r;
    std::string reason;
    EXPECT_EQ(read_registry_file(path, tree, limit, &reason, &r.error, piece_size), STORE_READ) << reason;
    r.ok = r.error.empty();
    if (r.ok) r.written = registry_text(tree.root);
    return r;
  }

 private:
  std::string dir_;
};

// Pieces start at key lines: pieces of every size from one byte up cut the file at each
// key line, and at each run of key lines. Read from a file, a few sizes show that each
// piece's bytes are read whole and in their place.
void expect_read_alike_however_cut(const std::string& file, const std::string& what)
{
  READING whole = read(file, IN_ONE_GO);
  for (std::size_t piece = 1; piece <= file.size(); piece++) {
    READING cut = read(file, piece);
    if (cut != whole) {
      ADD_FAILURE() << what << ", in pieces of " << piece << " bytes:\n" << cut << "\nin one go:\n" << whole;
      return;
    }
  }
  DISK_FILE disk;
  for (std::size_t piece : {1u, 7u, 40u, 1000u}) EXPECT_EQ(disk.read(file, piece), whole) << what << ", " << piece;
}

// Key lines before what each damaged file holds, so that cuts fall before, at and after
// the damage; the key named again is read in another piece than its first line.
const char GOOD_LINES[] = "key \"P\"\nvalue \"v\" 1 00\nkey \"P\" \"Q\"\nvalue \"w\" 1 -\nkey \"p\"\n";
constexpr int GOOD_LINE_COUNT = 5;

TEST(RegistryTextTest, DamageIsFoundAsInOneReadWhereverTheFileIsCut)
{
  for (const DAMAGED_REGISTRY_FILE& c : damaged_registry_files()) {
    READING whole = read(c.text, IN_ONE_GO);
    EXPECT_FALSE(whole.ok) << c.name;
    EXPECT_EQ(whole.error, c.error) << c.name;
    expect_read_alike_however_cut(c.text, c.name);

    std::size_t first_line = c.text.find('\n') + 1;
    std::string longer = c.text.substr(0, first_line) + GOOD_LINES + c.text.substr(first_line);
    READING later = read(longer, IN_ONE_GO);
    int line = 0;
    if (std::sscanf(c.error, "line %d:", &line) == 1 && line > 1) {
      std::string expected = c.error;
      expected.replace(5, std::to_string(line).size(), std::to_string(line + GOOD_LINE_COUNT));
      EXPECT_EQ(later.error, expected) << c.name;
    }
    expect_read_alike_however_cut(longer, std::string(c.name) + " after good lines");
  }
}

// Lines go on from the path of the line before, keys come again later in another case,
// in and out of order, and a key line may be shorter than the path it goes on from.
TEST(RegistryTextTest, KeysNamedAgainInOtherPiecesAreJoinedAsInOneRead)
{
  const std::string file =
      "TALO REGISTRY 1\nvalue \"top\" 4 01000000\nkey \"B\" \"y\"\nvalue \"one\" 1 -\nkey \"B\" \"y\" \"deep\"\n"
      "value \"two\" 3 AB\nkey \"B\"\nvalue \"b\" 1 -\nkey \"B\" \"y\" \"deep\"\nvalue \"three\" 1 -\nkey \"b\" \"x\"\n"
      "key \"A\"\nkey \"b\" \"Y\"\nvalue \"f%25ur\" 1 -\nkey \"B\"\nkey \"B\"\nvalue \"c\" 1 -\nkey \"C\" \"c\"\n"
      "key \"C\" \"b\"\nkey \"C\" \"a\"\nkey \"b\" \"x\" \"z\"\nvalue \"five\" 1 00\nend\n";
  READING whole = read(file, IN_ONE_GO);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.written,
            "TALO REGISTRY 1\nvalue \"top\" 4 01000000\nkey \"A\"\nkey \"B\"\nvalue \"b\" 1 -\nvalue \"c\" 1 -\n"
            "key \"B\" \"x\"\nkey \"B\" \"x\" \"z\"\nvalue \"five\" 1 00\nkey \"B\" \"y\"\nvalue \"one\" 1 -\n"
            "value \"f%25ur\" 1 -\nkey \"B\" \"y\" \"deep\"\nvalue \"two\" 3 ab\nvalue \"three\" 1 -\nkey \"C\"\n"
            "key \"C\" \"a\"\nkey \"C\" \"b\"\nkey \"C\" \"c\"\nend\n");
  expect_read_alike_however_cut(file, "keys named again");
}

// A file of keys in every order at several depths, named again in other cases, with
// escaped names and upper-case digits, large enough to be read on several threads.
std::string generated_file(std::uint32_t seed)
{
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = "TALO REGISTRY 1\n";
  int value = 0;
  char line[128];
  while (text.size() < 600 * 1024) {
    text += "key";
    int depth = 1 + pick(3);
    for (int d = 0; d < depth; d++) {
      int name = pick(d == 0 ? 4 : 40);
      std::snprintf(line, sizeof line, " \"%s%d%s\"", pick(2) ? "Key" : "KEY", name, pick(8) ? "" : "%22");
      text += line;
    }
    text += '\n';
    for (int v = pick(14); v > 0; v--) {
      std::snprintf(line, sizeof line, "value \"%s%d\" %d %s\n", pick(6) ? "Setting" : "%25s", value++, pick(5),
                    pick(4) ? "0A1b2C3d" : "-");
      text += line;
    }
  }
  return text + "end\n";
}

TEST(RegistryTextTest, ALargeFileReadOnSeveralThreadsIsTheFileReadInOneGo)
{
  std::string file = generated_file(11);
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(registry_read_threads(file.size()), 1u);
  }
  READING whole = read(file, IN_ONE_GO);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(read(file, 0), whole);
  for (std::size_t piece : {100u, 4099u, 65536u}) EXPECT_EQ(read(file, piece), whole) << piece;
  DISK_FILE disk;
  EXPECT_EQ(disk.read(file, 0), whole);
  EXPECT_EQ(disk.read(file, 0, file.size() - 1).error, "it is too large");

  // Damage near the end is found at its line, and a value named twice across the file.
  std::string damaged = file;
  damaged.insert(damaged.size() - 4, "value \"bad\" 1 0\n");
  int lines = 0;
  for (char c : damaged) lines += c == '\n';
  EXPECT_EQ(read(damaged, 0).error, "line " + std::to_string(lines - 1) + ": bad value data");
  EXPECT_EQ(read(damaged, 4099), read(damaged, IN_ONE_GO));
  std::string twice = file;
  twice.insert(twice.size() - 4, "key \"key0\"\nvalue \"x\" 1 -\n");
  twice.insert(twice.find('\n') + 1, "key \"Key0\"\nvalue \"X\" 1 -\n");
  EXPECT_EQ(read(twice, 0).error, "the value \"x\" is named twice in one key");
  EXPECT_EQ(read(twice, 4099), read(twice, IN_ONE_GO));
}

}  // namespace

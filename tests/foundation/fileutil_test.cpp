/*
 * Runs path search, binary name records, temporary names, folder creation, backup rotation and
 * file finding against real files. Each test works in its own new folder under /tmp, which the
 * fixture deletes afterwards. TempName adds the saving and restoring of TMP and the current
 * folder, because its tests change them for the whole process. The search calls share hidden state
 * too: find_first starts a search, find_next carries it on without an argument, and the teardown
 * ends it with find_close.
 */
#include "foundation/fileutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileUtil : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen letters over the six X's, so this must be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/talo_fileutil_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override
  {
    // Runs after tests that never searched as well, so find_close has to accept that no search is
    // open.
    find_close();
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before touch() returns.
  void touch(const std::string& name, const std::string& content = "x") const { std::ofstream(at(name)) << content; }
  bool has(const std::string& name) const { return fs::exists(at(name)); }
  std::string content(const std::string& name) const
  {
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    std::ifstream in(at(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir;
};

TEST_F(FileUtil, OpenOnPath)
{
  fs::create_directory(at("one"));
  fs::create_directory(at("two"));
  touch("two/x.lib");
  // One entry ends in a slash and the other does not. The path found below has a single slash, so
  // the separator is added only where it is lacking.
  std::string list = at("one") + ";" + at("two") + "/";

  FILE* f = open_on_path(list.c_str(), "x.lib", "r", 0);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(std::string(found_path()), at("two/x.lib"));

  // With a null mode nothing is opened: the result is a marker that must not be passed to fclose.
  EXPECT_EQ(open_on_path(list.c_str(), "x.lib", nullptr, 0), FOUND_MARK);
  EXPECT_EQ(open_on_path(list.c_str(), "y.lib", nullptr, 0), nullptr);
  EXPECT_EQ(open_on_path(list.c_str(), "y.lib", "r", 0), nullptr);

  // A name that exists as given wins over the list.
  std::string direct = at("one/x.lib");
  std::ofstream(direct) << "direct";
  EXPECT_EQ(open_on_path(list.c_str(), direct.c_str(), nullptr, 0), FOUND_MARK);
  EXPECT_EQ(std::string(found_path()), direct);

  // With the fallback a file to be written is made where the caller named it.
  std::string fresh = at("fresh.txt");
  f = open_on_path(list.c_str(), fresh.c_str(), "w", 1);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_TRUE(has("fresh.txt"));
}

TEST_F(FileUtil, DwordsAndNamesRoundTrip)
{
  std::string path = at("names.bin");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(write_dword(0x12345678, f));
  ASSERT_TRUE(write_name("R1", f));
  ASSERT_TRUE(write_name("", f));
  ASSERT_TRUE(write_name(std::string(255, 'n').c_str(), f));
  // The length is kept in one byte, so 255 characters is the longest name. A longer one is refused
  // before anything reaches the file, as the size below shows.
  EXPECT_FALSE(write_name(std::string(256, 'n').c_str(), f));
  fclose(f);
  // The dword takes 4 bytes, "R1" 1 + 2, the empty name 1 and the longest name 1 + 255, which
  // makes 264.
  EXPECT_EQ(fs::file_size(path), 4u + 3 + 1 + 256);

  f = fopen(path.c_str(), "rb");
  unsigned char first[4];
  ASSERT_EQ(fread(first, 1, 4, f), 4u);
  // The low byte is stored first, so 0x12345678 starts with 0x78 and ends with 0x12.
  EXPECT_EQ(first[0], 0x78);
  EXPECT_EQ(first[3], 0x12);
  rewind(f);
  EXPECT_EQ(read_dword(f), 0x12345678u);
  char buf[256];
  EXPECT_STREQ(read_name(buf, f), "R1");
  EXPECT_STREQ(read_name(buf, f), "");
  // Given no buffer, read_name allocates one with new[] and the caller has to free it with
  // delete[].
  char* owned = read_name(nullptr, f);
  EXPECT_EQ(std::string(owned), std::string(255, 'n'));
  delete[] owned;
  // At the end of the file: an empty name.
  EXPECT_STREQ(read_name(buf, f), "");
  fclose(f);
}

TEST_F(FileUtil, NameCutShortByTheEndIsAFailure)
{
  std::string path = at("short.bin");
  // The length byte promises five characters but two follow. That must give null, unlike a file
  // that ends before the length byte, which gives an empty name.
  std::ofstream(path, std::ios::binary) << '\x05' << "ab";
  FILE* f = fopen(path.c_str(), "rb");
  char buf[256];
  EXPECT_EQ(read_name(buf, f), nullptr);
  rewind(f);
  EXPECT_EQ(read_name(nullptr, f), nullptr);
  fclose(f);
}

class TempName : public FileUtil {
 protected:
  void SetUp() override
  {
    FileUtil::SetUp();
    const char* old = getenv("TMP");
    // Kept apart from the text so that the teardown can tell an unset TMP from one set to an empty
    // string.
    had_tmp = old != nullptr;
    if (old) saved_tmp = old;
    char cwd[PATH_SIZE];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd = cwd;
  }
  void TearDown() override
  {
    if (had_tmp)
      setenv("TMP", saved_tmp.c_str(), 1);
    else
      unsetenv("TMP");
    // The test may have moved into its own folder, so the process has to leave it before the base
    // teardown deletes it.
    ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
    FileUtil::TearDown();
  }
  bool had_tmp = false;
  std::string saved_tmp, saved_cwd;
};

TEST_F(TempName, CreatesFreshFilesInTmp)
{
  setenv("TMP", dir.c_str(), 1);
  char a[PATH_SIZE], b[PATH_SIZE];
  ASSERT_NE(make_temp_name(a, "NEVO"), nullptr);
  ASSERT_NE(make_temp_name(b, "NEVO"), nullptr);
  EXPECT_STRNE(a, b);
  for (const char* name : {a, b}) {
    std::string s = name;
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(s.rfind(dir + "/NEVO", 0), 0u) << s;
    // The parts are the folder, a slash, the four letters of "NEVO", four characters that make the
    // name unique, and ".TMP".
    EXPECT_EQ(s.size(), dir.size() + 1 + 4 + 4 + 4) << s;
    EXPECT_EQ(s.substr(s.size() - 4), ".TMP");
    EXPECT_TRUE(fs::exists(s)) << "the name is reserved by creating the file";
  }
}

TEST_F(TempName, UsesTheWholeCurrentFolder)
{
  unsetenv("TMP");
  // The long folder name makes a current folder that was cut short show up in the prefix check
  // below.
  std::string deep = dir + "/" + std::string(80, 'd');
  fs::create_directory(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  char name[PATH_SIZE];
  ASSERT_NE(make_temp_name(name, "T"), nullptr);
  EXPECT_EQ(std::string(name).rfind(deep + "/T", 0), 0u) << name;
}

TEST_F(TempName, FailsWhenTheFolderIsMissing)
{
  setenv("TMP", at("missing").c_str(), 1);
  char name[PATH_SIZE];
  EXPECT_EQ(make_temp_name(name, "T"), nullptr);
  // The buffer was not initialised, so the empty string must have been written by the failing
  // call.
  EXPECT_STREQ(name, "");
}

TEST_F(FileUtil, MakeDirPath)
{
  std::string path = at("a/b/c/");
  // make_dir_path edits its argument, here by removing the last slash, so it needs a writable,
  // terminated copy.
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back(0);
  EXPECT_EQ(make_dir_path(buf.data()), 0);
  EXPECT_EQ(std::string(buf.data()), at("a/b/c"));
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  // The last folder exists now: creating it again is what fails.
  EXPECT_NE(make_dir_path(buf.data()), 0);
}

TEST_F(FileUtil, BackupName)
{
  char out[PATH_SIZE];
  // The prefix goes on the last part of the path only, and "DBK" has no effect on these results.
  EXPECT_STREQ(backup_name(out, "/d/x.dsn", "DBK"), "/d/Backup of x.dsn");
  EXPECT_STREQ(backup_name(out, "x.dsn", "DBK"), "Backup of x.dsn");
}

TEST_F(FileUtil, RotateBackupsOneLetterSuffix)
{
  touch("m.mac", "file");
  touch("m.B1", "b1");
  touch("m.B2", "b2");
  touch("m.B3", "b3");
  // With a limit of 3 the old B3 is dropped, B2 becomes B3, B1 becomes B2 and the file itself
  // becomes B1.
  EXPECT_EQ(rotate_backups(at("m.mac").c_str(), "B", 3), 1);
  EXPECT_FALSE(has("m.mac"));
  EXPECT_EQ(content("m.B1"), "file");
  EXPECT_EQ(content("m.B2"), "b1");
  EXPECT_EQ(content("m.B3"), "b2");
  EXPECT_FALSE(has("m.B4"));
}

TEST_F(FileUtil, RotateBackupsTwoLetterSuffixLimitsCount)
{
  touch("m.mac", "file");
  for (int n = 1; n <= 9; n++) touch("m.BK" + std::to_string(n), "b" + std::to_string(n));
  // Only two letters of "BKX" are used, which leaves one digit in a three-character extension. The
  // limit of 12 therefore drops to 9, and the old BK9 is lost.
  EXPECT_EQ(rotate_backups(at("m.mac").c_str(), "BKX", 12), 1);
  EXPECT_EQ(content("m.BK1"), "file");
  for (int n = 2; n <= 9; n++) EXPECT_EQ(content("m.BK" + std::to_string(n)), "b" + std::to_string(n - 1));
  EXPECT_FALSE(has("m.BK10"));
}

TEST_F(FileUtil, RotateBackupsCases)
{
  // Nothing to do for a missing file.
  EXPECT_EQ(rotate_backups(at("none.mac").c_str(), "MB", 5), 1);
  // A backup in another case is found and moved on under the program's name.
  touch("m.mac", "file");
  touch("m.mb1", "old");
  EXPECT_EQ(rotate_backups(at("m.mac").c_str(), "MB", 5), 1);
  EXPECT_EQ(content("m.MB1"), "file");
  EXPECT_EQ(content("m.MB2"), "old");
  EXPECT_FALSE(has("m.mb1"));
}

// Another design's backups are never touched: names are matched as they are, and a design's
// name with wildcard characters in it is only a name.
TEST_F(FileUtil, RotateBackupsLeavesOtherDesignsAlone)
{
  const struct {
    const char* design;
    const char* other_backup;  // of another design in the same folder
  } cases[] = {
      {"m.mac", "M.MB1"},   {"M.mac", "m.MB2"}, {"a*.mac", "ab.MB1"},
      {"a?.mac", "ax.MB1"}, {"*.mac", "z.MB3"}, {"m.mac", "m.MB1.txt"},
  };
  for (const auto& c : cases) {
    touch(c.design, "file");
    touch(c.other_backup, "theirs");
    EXPECT_EQ(rotate_backups(at(c.design).c_str(), "MB", 2), 1) << c.design;
    // Swaps the three letters "mac" for the first backup's extension, so "a*.mac" gives "a*.MB1".
    std::string own = std::string(c.design).substr(0, std::string(c.design).size() - 3) + "MB1";
    EXPECT_EQ(content(own), "file") << c.design;
    EXPECT_EQ(content(c.other_backup), "theirs") << c.design;
    // Rows reuse design names: without a fresh folder the last row would start with the m.MB1 that
    // the first one made.
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
}

std::vector<std::string> found_names(const std::string& pattern, std::uint32_t filter)
{
  std::vector<std::string> names;
  // Names are copied out as strings at once, so the list does not depend on what find_next does to
  // the record.
  for (FINDREC* r = find_first(pattern.c_str(), filter); r; r = find_next()) names.push_back(r->long_name);
  return names;
}

TEST_F(FileUtil, FindByExtensionIgnoresCase)
{
  touch("b.LIB", "12345");
  touch("a.lib");
  touch("c.txt");
  touch(".hidden.lib");
  fs::create_directory(at("sub.lib"));

  // The search prints the entries it passes over, so the output is captured to check it and to
  // keep it out of the test log.
  testing::internal::CaptureStdout();
  // b.LIB was created first, so this order shows that the names come back sorted.
  EXPECT_EQ(found_names(at("*.lib"), 0), (std::vector<std::string>{"a.lib", "b.LIB"}));
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("skip [sub.lib]\n"), std::string::npos);
  EXPECT_NE(trace.find("skip [.hidden.lib]\n"), std::string::npos);

  testing::internal::CaptureStdout();
  EXPECT_EQ(found_names(at("*.lib"), FIND_DIRECTORY), (std::vector<std::string>{"a.lib", "b.LIB", "sub.lib"}));
  // FIND_DIRECTORY added folders to the plain files, whereas FIND_HIDDEN leaves the plain files
  // out.
  EXPECT_EQ(found_names(at("*.lib"), FIND_HIDDEN), (std::vector<std::string>{".hidden.lib"}));
  testing::internal::GetCapturedStdout();

  FINDREC* r = find_first(at("B.lib").c_str(), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->size, 5u);
  EXPECT_EQ(r->attributes, FIND_NORMAL);
  // The bits above the lowest nine hold the years since 1980, so 2020 is stored as 40.
  EXPECT_GE(r->write_date >> 9, 2020 - 1980);
  EXPECT_GT(r->written, 0u);
  EXPECT_EQ(find_next(), nullptr);
}

TEST_F(FileUtil, FindStarDotStarTakesNamesWithoutDot)
{
  touch("README");
  touch("x.y");
  testing::internal::CaptureStdout();
  std::vector<std::string> names = found_names(at("*.*"), 0);
  testing::internal::GetCapturedStdout();
  // "." and ".." are folders, passed over without FIND_DIRECTORY.
  EXPECT_EQ(names, (std::vector<std::string>{"README", "x.y"}));
  EXPECT_EQ(find_first(at("*.none").c_str(), 0), nullptr);
  EXPECT_EQ(find_first(at("missing/*").c_str(), 0), nullptr);
}

}  // namespace

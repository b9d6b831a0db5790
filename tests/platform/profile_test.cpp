#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/config_home.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a config home of its own, so a WIN.INI written by one test cannot change the
// defaults another expects.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override
  {
    dir = make_config_home("profile");
    // An empty path means the folder could not be made; stopping here keeps the test from writing
    // at "/talo" or "/t.ini".
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { remove_config_home(dir); }
  std::string get(const char* section, const char* key, const char* file = nullptr)
  {
    // Holds 63 characters and the NUL; expected values must be shorter than that to come back
    // whole.
    char buffer[64];
    if (file)
      GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, file);
    else
      GetProfileString(section, key, "<none>", buffer, sizeof buffer);
    return buffer;
  }
  std::string dir;
};

TEST_F(ProfileTest, RegionalSettingsHaveFixedDefaultsUntilWinIniSaysOtherwise)
{
  EXPECT_EQ(profile_folder(), dir + "/talo");
  EXPECT_EQ(get("intl", "sShortDate"), "M/d/yy");
  EXPECT_EQ(get("INTL", "STIME"), ":");
  // The caller's default is 5 but the result is 0, so a built-in setting wins over the default
  // passed in.
  EXPECT_EQ(GetProfileInt("intl", "iTime", 5), 0u);
  // A name in the section without a built-in value still falls back to the caller's default.
  EXPECT_EQ(get("intl", "sLongDateSuffix"), "<none>");
  EXPECT_EQ(get("windows", "device"), "<none>");
  ASSERT_TRUE(WriteProfileString("Intl", "sTime", "."));
  EXPECT_EQ(get("intl", "sTime"), ".");
  EXPECT_EQ(get("intl", "s1159"), "AM");  // the rest keep their defaults
  EXPECT_TRUE(fs::exists(dir + "/talo/WIN.INI"));
}

TEST_F(ProfileTest, WritesReplaceAndRemoveKeysAndSections)
{
  std::string file = dir + "/t.ini";
  ASSERT_TRUE(WritePrivateProfileString("One", "a", "1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("One", "b", "two words", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Two", "a", "3", file.c_str()));
  // The same section and key in other letter case must replace the "1", not add a second key
  // beside it.
  ASSERT_TRUE(WritePrivateProfileString("one", "A", "4", file.c_str()));
  EXPECT_EQ(get("ONE", "a", file.c_str()), "4");
  EXPECT_EQ(get("one", "b", file.c_str()), "two words");
  EXPECT_EQ(GetPrivateProfileInt("two", "a", 0, file.c_str()), 3u);
  // "two words" does not start with a number, so the default 9 comes back.
  EXPECT_EQ(GetPrivateProfileInt("one", "b", 9, file.c_str()), 9u);
  // A null value removes the key; further down a null key removes the whole section.
  ASSERT_TRUE(WritePrivateProfileString("One", "a", nullptr, file.c_str()));
  EXPECT_EQ(get("One", "a", file.c_str()), "<none>");
  ASSERT_TRUE(WritePrivateProfileString("Two", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(get("Two", "a", file.c_str()), "<none>");
  EXPECT_EQ(get("One", "b", file.c_str()), "two words");
}

TEST_F(ProfileTest, ReadsFilesWrittenElsewhere)
{
  std::string file = dir + "/dos.ini";
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the first read. The escape \x1A ends at the bracket, which is no hex digit.
  std::ofstream(file, std::ios::binary)
      << "; comment\r\n[Sec]\r\n  key = \"quoted value\" \r\nn=-12x\r\n\x1A[Late]\r\nk=v\r\n";
  EXPECT_EQ(get("sec", "KEY", file.c_str()), "quoted value");
  // The call returns an unsigned number, so it is cast back to see the sign; reading stops at the
  // x in "-12x".
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("sec", "n", 0, file.c_str())), -12);
  EXPECT_EQ(get("Late", "k", file.c_str()), "<none>");  // after the end-of-file mark
  // Five bytes leave room for four characters and the NUL, so "quoted value" is cut to "quot" and
  // the count returned is 4.
  char cut[5];
  EXPECT_EQ(GetPrivateProfileString("sec", "key", "", cut, sizeof cut, file.c_str()), 4u);
  EXPECT_STREQ(cut, "quot");
  ASSERT_TRUE(WritePrivateProfileString("Sec", "new", "x", file.c_str()));
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "; comment\r");  // what was there is kept, its line end too
}

// A write changes the one line it writes (or adds or takes away); every other byte of the
// file stays as it was: quotes, blanks, comments, line ends and what follows the end mark.
TEST_F(ProfileTest, AWriteChangesOnlyTheLineItWrites)
{
  const std::string dos =
      "; settings\r\n"
      "[Paths]\r\n"
      "Path=\" C:\\TALO \"\r\n"
      "\r\n"
      "; the window title\r\n"
      "Title=\"\"quoted\"\"\r\n"
      "Count=1\r\n"
      "\r\n"
      "[Other]\r\n"
      "k = v\r\n";
  const std::string unix_cut = "[A]\nx=1";
  // The [B] after the mark is not part of the settings, so a write to B must make a new section in
  // front of the mark.
  const std::string with_mark = "[A]\nx=1\n\x1A[B]\nold\n";
  // Here before is a reference, so its address tells which text a case started from; after is a
  // string of its own because several are computed. Removing the key cuts 7 bytes, the length of
  // "k = v" with its CR and LF.
  struct CASE {
    const char* name;
    const std::string& before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"replace", dos, "paths", "COUNT", "2",
       [&] {
         std::string t = dos;
         return t.replace(t.find("Count=1"), 7, "Count=2");
       }()},
      {"add to a section", dos, "Paths", "New", "x",
       [&] {
         std::string t = dos;
         // Adding 2 steps over the line end of Count=1, so the new line lands before the blank
         // line that parts the sections.
         return t.insert(t.find("\r\n\r\n[Other]") + 2, "New=x\r\n");
       }()},
      {"remove a key", dos, "Other", "k", nullptr, dos.substr(0, dos.size() - 7)},
      {"new section", dos, "Fresh", "a", "b", dos + "[Fresh]\r\na=b\r\n"},
      {"remove a section", dos, "other", nullptr, nullptr, dos.substr(0, dos.find("[Other]"))},
      {"last line without its end", unix_cut, "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"before the end mark", with_mark, "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n\x1A[B]\nold\n"},
  };
  std::string file = dir + "/keep.ini";
  for (const CASE& c : cases) {
    std::ofstream(file, std::ios::binary) << c.before;
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str())) << c.name;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, c.after) << c.name;
    // No case built on this text touches Path or Title. Reading strips one pair of quotes: the
    // blanks inside Path survive, and the doubled quotes of Title leave one pair.
    if (&c.before == &dos) {
      EXPECT_EQ(get("Paths", "Path", file.c_str()), " C:\\TALO ") << c.name;
      EXPECT_EQ(get("Paths", "Title", file.c_str()), "\"quoted\"") << c.name;
    }
  }
}

// Each write reads the file as it is under the file's lock, so writers in two processes
// keep each other's keys.
TEST_F(ProfileTest, TwoProcessesWritingOneFileKeepEachOthersKeys)
{
  std::string file = dir + "/shared.ini";
  std::ofstream(file, std::ios::binary) << "; kept\r\n[Shared]\r\nfirst=1\r\n";
  pid_t writers[2];
  for (int w = 0; w < 2; w++)
    writers[w] = start_child([&, w] {
      for (int i = 0; i < 500; i++) {
        // The writer's number is in the key, so the two never write the same key and a lost one
        // can be traced to its writer.
        std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (!WritePrivateProfileString("Shared", key.c_str(), key.c_str(), file.c_str())) return 1;
      }
      return 0;
    });
  // Both writers must have finished before the keys are counted.
  for (pid_t pid : writers) EXPECT_EQ(child_exit_code(pid), 0);
  int missing = 0;
  for (int w = 0; w < 2; w++)
    for (int i = 0; i < 500; i++) {
      std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
      missing += get("Shared", key.c_str(), file.c_str()) != key;
    }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(get("Shared", "first", file.c_str()), "1");
  std::ifstream in(file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "; kept\r");
  // Temporaries of a save carry ".new-" in their names; none may remain after a thousand writes.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

// A save killed before its rename leaves its temporary beside the file; the next write removes
// it once its writer is gone, and leaves a running writer's and other files' alone.
TEST_F(ProfileTest, AWriteRemovesWhatAnInterruptedSaveOfItsFileLeft)
{
  // A child that has already ended supplies a process number that belongs to no running writer.
  pid_t gone = start_child([] { return 0; });
  ASSERT_EQ(child_exit_code(gone), 0);
  const std::string file = dir + "/left.ini";
  const std::string dead = file + ".new-" + std::to_string(gone) + "-abc123";
  // Three names that must stay: one of a running process (the parent of this test), one of another
  // file, and one without a process number.
  const std::string kept[] = {file + ".new-" + std::to_string(getppid()) + "-abc123",
                              dir + "/other.ini.new-" + std::to_string(gone) + "-abc123", file + ".new-old"};
  std::ofstream(dead) << "half a save";
  for (const std::string& name : kept) std::ofstream(name) << "x";
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", file.c_str()));
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(name)) << name;
    fs::remove(name);
  }
  EXPECT_EQ(get("S", "k", file.c_str()), "v");
}

}  // namespace

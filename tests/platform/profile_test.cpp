#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/config_home.h"

namespace fs = std::filesystem;

namespace {

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override
  {
    dir = make_config_home("profile");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { remove_config_home(dir); }
  std::string get(const char* section, const char* key, const char* file = nullptr)
  {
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
  EXPECT_EQ(GetProfileInt("intl", "iTime", 5), 0u);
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
  ASSERT_TRUE(WritePrivateProfileString("one", "A", "4", file.c_str()));
  EXPECT_EQ(get("ONE", "a", file.c_str()), "4");
  EXPECT_EQ(get("one", "b", file.c_str()), "two words");
  EXPECT_EQ(GetPrivateProfileInt("two", "a", 0, file.c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileInt("one", "b", 9, file.c_str()), 9u);
  ASSERT_TRUE(WritePrivateProfileString("One", "a", nullptr, file.c_str()));
  EXPECT_EQ(get("One", "a", file.c_str()), "<none>");
  ASSERT_TRUE(WritePrivateProfileString("Two", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(get("Two", "a", file.c_str()), "<none>");
  EXPECT_EQ(get("One", "b", file.c_str()), "two words");
}

TEST_F(ProfileTest, ReadsFilesWrittenElsewhere)
{
  std::string file = dir + "/dos.ini";
  std::ofstream(file, std::ios::binary)
      << "; comment\r\n[Sec]\r\n  key = \"quoted value\" \r\nn=-12x\r\n\x1A[Late]\r\nk=v\r\n";
  EXPECT_EQ(get("sec", "KEY", file.c_str()), "quoted value");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("sec", "n", 0, file.c_str())), -12);
  EXPECT_EQ(get("Late", "k", file.c_str()), "<none>");  // after the end-of-file mark
  char cut[5];
  EXPECT_EQ(GetPrivateProfileString("sec", "key", "", cut, sizeof cut, file.c_str()), 4u);
  EXPECT_STREQ(cut, "quot");
  ASSERT_TRUE(WritePrivateProfileString("Sec", "new", "x", file.c_str()));
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "; comment");  // what was there is kept
}

}  // namespace

/*
 * Runs the config_* functions against two interchangeable stores, so that one set of expectations
 * holds whichever is in use. The fixture makes a private folder, opens a backend as the
 * process-wide current one, and drops it again before the folder goes. Test bodies write with the
 * put functions and read back with the get and read functions, going down to config_backend() or
 * the registry calls where those show too little. The ConfigStore tests at the end use no fixture
 * and set up and clean up for themselves.
 */
#include "foundation/config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/diskreg.h"
#include "foundation/winreg.h"
#include "platform/kernel/registry.h"
#include "tests/support/config_home.h"

namespace fs = std::filesystem;

namespace {

const char SETTINGS_KEY[] = "Software\\Zandrel Electronics\\TALO\\4.xx";

enum BACKEND { REGISTRY, SETTINGS_FILE };

// Every case runs over both backends: the registry in a private configuration folder,
// and the settings file in the same folder.
class ConfigTest : public testing::TestWithParam<BACKEND> {
 protected:
  void SetUp() override
  {
    // The folder has to exist before open(), because the settings file's path leads into it. If
    // the assertion fails the test body is skipped, but TearDown still runs.
    dir_ = make_config_home("config");
    ASSERT_FALSE(dir_.empty());
    open();
  }

  void TearDown() override
  {
    config_set_backend(nullptr);
    remove_config_home(dir_);
  }

  std::string settings_file() const { return config_settings_file(); }

  void open()
  {
    if (GetParam() == REGISTRY) {
      config_open_registry(HKEY_CURRENT_USER, SETTINGS_KEY);
    } else {
      // Reading a settings file prints a progress line for each key, which is kept out of the test
      // output.
      testing::internal::CaptureStdout();
      config_open_diskreg(settings_file().c_str());
      testing::internal::GetCapturedStdout();
    }
  }

  // Closes the store as the program does at exit and opens it again from disk.
  void reopen()
  {
    // Saving comes first, since the next line drops the store. The result cannot be asserted here
    // because it is 0 under the registry.
    config_save();
    config_set_backend(nullptr);
    open();
  }

  std::vector<std::string> subkeys(const char* key)
  {
    std::vector<std::string> names;
    while (const char* name = config_backend()->enum_next(key, REGENUM_KEYS)) names.push_back(name);
    return names;
  }

  std::string dir_;
};

INSTANTIATE_TEST_SUITE_P(Backends, ConfigTest, testing::Values(REGISTRY, SETTINGS_FILE),
                         [](const testing::TestParamInfo<BACKEND>& info) {
                           return info.param == REGISTRY ? "Registry" : "SettingsFile";
                         });

TEST_P(ConfigTest, BooleansAreReadFromTheirTextForms)
{
  // Case is ignored, but blanks and short forms are not accepted: "On" gives 1, while " yes" and
  // "Y" fall back. The default 7 cannot be mistaken for a parsed 0 or 1.
  const struct {
    const char* stored;  // null: no value
    int expected;        // with the default 7
  } cases[] = {
      {"yes", 1},  {"On", 1},    {"TRUE", 1}, {"1", 1},     {"no", 0},
      {"OFF", 0},  {"false", 0}, {"0", 0},    {" yes", 7},  {"Y", 7},
      {"yes ", 7}, {"", 7},      {"2", 7},    {nullptr, 7}, {"a text much longer than the thirty bytes read", 7},
  };
  for (const auto& c : cases) {
    // Removes the value of the previous row, so that the null row really finds none.
    config_delete_key("Bool");
    if (c.stored) {
      ASSERT_EQ(config_put_string("Bool", "Flag", c.stored), 1);
    }
    EXPECT_EQ(config_read_bool("Bool", "Flag", 7), c.expected) << (c.stored ? c.stored : "(none)");
  }
  config_put_int("Bool", "Number", 1);
  EXPECT_EQ(config_read_bool("Bool", "Number", 7), 7);  // a dword is not a boolean text
}

TEST_P(ConfigTest, ReadsTakeOnlyValuesOfTheRightTypeThatFit)
{
  // Twenty characters and the NUL make 21 stored bytes. A null key, an empty one and a lone
  // backslash all name the root, so values written through one form are read below through
  // another.
  ASSERT_EQ(config_put_string(nullptr, "Text", "twenty characters..."), 1);
  ASSERT_EQ(config_put_int(nullptr, "Count", -5), 1);
  const std::uint8_t block[3] = {1, 0, 2};
  ASSERT_EQ(config_put_binary("", "Block", block, 3), 1);

  char small[10];
  std::memset(small, '#', sizeof small);
  // A value that does not fit is refused whole rather than cut: 21 bytes into 10 gives -1.
  EXPECT_EQ(config_get_string(nullptr, "Text", small, sizeof small), -1);
  EXPECT_EQ(small[0], '#');  // untouched
  char big[32];
  EXPECT_EQ(config_get_string(nullptr, "text", big, sizeof big), 21);
  EXPECT_STREQ(big, "twenty characters...");

  std::int32_t out = 99;
  // A wrong type counts as no value: config_get_int fails and leaves its output alone, and
  // config_read_int gives the default, as for a missing name.
  EXPECT_FALSE(config_get_int(nullptr, "Text", &out));
  EXPECT_EQ(out, 99);
  EXPECT_EQ(config_read_int(nullptr, "Text", 42), 42);
  EXPECT_EQ(config_read_int(nullptr, "Missing", 42), 42);
  EXPECT_TRUE(config_get_int(nullptr, "Count", &out));
  EXPECT_EQ(out, -5);
  EXPECT_EQ(config_read_int("\\", "Count", 0), -5);

  std::uint8_t got[3] = {};
  EXPECT_EQ(config_get_binary(nullptr, "Block", got, 3), 3);
  EXPECT_EQ(got[2], 2);
  EXPECT_EQ(config_get_binary(nullptr, "Block", got, 2), -1);
  EXPECT_EQ(config_get_binary(nullptr, "Count", got, 3), -1);

  const struct {
    const char* name;
    int size;
  } sizes[] = {{"Text", 21}, {"Count", 4}, {"Block", 3}, {"Missing", -1}};
  for (const auto& s : sizes) EXPECT_EQ(config_value_size(nullptr, s.name), s.size) << s.name;
}

TEST_P(ConfigTest, DefaultsFillTheBufferWithoutOverrunningIt)
{
  REGBASE* reg = config_backend();
  char text[5];
  // A string default is cut to fit: 5 bytes take "abcd" and a NUL, and the NUL is counted in the
  // result. Its size is passed as 0, yet the text is used.
  EXPECT_EQ(reg->read_value("", "Missing", REGTYPE_STRING, text, sizeof text, "abcdefgh", 0), 5);
  EXPECT_STREQ(text, "abcd");
  std::uint8_t bytes[4] = {};
  const std::uint8_t def[4] = {1, 2, 3, 4};
  EXPECT_EQ(reg->read_value("", "Missing", REGTYPE_BINARY, bytes, 4, def, 4), 4);
  EXPECT_EQ(bytes[3], 4);
  std::uint8_t two[2] = {7, 7};
  // A binary default is not cut: four bytes into two gives -1 and leaves the buffer alone.
  EXPECT_EQ(reg->read_value("", "Missing", REGTYPE_BINARY, two, 2, def, 4), -1);
  EXPECT_EQ(two[0], 7);
  // A stored value that does not fit is treated like a missing one: 11 bytes into 5 brings in the
  // default "no", 3 bytes with its NUL.
  config_put_string("", "Long", "0123456789");
  EXPECT_EQ(reg->read_value("", "Long", REGTYPE_STRING, text, sizeof text, "no", 0), 3);
  EXPECT_STREQ(text, "no");
}

TEST_P(ConfigTest, SettingsSurviveClosingAndOpeningTheStore)
{
  config_put_string("Lib\\Order", "First", "DEVICE.LIB");
  config_put_int(nullptr, "TitleDelay", 1500);
  reopen();
  EXPECT_EQ(fs::exists(dir_ + "/talo/TALO.DAT"), GetParam() == SETTINGS_FILE);
  char buf[32] = {};
  EXPECT_EQ(config_get_string("lib\\ORDER", "first", buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "DEVICE.LIB");
  EXPECT_EQ(config_read_int(nullptr, "TitleDelay", 2000), 1500);
}

TEST_P(ConfigTest, ValueEnumerationGivesTypeLettersThenEndsAndStartsOver)
{
  const std::uint8_t b[1] = {0};
  config_put_binary("E", "b", b, 1);
  config_put_string("E", "s1", "x");
  // The null at the end resets the enumeration, so the second round must give the same list from
  // the start. In "ss1" the first s is the type and "s1" the name.
  for (int round = 0; round < 2; round++) {
    EXPECT_STREQ(config_enum_values("E"), "bb") << round;
    EXPECT_STREQ(config_enum_values("E"), "ss1") << round;
    EXPECT_EQ(config_enum_values("E"), nullptr) << round;
  }
  EXPECT_STREQ(config_enum_values("E"), "bb");
  EXPECT_EQ(config_enum_values(nullptr), nullptr);  // ends it early
  EXPECT_STREQ(config_enum_values("E"), "bb");
  config_enum_values(nullptr);
  EXPECT_EQ(config_enum_values("NoSuchKey"), nullptr);
}

TEST_P(ConfigTest, DeleteKeyRemovesTheWholeTree)
{
  const char* keys[] = {"Tree\\A\\A1", "Tree\\A\\A2", "Tree\\A\\A3", "Tree\\B", "Tree\\C\\C1\\C2", "Keep\\K"};
  for (const char* key : keys) config_put_int(key, "v", 1);
  config_put_int("Tree", "top", 1);
  // An enumeration in progress elsewhere is not disturbed by the deletion.
  config_put_string("Other", "x1", "1");
  config_put_string("Other", "x2", "2");
  ASSERT_STREQ(config_enum_values("Other"), "sx1");

  EXPECT_EQ(config_delete_key("Tree"), 1);
  EXPECT_STREQ(config_enum_values("Other"), "sx2");
  EXPECT_EQ(config_enum_values("Other"), nullptr);

  std::vector<std::string> left = subkeys("");
  std::set<std::string> names(left.begin(), left.end());
  EXPECT_EQ(names, (std::set<std::string>{"Keep", "Other"}));
  EXPECT_EQ(config_read_int("Keep\\K", "v", 0), 1);
  // Asks the registry itself, past the config layer, that the key is gone and not merely emptied.
  if (GetParam() == REGISTRY) {
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (std::string(SETTINGS_KEY) + "\\Tree").c_str(), 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(config_delete_key("Lib\\Missing"), 0);
}

TEST_P(ConfigTest, OverlongNamesAreHandledWithoutHarm)
{
  // Forty characters are over the 31 that a name in the settings file can have. That store refuses
  // the write, and the later read finds nothing and leaves buf alone.
  const std::string name(40, 'N');
  char buf[8] = "keep";
  int stored = config_put_string(nullptr, name.c_str(), "v");
  if (GetParam() == SETTINGS_FILE) {
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(config_get_string(nullptr, name.c_str(), buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "keep");
  } else {
    EXPECT_EQ(stored, 1);  // the registry takes long names
    EXPECT_EQ(config_get_string(nullptr, name.c_str(), buf, sizeof buf), 2);
  }
}

TEST(ConfigStore, NoBackendGivesDefaultsAndRefusesWrites)
{
  config_set_backend(nullptr);
  EXPECT_EQ(config_read_int(nullptr, "X", 3), 3);
  EXPECT_EQ(config_read_bool(nullptr, "X", 1), 1);
  EXPECT_EQ(config_put_string(nullptr, "X", "y"), 0);
  EXPECT_EQ(config_enum_values(""), nullptr);
  EXPECT_EQ(config_save(), 0);
}

TEST(ConfigStore, SaveWritesOnlyTheSettingsFile)
{
  char tmpl[] = "/tmp/talo-config-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/TALO.DAT";
  config_open_diskreg(file.c_str());
  config_put_int(nullptr, "A", 1);
  EXPECT_EQ(config_save(), 1);
  EXPECT_TRUE(fs::exists(file));
  // Set before the registry is opened, so that its data goes into the temporary folder.
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  config_open_registry(HKEY_CURRENT_USER, "Software");
  EXPECT_EQ(config_save(), 0);
  config_set_backend(nullptr);
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(tmpl);
}

TEST(ConfigStore, KeyPathsJoinWithOneBackslash)
{
  // Backslashes at the end of the base and at both ends of the sub path are dropped before one is
  // put between them. If either part is empty, none is added.
  const struct {
    const char* base;
    const char* sub;
    const char* joined;
  } cases[] = {
      {"Software\\X\\", "\\Sub\\", "Software\\X\\Sub"},
      {"Software\\X", "Sub", "Software\\X\\Sub"},
      {"Software\\X", nullptr, "Software\\X"},
      {"Software\\X\\\\", "", "Software\\X"},
      {"", "Sub\\", "Sub"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join_key_path(c.base, c.sub), c.joined)
        << (c.base ? c.base : "(null)") << " + " << (c.sub ? c.sub : "(null)");
}

TEST(ConfigStore, RegistryEnumerationNamesMultiStrings)
{
  char tmpl[] = "/tmp/talo-config-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  WINREG reg(HKEY_CURRENT_USER, "Software\\T");
  // The five bytes are a, NUL, b, NUL and the literal's own NUL, the empty string that ends a
  // multi-string.
  EXPECT_EQ(reg.write_value("", "M", 7, "a\0b\0", 5), 1);
  EXPECT_EQ(reg.write_value("", "E", 2, "%P%", 4), 1);
  EXPECT_STREQ(reg.enum_next("", REGENUM_VALUES), "mM");
  EXPECT_STREQ(reg.enum_next("", REGENUM_VALUES), "?E");
  EXPECT_EQ(reg.enum_next("", REGENUM_VALUES), nullptr);
  // A string stored without its NUL by someone else comes back terminated.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\T", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegSetValueEx(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
  RegCloseKey(key);
  char buf[4] = {'#', '#', '#', '#'};
  // The added NUL counts: 3 stored bytes need a buffer of 4, and one of 3 is refused and left
  // untouched.
  EXPECT_EQ(reg.read_value("", "Bare", REGTYPE_STRING, buf, 4), 4);
  EXPECT_STREQ(buf, "abc");
  char three[3] = {'#', '#', '#'};
  EXPECT_EQ(reg.read_value("", "Bare", REGTYPE_STRING, three, 3), -1);
  EXPECT_EQ(three[0], '#');
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(tmpl);
}

}  // namespace

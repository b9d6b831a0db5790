// The preferences block's layout, the load rules (size, signature, NULs,
// clamps, skip flag), the BOM scripts' 1,020-character limit and the save
// order that keeps old scripts when a write fails.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/messages.h"
#include "editor/paths.h"
#include "editor/preferences.h"
#include "foundation/config.h"
#include "foundation/winreg.h"
#include "platform/base/lebytes.h"
#include "platform/kernel/registry.h"
#include "tests/support/config_home.h"

namespace {

// Checks how the global prefs and bom_scripts are loaded from and saved to the config store. Load
// tests turn a PREFS into bytes with write_prefs_block, sometimes damage them, store them and let
// load_preferences bring them back. Messages raised on the way land in this vector through record,
// and FAILING_REG serves as the config backend so that one chosen write can fail. These globals
// outlive a test, so the fixture resets them before each one.
std::vector<std::string> messages;

// The kind letter becomes the first character, which is why the expected strings below begin with
// A or E.
void record(char kind, const char* text) { messages.push_back(std::string(1, kind) + text); }

// The registry backend, failing the write numbered fail_at (1-based).
class FAILING_REG : public WINREG {
 public:
  FAILING_REG() : WINREG(HKEY_CURRENT_USER, "Software\\TALO") {}
  int write_value(const char* key, const char* name, int type, const void* data, int size) override
  {
    // Counts before comparing, so the first write is number 1 and a fail_at of 0 never matches.
    // The failing write returns 0 without reaching WINREG, which leaves the stored value as it
    // was.
    if (++writes == fail_at) return 0;
    return WINREG::write_value(key, name, type, data, size);
  }
  // Runs on over all writes of a test, so a test that has already saved sets it back to zero
  // before it sets fail_at.
  int writes = 0;
  int fail_at = 0;
};

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override
  {
    home = make_config_home("editorprefs");
    ASSERT_FALSE(home.empty());
    // The pointer is kept after the hand-over so that a test can set writes and fail_at later on.
    reg = new FAILING_REG;
    config_set_backend(reg);
    editor_message_sink = record;
    messages.clear();
    prefs = PREFS{};
    // Takes the place of the default path that setup_paths_and_preferences fills in before
    // loading; a load that finds no usable block has to leave it alone.
    std::strcpy(prefs.library_path, "/u/talo;/d/talo");
    while (bom_scripts.count > 0) bom_scripts.remove_at(0);
    bom_scripts.add("Default", DEFAULT_BOM_SCRIPT);
  }
  void TearDown() override
  {
    config_set_backend(nullptr);
    editor_message_sink = standard_editor_message;
    remove_config_home(home);
  }
  // A failed ASSERT returns from this helper only, and the calling test carries on.
  void store_block(const uint8_t* block, int size) { ASSERT_TRUE(config_put_binary("", PREFS_VALUE, block, size)); }

  std::string home;
  FAILING_REG* reg = nullptr;
};

TEST_F(Prefs, DefaultBlockFieldByField)
{
  uint8_t b[PREFS_SIZE];
  // Makes skipped bytes visible: the zero checks on the path fields below would meet 0xEE wherever
  // the writer left a gap.
  std::memset(b, 0xEE, sizeof b);
  write_prefs_block(prefs, b);
  // 25 characters of text, the 0x1A byte and two zeros make up the 28 bytes; the library path
  // starts right after them.
  EXPECT_EQ(std::memcmp(b, "SYSTEM CONFIGURATION DATA\x1A\0\0", 28), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 28), "/u/talo;/d/talo");
  const struct {
    size_t offset, size;
    int64_t value;
  } fields[] = {
      {554, 2, 0},        {556, 2, 0},        {558, 2, 0},        {560, 4, 8},        {564, 2, 15},
      {566, 2, 1000},     {568, 2, 4},        {570, 2, 2},        {572, 2, 0},        {574, 2, 1},
      {576, 2, 1},        {578, 2, 1},        {844, 4, 10000},    {848, 4, 25400},    {852, 4, -1},
      {856, 4, 0},        {860, 4, 25400000}, {864, 4, 17780000}, {868, 4, 38100000}, {872, 4, 25400000},
      {876, 4, 53340000}, {880, 4, 38100000}, {884, 4, 81280000}, {888, 4, 53340000}, {892, 4, 111760000},
      {896, 4, 81280000}, {900, 4, 17780000}, {904, 4, 25400000},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.offset);
    const int64_t got =
        f.size == 4 ? static_cast<int32_t>(get_le32(b + f.offset)) : static_cast<int16_t>(get_le16(b + f.offset));
    EXPECT_EQ(got, f.value);
  }
  // the path fields are all zero past their text
  for (size_t i = 28 + 15; i < 292; i++) ASSERT_EQ(b[i], 0) << i;
  // The module path is empty by default, so its whole field of 262 bytes, from 292 to 553, is
  // zero.
  for (size_t i = 292; i < 554; i++) ASSERT_EQ(b[i], 0) << i;
  PREFS back;
  ASSERT_TRUE(read_prefs_block(back, b));
  uint8_t again[PREFS_SIZE];
  write_prefs_block(back, again);
  EXPECT_EQ(std::memcmp(b, again, sizeof b), 0);
}

TEST_F(Prefs, FreshStoreGivesDefaultsAndOneScript)
{
  // A missing block raises no message, unlike one of the wrong size or signature.
  load_preferences(false);
  EXPECT_TRUE(messages.empty());
  EXPECT_STREQ(prefs.library_path, "/u/talo;/d/talo");
  EXPECT_EQ(prefs.autosave_minutes, 15);
  ASSERT_EQ(bom_scripts.count, 1);
  EXPECT_STREQ(bom_scripts.get("Default"), DEFAULT_BOM_SCRIPT);
}

TEST_F(Prefs, StoredValuesLoadUnlessSkipped)
{
  PREFS stored;
  std::strcpy(stored.module_path, "/m");
  stored.autosave_minutes = 5;
  uint8_t b[PREFS_SIZE];
  write_prefs_block(stored, b);
  store_block(b, PREFS_SIZE);
  // Each script is a string value of its own under BOM_KEY, with the script's name as the value
  // name.
  ASSERT_TRUE(config_put_string(BOM_KEY, "Parts", "FIELD=PART,10\n"));
  ASSERT_TRUE(config_put_string(BOM_KEY, "Default", "REFWIDTH=8\n"));

  // The flag skips the block and the scripts alike, although both are in the store.
  load_preferences(true);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(prefs.autosave_minutes, 15);
  EXPECT_STREQ(prefs.module_path, "");
  ASSERT_EQ(bom_scripts.count, 1);
  EXPECT_STREQ(bom_scripts.get("Default"), DEFAULT_BOM_SCRIPT);

  load_preferences(false);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(prefs.autosave_minutes, 5);
  EXPECT_STREQ(prefs.module_path, "/m");
  ASSERT_EQ(bom_scripts.count, 2);
  EXPECT_STREQ(bom_scripts.get("Default"), "REFWIDTH=8\n");  // the stored one replaces the built-in
  EXPECT_STREQ(bom_scripts.get("Parts"), "FIELD=PART,10\n");
}

TEST_F(Prefs, WrongSizeOrSignatureAlertsAndKeepsDefaults)
{
  PREFS stored;
  stored.autosave_minutes = 5;
  uint8_t b[PREFS_SIZE];
  write_prefs_block(stored, b);
  ASSERT_TRUE(config_put_string(BOM_KEY, "Parts", "FIELD=PART,10\n"));
  // Round 0 stores intact bytes with a length of 900. Round 1 stores the right length but clears
  // byte 25, the 0x1A after the 25 characters of text, so comparing the readable text alone would
  // not catch it.
  for (int damage = 0; damage < 2; damage++) {
    SCOPED_TRACE(damage);
    uint8_t copy[PREFS_SIZE];
    std::memcpy(copy, b, sizeof b);
    if (damage == 1) copy[25] = 0;
    store_block(copy, damage == 0 ? 900 : PREFS_SIZE);
    messages.clear();
    load_preferences(false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "AIncompatible configuration information ignored...\n");
    EXPECT_EQ(prefs.autosave_minutes, 15);
    EXPECT_EQ(bom_scripts.count, 1);  // and the stored scripts stay unread
  }
}

TEST_F(Prefs, LoadedStringsTerminatedAndNumbersClamped)
{
  uint8_t b[PREFS_SIZE];
  write_prefs_block(prefs, b);
  // Fills the three path fields to their last byte with no NUL. Loading gives up that last byte to
  // a terminator, hence 263, 261 and 263 characters from fields of 264, 262 and 264 bytes.
  std::memset(b + 28, 'L', 264);
  std::memset(b + 292, 'M', 262);
  std::memset(b + 580, 'R', 264);
  // The rows also pin down signedness. 60000 at offset 566 has to be read as unsigned to come down
  // to 5000, since as a signed 16-bit value it is -5536. The -1 at 570 has to be read as signed to
  // come up to 0, since as 65535 it would be cut to the upper limit of 2 instead.
  const struct {
    size_t offset, size;
    int64_t stored, loaded;
  } cases[] = {
      {560, 4, 0x7FFFFFFF, 64}, {564, 2, 61, 60},
      {566, 2, 60000, 5000},    {568, 2, 11, 10},
      {570, 2, -1, 0},          {572, 2, 3, 2},
      {860, 4, 0, 2540000},     {864, 4, 0x7FFFFFFF, 162560000},
      {900, 4, -5, 2540000},    {904, 4, 2540000, 2540000},
  };
  for (const auto& c : cases) {
    if (c.size == 4)
      put_le32(b + c.offset, static_cast<uint32_t>(c.stored));
    else
      put_le16(b + c.offset, static_cast<uint16_t>(c.stored));
  }
  store_block(b, PREFS_SIZE);
  load_preferences(false);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(std::strlen(prefs.library_path), 263u);
  EXPECT_EQ(std::strlen(prefs.module_path), 261u);
  EXPECT_EQ(std::strlen(prefs.results_path), 263u);
  // Writing the loaded prefs out again lets the same offsets serve for checking the clamped
  // values.
  uint8_t out[PREFS_SIZE];
  write_prefs_block(prefs, out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const int64_t got =
        c.size == 4 ? static_cast<int32_t>(get_le32(out + c.offset)) : static_cast<int16_t>(get_le16(out + c.offset));
    EXPECT_EQ(got, c.loaded);
  }
  // grid minimum of zero comes up to one pixel
  put_le32(b + 560, 0);
  store_block(b, PREFS_SIZE);
  load_preferences(false);
  EXPECT_EQ(prefs.grid_min_pixels, 1);
}

TEST_F(Prefs, ScriptOf1020CharactersReadWhole)
{
  const std::string full(BOM_SCRIPT_MAX, 'x');
  ASSERT_TRUE(config_put_string(BOM_KEY, "Long", full.c_str()));
  // An empty stored script is not added to the list, so get returns null for it below.
  ASSERT_TRUE(config_put_string(BOM_KEY, "Empty", ""));
  load_preferences(false);
  ASSERT_TRUE(bom_scripts.get("Long"));
  EXPECT_EQ(std::string(bom_scripts.get("Long")), full);
  EXPECT_FALSE(bom_scripts.get("Empty"));
}

TEST_F(Prefs, SaveRoundTripsAndDropsRemovedScripts)
{
  prefs.autosave_minutes = 30;
  bom_scripts.add("A", "FIELD=A,1\n");
  bom_scripts.add("B", "FIELD=B,1\n");
  ASSERT_EQ(save_preferences(), 1);
  bom_scripts.remove_at(bom_scripts.find_index("A"));
  // This save has to delete the stored A as well as write what is left, or the load below would
  // find A again.
  ASSERT_EQ(save_preferences(), 1);
  EXPECT_TRUE(messages.empty());
  // With prefs reset, the 30 can only come from the store. bom_scripts still holds Default and B,
  // so A could return only by being loaded.
  prefs = PREFS{};
  load_preferences(false);
  EXPECT_EQ(prefs.autosave_minutes, 30);
  EXPECT_STREQ(prefs.library_path, "/u/talo;/d/talo");
  EXPECT_FALSE(bom_scripts.get("A"));
  EXPECT_STREQ(bom_scripts.get("B"), "FIELD=B,1\n");
  EXPECT_EQ(bom_scripts.count, 2);
}

TEST_F(Prefs, FailedScriptWriteKeepsOldScripts)
{
  load_preferences(false);
  bom_scripts.add("A", "old A");
  bom_scripts.add("B", "old B");
  ASSERT_EQ(save_preferences(), 1);
  // writes: block, then A, B, Default in name order; the third write is B
  bom_scripts.add("A", "new A");
  bom_scripts.add("B", "new B");
  // The first save has already advanced the counter; from zero, the block is write 1 again.
  reg->writes = 0;
  reg->fail_at = 3;
  EXPECT_EQ(save_preferences(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "EFailed to write some/all BOM scripts to registry!");
  reg->fail_at = 0;
  load_preferences(false);
  EXPECT_STREQ(bom_scripts.get("A"), "new A");
  // Memory held "new B" until this load, so "old B" comes from the store: old scripts are not
  // cleared before the new ones are written.
  EXPECT_STREQ(bom_scripts.get("B"), "old B");
  EXPECT_TRUE(bom_scripts.get("Default"));
}

TEST_F(Prefs, FailedBlockWriteSaysSo)
{
  // Nothing has been written yet in this test, so the first write of the save, the block, is the
  // one that fails.
  reg->fail_at = 1;
  EXPECT_EQ(save_preferences(), 0);
  // Further messages may follow; only the first one is fixed.
  ASSERT_GE(messages.size(), 1u);
  EXPECT_EQ(messages[0], "EFailed to write preferences to registry!");
}

}  // namespace

namespace {

TEST_F(Prefs, SetupFillsDefaultPathsThenLoads)
{
  setenv("XDG_DATA_HOME", "/Data", 1);
  setup_paths_and_preferences("/opt/Talo/bin/talo", false);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(program_paths.data_dir, "/opt/Talo/share/talo");
  EXPECT_STREQ(prefs.library_path, "/Data/talo;/opt/Talo/share/talo");
  EXPECT_STREQ(prefs.module_path, "/Data/talo/MODELS");
  EXPECT_STREQ(prefs.results_path, "/Data/talo/RESULTS");
  // a stored block replaces the defaults
  PREFS stored;
  std::strcpy(stored.library_path, "/mine");
  uint8_t b[PREFS_SIZE];
  write_prefs_block(stored, b);
  store_block(b, PREFS_SIZE);
  setup_paths_and_preferences("/opt/Talo/bin/talo", false);
  EXPECT_STREQ(prefs.library_path, "/mine");
  // too long a user folder: one alert, nothing cut
  const std::string deep = "/" + std::string(300, 'x');
  setenv("XDG_DATA_HOME", deep.c_str(), 1);
  // Skips the stored block, whose /mine would otherwise replace the fall-back path.
  setup_paths_and_preferences("/opt/Talo/bin/talo", true);
  // Comes before the ASSERT, which on failure would return early and leave the long folder in the
  // environment for later tests.
  unsetenv("XDG_DATA_HOME");
  // messages is not cleared between the setups, so a count of one also shows that the second was
  // silent and that three paths falling back share one alert.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string("A") + PATHS_TOO_LONG_MESSAGE);
  EXPECT_STREQ(prefs.library_path, "/opt/Talo/share/talo");
  EXPECT_STREQ(prefs.module_path, "");
  EXPECT_STREQ(prefs.results_path, "");
}

}  // namespace

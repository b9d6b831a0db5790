// A registry batch: its changes reach the root's file in one save at the end,
// nested batches save once at the outermost end, and reads inside the batch
// see its own changes.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/registry.h"
#include "tests/support/config_home.h"

namespace {

// Tells whether a file was saved in between: a save puts a new file in place, so the inode
// changes. Two missing files compare equal.
struct FILE_STATE {
  bool exists = false;
  ino_t ino = 0;
  bool operator==(const FILE_STATE&) const = default;
};

FILE_STATE state_of(const std::string& path)
{
  struct stat st;
  // Any failure of stat counts as a missing file, with inode 0.
  if (stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino};
}

// Gives the whole text of a file, or an empty string when it cannot be opened.
std::string text_of(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegistryBatch : public ::testing::Test {
 protected:
  void SetUp() override
  {
    home = make_config_home("regbatch");
    ASSERT_FALSE(home.empty());
    file = registry_folder() + "/HKEY_CURRENT_USER.reg";
    // Making the key outside a batch saves at once, so the file already exists when a test takes
    // its first state.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Batch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
  }
  void TearDown() override
  {
    RegCloseKey(key);
    remove_config_home(home);
  }
  // The size counts the NUL, so "1" is stored as two bytes.
  LONG set(const char* name, const char* text)
  {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
  }
  std::string get(const char* name)
  {
    char buffer[64] = {};
    DWORD size = sizeof buffer, type = 0;
    // The buffer starts zeroed and is larger than the texts used here, so it can be returned as a
    // C string.
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
      return "<none>";
    return buffer;
  }

  std::string home, file;
  HKEY key = nullptr;
};

TEST_F(RegistryBatch, ChangesReachTheFileTogetherAtTheEnd)
{
  const FILE_STATE before = state_of(file);
  ASSERT_TRUE(before.exists);
  RegBeginBatch();
  ASSERT_EQ(set("one", "1"), ERROR_SUCCESS);
  ASSERT_EQ(set("two", "2"), ERROR_SUCCESS);
  // Set and deleted within one batch, "one" must not reach the file at all.
  ASSERT_EQ(RegDeleteValue(key, "one"), ERROR_SUCCESS);
  ASSERT_EQ(set("three", "3"), ERROR_SUCCESS);
  EXPECT_EQ(get("two"), "2");  // the batch reads its own changes
  EXPECT_EQ(get("one"), "<none>");
  EXPECT_EQ(state_of(file), before);  // nothing written yet
  EXPECT_EQ(text_of(file).find("three"), std::string::npos);
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  const FILE_STATE after = state_of(file);
  EXPECT_NE(after, before);
  const std::string text = text_of(file);
  EXPECT_NE(text.find("two"), std::string::npos);
  EXPECT_NE(text.find("three"), std::string::npos);
  // Names stand in quotes in the file, so the search includes them and cannot match part of a
  // longer name.
  EXPECT_EQ(text.find("\"one\""), std::string::npos);
  // outside a batch every change is saved at once again
  ASSERT_EQ(set("four", "4"), ERROR_SUCCESS);
  // Compared with the state after the batch, not before it, so this shows a second save.
  EXPECT_NE(state_of(file), after);
}

TEST_F(RegistryBatch, NestedBatchesSaveAtTheOutermostEnd)
{
  const FILE_STATE before = state_of(file);
  RegBeginBatch();
  RegBeginBatch();
  ASSERT_EQ(set("inner", "x"), ERROR_SUCCESS);
  // Ending the inner batch succeeds but saves nothing, because the outer one is still open.
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  EXPECT_EQ(state_of(file), before);
  ASSERT_EQ(set("outer", "y"), ERROR_SUCCESS);
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  const std::string text = text_of(file);
  EXPECT_NE(text.find("inner"), std::string::npos);
  EXPECT_NE(text.find("outer"), std::string::npos);
  // One end too many is refused, which also shows that the two before it closed both levels.
  EXPECT_EQ(RegEndBatch(), ERROR_INVALID_PARAMETER);  // no batch open
}

TEST_F(RegistryBatch, EmptyBatchWritesNothing)
{
  const FILE_STATE before = state_of(file);
  RegBeginBatch();
  // A read, even of a missing value, is no change, so ending the batch must leave the same inode.
  EXPECT_EQ(get("none"), "<none>");
  EXPECT_EQ(RegEndBatch(), ERROR_SUCCESS);
  EXPECT_EQ(state_of(file), before);
}

}  // namespace

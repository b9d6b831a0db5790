/*
 * Tests the registry calls together with the text file that holds HKEY_CURRENT_USER, in a config
 * home made for each test. Data goes both ways: some tests make changes through the calls and then
 * look at the file, others plant a file and look at what the calls make of it. A process keeps
 * what it has read, so a test that needs a fresh read points XDG_CONFIG_HOME at another folder or
 * puts a new file in place. Child processes are used where the test needs rival writers, a lack of
 * access or a writer that has ended.
 */
#include "platform/kernel/registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/platform/registry_files.h"
#include "tests/support/child_process.h"
#include "tests/support/config_home.h"

namespace fs = std::filesystem;

namespace {

// Counts the places where part begins in text. The search goes on one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// Holds the config home and small wrappers around the calls; each test starts with an empty store.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override
  {
    dir_ = make_config_home("registry");
    ASSERT_FALSE(dir_.empty());
  }

  void TearDown() override { remove_config_home(dir_); }

  // The store follows this variable while the process runs, so changing it moves HKEY_CURRENT_USER
  // to the file in the other folder.
  void point_at(const std::string& config_home) { setenv("XDG_CONFIG_HOME", config_home.c_str(), 1); }

  // A forked child holds the parent's reading of the file: looking at another folder once
  // makes it read the file again, as a process of its own would.
  void forget_what_was_read()
  {
    point_at(dir_ + "/elsewhere");
    RegCloseKey(HKEY_CURRENT_USER);
    // The names are thrown away; the listing is here to make the store turn to the other folder
    // before the variable is set back.
    key_names(HKEY_CURRENT_USER);
    point_at(dir_);
  }

  std::string user_file() const { return dir_ + "/talo/HKEY_CURRENT_USER.reg"; }

  // Binary mode gives the bytes as they are; a file that cannot be opened gives an empty string.
  std::string read_text(const std::string& path) const
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Makes the folders first, so a test can plant a file before the store has made its own. The
  // stream is closed when the statement ends, so the text is on disk on return.
  void write_text(const std::string& path, const std::string& text) const
  {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
  // the test goes on with whatever handle was set, null if none was. The caller closes the handle.
  HKEY create(const char* path, REGSAM access = KEY_ALL_ACCESS)
  {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
  }

  // Stores the text with its NUL, so the size is one more than its length.
  LONG set_string(HKEY key, const char* name, const char* text)
  {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
  }

  std::string query_string(HKEY key, const char* name)
  {
    char buf[256] = {};
    DWORD type = 0, size = sizeof buf;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      return "<none>";
    // Drops the NUL that was stored with the text. A size of 0 is kept apart, since 0 - 1 would
    // wrap round to a huge length.
    return std::string(buf, size ? size - 1 : 0);
  }

  // Lists the subkeys by index from 0 until a call no longer succeeds, so the order is the one the
  // store gives.
  std::vector<std::string> key_names(HKEY key)
  {
    std::vector<std::string> names;
    char buf[300];
    for (DWORD i = 0; RegEnumKey(key, i, buf, sizeof buf) == ERROR_SUCCESS; i++) names.push_back(buf);
    return names;
  }

  std::vector<std::string> value_names(HKEY key)
  {
    std::vector<std::string> names;
    char buf[300];
    for (DWORD i = 0;; i++) {
      // The size goes in as the room in the buffer and comes out as the length of the name, so it
      // has to be set again for each value.
      DWORD size = sizeof buf;
      if (RegEnumValue(key, i, buf, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(buf);
    }
    return names;
  }

  std::string dir_;
};

TEST_F(RegistryTest, TypedValuesAreStoredAndSurviveAFreshRead)
{
  HKEY key = create("Software\\Zandrel Electronics\\TALO\\4.xx");
  ASSERT_NE(key, nullptr);
  DWORD delay = 2000;
  // Holds a zero byte and bytes above 0x7F, which would be lost or changed if the data were
  // handled as text.
  BYTE block[5] = {0, 1, 2, 0xFE, 0xFF};
  EXPECT_EQ(set_string(key, "DruvExec", "druv.exe"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "TitleDelay", 0, REG_DWORD, reinterpret_cast<BYTE*>(&delay), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "Block", 0, REG_BINARY, block, sizeof block), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Another folder holding a copy of the file must give the same tree, read from disk.
  std::string other = dir_ + "/copy";
  fs::create_directories(other + "/talo");
  fs::copy_file(user_file(), other + "/talo/HKEY_CURRENT_USER.reg");
  point_at(other);
  // The path is given in other letter case than it was created with, so this also checks that
  // lookup in a tree read from disk ignores case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\ZANDREL ELECTRONICS\\talo\\4.XX", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(query_string(key, "druvexec"), "druv.exe");
  DWORD type = 0, value = 0, size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "TitleDelay", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 2000u);
  BYTE got[5] = {};
  // The last query left 4 here; without a new value the five bytes would not fit.
  size = sizeof got;
  EXPECT_EQ(RegQueryValueEx(key, "Block", nullptr, &type, got, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(got, block, 5), 0);
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsSizeShortBuffersAndMissingValues)
{
  HKEY key = create("Q");
  set_string(key, "Text", "0123456789");
  DWORD type = 0, size = 0;
  // With no buffer the call reports the type and the size needed: ten digits and the NUL make 11.
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 11u);
  char small[4] = {'x', 'x', 'x', 'x'};
  size = sizeof small;
  // When the buffer is too short, the size needed is reported again and the buffer stays
  // untouched, as the 'x' below shows.
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(RegQueryValueEx(key, "Absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Q\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the handle null.
  EXPECT_EQ(missing, nullptr);
  RegCloseKey(key);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndEnumeratedByIndex)
{
  HKEY key = create("E");
  // Made out of order on purpose, so the sorted listing below cannot come from the order of
  // creation.
  for (const char* sub : {"beta", "Alpha", "gamma"}) RegCloseKey(create((std::string("E\\") + sub).c_str()));
  DWORD disposition = 0;
  HKEY again = nullptr;
  // Creating a key that exists opens it; the disposition is what tells the two apart.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "e\\ALPHA", 0, nullptr, 0, KEY_READ, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(again);
  set_string(key, "Zeta", "1");
  set_string(key, "alpha", "2");
  set_string(key, "ZETA", "3");  // replaces Zeta in place

  // Subkeys are listed by name without regard to case, while values keep the order in which they
  // were first set.
  EXPECT_EQ(key_names(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(value_names(key), (std::vector<std::string>{"Zeta", "alpha"}));
  EXPECT_EQ(query_string(key, "zeta"), "3");

  char name[3];
  EXPECT_EQ(RegEnumKey(key, 0, name, sizeof name), ERROR_MORE_DATA);  // "Alpha" needs 6
  EXPECT_EQ(RegEnumKey(key, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
  // One byte too few: "alpha" needs 5 characters and the NUL.
  DWORD size = 5, data_size = 0, type = 0;
  char value_name[5];
  EXPECT_EQ(RegEnumValue(key, 1, value_name, &size, nullptr, &type, nullptr, &data_size), ERROR_MORE_DATA);
  char big[16];
  size = 6;  // "alpha" and its NUL, exactly
  EXPECT_EQ(RegEnumValue(key, 1, big, &size, nullptr, &type, nullptr, &data_size), ERROR_SUCCESS);
  // On return the size leaves out the NUL, so 6 went in and 5 comes out.
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(type, REG_SZ);
  // The data is "2" and its NUL.
  EXPECT_EQ(data_size, 2u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyTakesOnlyLeavesAndOldHandlesSeeItGone)
{
  HKEY parent = create("D");
  HKEY child = create("D\\Child");
  // D still has a subkey, so it cannot be deleted yet.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "D"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_SUCCESS);
  // The handle itself is still valid, so the error names the deleted key and not a bad handle; it
  // must still be closed.
  EXPECT_EQ(set_string(child, "X", "y"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_FILE_NOT_FOUND);
  // An open handle to D does not stop the delete; once Child is gone, D is a leaf.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "D"), ERROR_SUCCESS);
  // Without a name this would mean the root itself, which is refused.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(child);
  RegCloseKey(parent);

  HKEY key = create("V");
  set_string(key, "A", "1");
  EXPECT_EQ(RegDeleteValue(key, "a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "a"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(value_names(key).empty());
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreCheckedForValidityAndRights)
{
  // The rights asked for here belong to the handle, not to the key: the same key is opened again
  // below with other rights.
  HKEY read_only = create("R", KEY_READ);
  EXPECT_EQ(set_string(read_only, "A", "1"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(read_only, "A"), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyEx(read_only, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED);
  HKEY write_only = create("R", KEY_SET_VALUE);
  EXPECT_EQ(set_string(write_only, "A", "1"), ERROR_SUCCESS);
  DWORD size = 0;
  // The right to set values does not include reading them, not even their size.
  EXPECT_EQ(RegQueryValueEx(write_only, "A", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(read_only), ERROR_SUCCESS);
  // Closing ends the handle, so a second close and a later write are both refused as an invalid
  // handle.
  EXPECT_EQ(RegCloseKey(read_only), ERROR_INVALID_HANDLE);
  EXPECT_EQ(set_string(read_only, "A", "1"), ERROR_INVALID_HANDLE);
  RegCloseKey(write_only);
}

TEST_F(RegistryTest, OverlongNamesAndDataAreRefused)
{
  // One character over the limit.
  std::string long_key(REG_MAX_KEY_NAME + 1, 'k');
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, long_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  std::string deep;
  // The loop runs up to and including the limit, so the path has one level too many, though each
  // name is short.
  for (std::size_t i = 0; i <= REG_MAX_DEPTH; i++) deep += "k\\";
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  key = create("L");
  std::string long_value(REG_MAX_VALUE_NAME + 1, 'v');
  EXPECT_EQ(set_string(key, long_value.c_str(), "x"), ERROR_INVALID_PARAMETER);
  // One byte over the limit; the vector is filled with zeros, so the size is the only thing to
  // object to.
  std::vector<BYTE> big(REG_MAX_DATA + 1);
  EXPECT_EQ(RegSetValueEx(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, OddNamesAndEmptyDataSurviveTheFile)
{
  // Covers the empty name and the characters that could break a line-based file with quoted names
  // and % escapes: quotes, the percent sign, tab and line feed. The last name holds UTF-8 bytes.
  // Each name is also stored as its own value.
  const std::string names[] = {
      "", "with \"quote\"", "100%", "tab\there", "line\nbreak", "back\\slash", "\xC3\xA9t\xC3\xA9"};
  HKEY key = create("Odd\\\xC3\xA9 %\"");
  for (const std::string& name : names) EXPECT_EQ(set_string(key, name.c_str(), name.c_str()), ERROR_SUCCESS) << name;
  // A null pointer is allowed when the size is 0.
  EXPECT_EQ(RegSetValueEx(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(key);

  std::string other = dir_ + "/copy";
  fs::create_directories(other + "/talo");
  fs::copy_file(user_file(), other + "/talo/HKEY_CURRENT_USER.reg");
  // From here on reads come from the copy on disk, not from the tree held in memory.
  point_at(other);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Odd\\\xC3\xA9 %\"", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const std::string& name : names) EXPECT_EQ(query_string(key, name.c_str()), name) << name;
  // Starts at 99, so the 0 checked below must have been set by the call.
  DWORD type = 0, size = 99;
  EXPECT_EQ(RegQueryValueEx(key, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(type, REG_BINARY);
  RegCloseKey(key);
  // One line per key and value, so a person can read the file.
  EXPECT_EQ(read_text(other + "/talo/HKEY_CURRENT_USER.reg").substr(0, 16), "TALO REGISTRY 1\n");
}

TEST_F(RegistryTest, EveryChangeReplacesTheFileWhole)
{
  HKEY key = create("A");
  std::string before = read_text(user_file());
  // Creating a key already writes the file, before any value is set.
  EXPECT_EQ(before, "TALO REGISTRY 1\nkey \"A\"\nend\n");
  set_string(key, "N", "v");
  // The 1 is REG_SZ, and 7600 is the letter v (hex 76) followed by its NUL.
  EXPECT_EQ(read_text(user_file()), "TALO REGISTRY 1\nkey \"A\"\nvalue \"N\" 1 7600\nend\n");
  RegCloseKey(key);
  int files = 0;
  // The lock file is meant to stay beside the registry file, so it is not counted.
  for (const auto& entry : fs::directory_iterator(dir_ + "/talo"))
    if (entry.path().extension() != ".lock") files++;
  EXPECT_EQ(files, 1);  // no temporary file left behind
  struct stat st;
  ASSERT_EQ(stat(user_file().c_str(), &st), 0);
  // The file can be read and written by its owner alone, and the folder below is just as closed.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir_ + "/talo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, AFileChangedByAnotherProgramIsReadAgain)
{
  HKEY key = create("Shared");
  set_string(key, "Who", "us");
  // Written under another name and renamed into place, as another program's save would do. The
  // bytes 74 68 65 6d 00 spell "them" and its NUL.
  write_text(user_file() + ".new", "TALO REGISTRY 1\nkey \"Shared\"\nvalue \"Who\" 1 7468656d00\nend\n");
  fs::rename(user_file() + ".new", user_file());
  // The handle was opened before the file was replaced and still finds its key in the new one.
  EXPECT_EQ(query_string(key, "Who"), "them");
  RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty)
{
  for (const DAMAGED_REGISTRY_FILE& c : damaged_registry_files()) {
    write_text(user_file(), c.text);
    // Captures just the open, which is the call that reads the damaged file and reports it.
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    LONG r = RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key);
    std::string message = testing::internal::GetCapturedStderr();
    // Several of these texts hold a key "A", yet it is not found: nothing is taken over from a
    // damaged file, not even the part before the damage.
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND) << c.name;
    EXPECT_NE(message.find("damaged"), std::string::npos) << c.name;
    EXPECT_NE(message.find(c.error), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(read_text(user_file() + ".bad"), c.text) << c.name;
    // The file was moved rather than copied, and opening for reading does not write a new one.
    EXPECT_FALSE(fs::exists(user_file())) << c.name;
    // Frees the name for the next case; otherwise its file would be kept as ".bad.1".
    fs::remove(user_file() + ".bad");
  }
}

TEST_F(RegistryTest, KeysInAnyOrderInTheFileAreListedInNameOrder)
{
  // The subkey "B" "z" stands before the line of "B" itself, and "y" comes after a value of B, so
  // neither parents first nor sorted order may be relied on when reading.
  write_text(user_file(),
             "TALO REGISTRY 1\nkey \"c\"\nkey \"B\" \"z\"\nkey \"B\"\nvalue \"v\" 4 01000000\n"
             "key \"B\" \"y\"\nkey \"a\"\nend\n");
  EXPECT_EQ(key_names(HKEY_CURRENT_USER), (std::vector<std::string>{"a", "B", "c"}));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "b", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(key_names(key), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(value_names(key), (std::vector<std::string>{"v"}));
  RegCloseKey(key);
}

// A key that comes again later in the file is one key: its values stay in the order of the
// file and the first spelling of each name is kept; escaped names and upper-case digits
// read as written by hand, and the file is written back in its own form.
TEST_F(RegistryTest, AKeyNamedAgainInTheFileIsOneKeyWithItsValuesInFileOrder)
{
  // The key A\B is named three times, the last time with %42 for its B, and it gets one value each
  // time. %72 is the letter r, so the third value is "three"; the single dash stands for empty
  // data.
  write_text(
      user_file(),
      "TALO REGISTRY 1\nkey \"A\" \"B\"\nvalue \"one\" 1 6f6e6500\nkey \"C\"\nkey \"a\" \"b\"\n"
      "value \"Two\" 3 ABCD\nkey \"a\" \"%42\"\nvalue \"th%72ee\" 1 -\nkey \"A\"\nvalue \"top\" 4 01000000\nend\n");
  EXPECT_EQ(key_names(HKEY_CURRENT_USER), (std::vector<std::string>{"A", "C"}));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "a\\b", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(value_names(key), (std::vector<std::string>{"one", "Two", "three"}));
  EXPECT_EQ(query_string(key, "ONE"), "one");
  BYTE data[4] = {};
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(RegQueryValueEx(key, "two", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, 2u);
  EXPECT_EQ(data[0], 0xAB);
  EXPECT_EQ(data[1], 0xCD);
  // The query before left 2 here, so the room in the buffer is stated anew.
  size = sizeof data;
  EXPECT_EQ(RegQueryValueEx(key, "three", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
  // The spellings "B", "b" and "%42" gave one subkey, listed as first written.
  EXPECT_EQ(key_names(key), (std::vector<std::string>{"B"}));
  EXPECT_EQ(value_names(key), (std::vector<std::string>{"top"}));
  RegCloseKey(key);

  // Reading alone does not rewrite the file; this change makes the store save the whole tree in
  // its own form, with merged keys, lower-case digits and no needless escapes.
  key = create("C");
  set_string(key, "N", "v");
  RegCloseKey(key);
  EXPECT_EQ(read_text(user_file()),
            "TALO REGISTRY 1\nkey \"A\"\nvalue \"top\" 4 01000000\nkey \"A\" \"B\"\nvalue \"one\" 1 6f6e6500\n"
            "value \"Two\" 3 abcd\nvalue \"three\" 1 -\nkey \"C\"\nvalue \"N\" 1 7600\nend\n");
}

// A file that exists but cannot be read is no damage: it is reported once, reads give
// nothing and writes fail, and the file is still whole when the process has gone.
TEST_F(RegistryTest, AFileThatCannotBeReadIsReportedAndNeverReplaced)
{
  HKEY key = create("Keep");
  set_string(key, "Path", "C:\\TALO");
  RegCloseKey(key);
  const std::string before = read_text(user_file());
  // Separate bits, so the one number a child returns shows which of the three checks held; 7 means
  // all of them.
  enum { OPEN_REFUSED = 1, WRITE_REFUSED = 2, STILL_REFUSED = 4 };
  // Runs in the child: tries a read and a write, calls release to lift whatever blocks the file,
  // then tries both again. Each bit is set when the call failed as it should.
  auto attempt = [&](auto release) {
    HKEY k = nullptr;
    int got = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Keep", 0, KEY_READ, &k) == ERROR_CANTREAD) got |= OPEN_REFUSED;
    if (set_string(HKEY_CURRENT_USER, "New", "value") != ERROR_SUCCESS) got |= WRITE_REFUSED;
    release();
    // Once the file can be read again, this process still keeps its hands off it.
    if (set_string(HKEY_CURRENT_USER, "Later", "value") != ERROR_SUCCESS &&
        RegOpenKeyEx(HKEY_CURRENT_USER, "Keep", 0, KEY_READ, &k) == ERROR_CANTREAD)
      got |= STILL_REFUSED;
    return got;
  };

  std::string message;
  int got = in_child(
      [&] {
        // Must come before the descriptors run out, so that the store has let go of the parent's
        // reading when the file itself becomes unreadable.
        forget_what_was_read();
        // No descriptors left: the file cannot even be opened.
        rlimit limit{64, 64};
        // A low limit applies to this child alone and lets the loop below run out after at most 64
        // descriptors.
        setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<int> taken;
        // Opens until open fails, which leaves none for the store.
        for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
        // Closing them makes the file readable again, so the last check shows that the store
        // remembers the failure rather than meeting it again.
        return attempt([&] {
          for (int fd : taken) close(fd);
        });
      },
      &message);
  EXPECT_EQ(got, OPEN_REFUSED | WRITE_REFUSED | STILL_REFUSED);
  // Four calls fail in the child, but the report comes once.
  EXPECT_EQ(count_of(message, "cannot be read"), 1u) << message;
  EXPECT_NE(message.find(user_file()), std::string::npos) << message;
  // The system's own reason is part of the message, here too many open files.
  EXPECT_NE(message.find(std::strerror(EMFILE)), std::string::npos) << message;

  // Another user's process (or, run unprivileged, the file's own mode) cannot read it.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // Others may enter both folders, so what stops the child is the mode of the file and not the way
  // to it.
  fs::permissions(dir_ + "/talo", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  got = in_child(
      [&] {
        forget_what_was_read();
        // Root may read a file whatever its mode, so the child becomes another user. The group is
        // changed first, because after setuid it would no longer have the right to. 100 is outside
        // the three bits and marks a failed switch.
        if (getuid() == 0) {
          if (setgid(65534) != 0 || setuid(65534) != 0) return 100;
        } else {
          // Without root the child owns the file, so taking away its mode is what makes the open
          // fail.
          chmod(user_file().c_str(), 0);
        }
        // Nothing is released here; the file stays closed to the child for the second round too.
        return attempt([&] {});
      },
      &message);
  // Gives the mode back that the child may have taken away, or the text could not be read for the
  // comparison below.
  chmod(user_file().c_str(), 0600);
  EXPECT_EQ(got, OPEN_REFUSED | WRITE_REFUSED | STILL_REFUSED);
  EXPECT_NE(message.find(std::strerror(EACCES)), std::string::npos) << message;

  EXPECT_EQ(read_text(user_file()), before);
  EXPECT_FALSE(fs::exists(user_file() + ".bad"));
}

TEST_F(RegistryTest, EachDamagedFileIsKeptUnderANameOfItsOwn)
{
  const char* texts[] = {"damaged one\n", "damaged two\n", "damaged three\n"};
  // The first free name is used: ".bad", then numbers from 1.
  const char* kept[] = {".bad", ".bad.1", ".bad.2"};
  for (int i = 0; i < 3; i++) {
    write_text(user_file(), texts[i]);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    std::string message = testing::internal::GetCapturedStderr();
    // The blank after the name matters: without it ".bad" would also match a message that says
    // ".bad.1".
    EXPECT_NE(message.find("kept as " + user_file() + kept[i] + " "), std::string::npos) << message;
  }
  // Checked after the third file was set aside, so a later one that overwrote an earlier one would
  // show.
  for (int i = 0; i < 3; i++) EXPECT_EQ(read_text(user_file() + kept[i]), texts[i]);
}

TEST_F(RegistryTest, TwoProcessesWritingOneKeyKeepEachOthersValues)
{
  // Made before the fork, so both children can open the key and neither has to create it.
  RegCloseKey(create("Shared"));
  pid_t writers[2];
  for (int w = 0; w < 2; w++) {
    writers[w] = fork();
    // The child leaves through _exit in each case, so it never runs the rest of the test or the
    // parent's clean-up. Status 1 means the open failed, 2 a write.
    if (writers[w] == 0) {
      HKEY key = nullptr;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "Shared", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) _exit(1);
      for (int i = 0; i < 500; i++) {
        std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (set_string(key, name.c_str(), name.c_str()) != ERROR_SUCCESS) _exit(2);
      }
      _exit(0);
    }
  }
  // Both writers have to be done before the values are counted.
  for (pid_t pid : writers) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  HKEY key = create("Shared");
  std::vector<std::string> names = value_names(key);
  // Two writers with 500 names each; a save made from an old reading of the file would drop some
  // of the other's.
  EXPECT_EQ(names.size(), 1000u);
  EXPECT_EQ(query_string(key, "w0-499"), "w0-499");
  EXPECT_EQ(query_string(key, "w1-0"), "w1-0");
  RegCloseKey(key);
}

TEST_F(RegistryTest, OpeningAStoreRemovesWhatInterruptedSavesOfItLeft)
{
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process number; after this the number
  // belongs to no process.
  waitpid(gone, nullptr, 0);
  const std::string dead = ".new-" + std::to_string(gone) + "-abc123";
  // The parent of the test is still running, so a temporary with its number looks like a save in
  // progress.
  const std::string running = ".new-" + std::to_string(getppid()) + "-abc123";
  std::string fresh = dir_ + "/fresh";
  std::string folder = fresh + "/talo/";
  write_text(folder + "HKEY_CURRENT_USER.reg", "TALO REGISTRY 1\nkey \"A\"\nend\n");
  // What has to stay: a running writer's temporary, one of another root's file, one without a
  // process number, and a damaged file that was set aside.
  const std::string left[] = {"HKEY_CURRENT_USER.reg" + running, "HKEY_LOCAL_MACHINE.reg" + dead,
                              "HKEY_CURRENT_USER.reg.new-old", "HKEY_CURRENT_USER.reg.bad"};
  write_text(folder + "HKEY_CURRENT_USER.reg" + dead, "half a save");
  for (const std::string& name : left) write_text(folder + name, "x");
  // Turned to the folder after the files are planted, because the first open of the store there
  // does the clearing.
  point_at(fresh);
  HKEY key = nullptr;
  // Opened for reading, so the clearing does not depend on a write.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(fs::exists(folder + "HKEY_CURRENT_USER.reg" + dead));
  for (const std::string& name : left) EXPECT_TRUE(fs::exists(folder + name)) << name;
}

}  // namespace

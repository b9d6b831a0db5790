// Library sets over both settings backends: search order and hidden lists,
// folders scanned in order with the first of a name winning, the newest copy
// of an object, failing libraries left out by name, read-only members.
#include <unistd.h>

#include <cstring>

#include "design/libset.h"
#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "tests/design/libfile_fixture.h"
#include "tests/support/config_home.h"

namespace {

using namespace libtest;

// Runs library sets against real library files in two folders, once with settings in the registry
// and once in a settings file. The fixture gives each test its own configuration home and folders,
// make_library() writes libraries with a chosen time stamp, and the tests then open a LIBSET over
// them. They check which libraries are found and in what order, which copy of an object is
// returned, and what close() writes back to the settings. The backend has to be open before a set
// is opened, as the set reads its order and hidden lists from it.
enum BACKEND { REGISTRY, SETTINGS_FILE };

class LIBSET_TEST : public LIBRARY_TEST, public ::testing::WithParamInterface<BACKEND> {
 protected:
  void SetUp() override
  {
    LIBRARY_TEST::SetUp();
    // The home must exist before a backend is opened, as both keep their settings under the
    // configuration made here.
    home = make_config_home("libset");
    ASSERT_FALSE(home.empty());
    if (GetParam() == REGISTRY) {
      config_open_registry(HKEY_CURRENT_USER, "Software\\TALO");
    } else {
      // Whatever opening the settings file prints is captured and dropped, to keep it out of the
      // test output.
      testing::internal::CaptureStdout();
      config_open_diskreg(config_settings_file().c_str());
      testing::internal::GetCapturedStdout();
    }
    mkdir(file("one").c_str(), 0700);
    mkdir(file("two").c_str(), 0700);
  }
  void TearDown() override
  {
    // The backend is detached before its home directory is removed.
    config_set_backend(nullptr);
    remove_config_home(home);
    LIBRARY_TEST::TearDown();
  }
  // A symbol library holding objects {name, text} written at the given stamp.
  void make_library(const std::string& path, std::vector<std::pair<const char*, const char*>> objects,
                    std::uint32_t stamp = 1000, const char* signature = SIG_SYMBOL_LIBRARY)
  {
    // The clock lambda captures nothing, so the stamp reaches it through a static variable. The
    // fixture's fixed clock is put back once the library is written.
    static std::uint32_t clock_value;
    clock_value = stamp;
    LIBFILE::set_clock([] { return clock_value; });
    write_library(path, signature, 0, 10, objects);
    LIBFILE::set_clock(fixed_clock);
  }
  std::vector<std::string> names(const std::vector<LIBMEMBER*>& list)
  {
    std::vector<std::string> n;
    for (LIBMEMBER* m : list) n.push_back(m->name);
    return n;
  }
  // Folders are separated by semicolons and searched from left to right, so "one" comes before
  // "two".
  std::string folders() { return file("one") + ";" + file("two"); }

  std::string home;
};

TEST_P(LIBSET_TEST, OrderAndHiddenListsFromTheSettings)
{
  make_library(file("one/A.LIB"), {{"X", "a"}});
  make_library(file("one/B.LIB"), {{"X", "b"}});
  make_library(file("one/C.LIB"), {{"X", "c"}});
  make_library(file("one/D.LIB"), {}, 1000, SIG_DEVICE_LIBRARY);
  // The lists are matched without regard to case, unknown names are skipped, and libraries not
  // listed follow the listed ones. Here c, NOSUCH, B with b hidden gives C, then A.
  config_put_string("Symbol Library\\Order", "000", "c");
  config_put_string("Symbol Library\\Order", "001", "NOSUCH");
  config_put_string("Symbol Library\\Order", "002", "B");
  config_put_string("Symbol Library\\Hidden", "000", "b");
  LIBSET set(10);
  set.open(folders().c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  EXPECT_EQ(set.all().size(), 3u) << "the device library is not of the kind";
  EXPECT_EQ(names(set.order()), (std::vector<std::string>{"C", "A"})) << "hidden B is open, never searched";
  EXPECT_EQ(set.type_name(), "Symbol Library");
  EXPECT_EQ(text_of(set.load_record("X").get()), "c");
  set.close();
  char text[16];
  // close() writes the order in use back, renumbered from 000 and spelled as the library is named.
  // The old entry 002 is removed, so reading it gives -1.
  EXPECT_EQ(config_get_string("Symbol Library\\Order", "000", text, sizeof text), 2);
  EXPECT_STREQ(text, "C");
  EXPECT_EQ(config_get_string("Symbol Library\\Order", "001", text, sizeof text), 2);
  EXPECT_STREQ(text, "A");
  EXPECT_EQ(config_get_string("Symbol Library\\Order", "002", text, sizeof text), -1);
  EXPECT_EQ(config_get_string("Symbol Library\\Hidden", "000", text, sizeof text), 2) << "hidden list untouched";
}

TEST_P(LIBSET_TEST, FirstFolderHoldingANameWinsAndTheCurrentFolderComesFirst)
{
  // lib.lib and LIB.LIB count as one name because case is ignored. The copy in "two" is left out
  // as a whole, so its object Y cannot be found.
  make_library(file("one/lib.lib"), {{"X", "one"}});
  make_library(file("two/LIB.LIB"), {{"X", "two"}, {"Y", "two"}});
  make_library(file("two/here.LIB"), {{"Z", "two"}});
  make_library(file("HERE.LIB"), {{"Z", "here"}});
  char saved[1024];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The current folder is not in the list given to open(), yet it is scanned first, so HERE.LIB
  // hides two/here.LIB. The directory belongs to the whole process and is put back at the end.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  LIBSET set(10);
  set.open(folders().c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  EXPECT_EQ(names(set.order()), (std::vector<std::string>{"HERE", "lib"}));
  EXPECT_EQ(text_of(set.load_record("X").get()), "one");
  EXPECT_EQ(set.load_record("Y"), nullptr);
  EXPECT_EQ(text_of(set.load_record("Z").get()), "here");
  set.close();
  ASSERT_EQ(chdir(saved), 0);
}

TEST_P(LIBSET_TEST, NewestCopyWinsAndEqualStampsGoToTheEarlier)
{
  // SAME has stamp 5000 in both A and B, so the tie goes to A, earlier in the order. OLD has 5000
  // in A and 6000 in C, so the later library wins.
  make_library(file("one/A.LIB"), {{"SAME", "a"}, {"OLD", "a"}}, 5000);
  make_library(file("one/B.LIB"), {{"SAME", "b"}}, 5000);
  make_library(file("one/C.LIB"), {{"OLD", "c"}}, 6000);
  LIBSET set(10);
  const char* order[] = {"A", "B", "C"};
  set.open(file("one").c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // The order is set explicitly so that the tie does not depend on how the folder was scanned.
  set.apply_order(order, 3, nullptr, 0);
  const LIBDIRENTRY* entry = nullptr;
  LIBMEMBER* from = nullptr;
  ASSERT_EQ(set.find_newest("SAME", &entry, &from), 1);
  EXPECT_STREQ(from->name, "A");
  ASSERT_EQ(set.find_newest("OLD", &entry, &from), 1);
  EXPECT_STREQ(from->name, "C");
  EXPECT_EQ(entry->stamp, 6000u);
  EXPECT_EQ(set.find_newest("NONE", &entry, &from), 0);
  std::int32_t all, in_order, writable;
  EXPECT_EQ(set.index_of("b", &all, &in_order, &writable), 1);
  // Positions count from 0, so B is 1 in both lists.
  EXPECT_EQ(all, 1);
  EXPECT_EQ(writable, 1);
  set.close();
}

TEST_P(LIBSET_TEST, FailingLibraryIsReportedByNameAndTheRestOpen)
{
  make_library(file("one/GOOD.LIB"), {{"X", "x"}});
  make_library(file("one/BAD.LIB"), {{"X", "x"}});
  std::vector<std::uint8_t> bad = file_bytes(file("one/BAD.LIB"));
  // The low byte of the entry count is raised to 99 while the directory was made for 10, which
  // open() must detect and report.
  bad[24] = 99;  // more entries than the directory holds
  put_file(file("one/BAD.LIB"), bad);
  LIBSET set(10);
  std::vector<std::string> failures;
  set.open(file("one").c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED, &failures);
  EXPECT_EQ(names(set.order()), std::vector<std::string>{"GOOD"});
  ASSERT_EQ(failures.size(), 1u);
  // The entry starts with the library name, followed by the error message with path, header offset
  // and both numbers.
  EXPECT_EQ(failures[0], "BAD: File " + file("one/BAD.LIB") +
                             " is corrupted or not a library: header at offset 24: 99 entries in a directory of 10");
  set.close();
}

TEST_P(LIBSET_TEST, ReadOnlyMembersAndDeletion)
{
  make_library(file("one/A.LIB"), {{"X", "x"}});
  make_library(file("one/B.LIB"), {{"Y", "y"}});
  LIBSET set(10);
  set.open(file("one").c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  EXPECT_EQ(names(set.writable()), (std::vector<std::string>{"A", "B"}));
  // With -1 the writable library A becomes read-only. The calls below pass 1 and 0 to set the
  // state outright.
  EXPECT_EQ(set.set_read_only("a", -1), 1);
  EXPECT_EQ(names(set.writable()), std::vector<std::string>{"B"});
  EXPECT_EQ(set.set_read_only("A", 1), 1) << "already read-only";
  EXPECT_EQ(set.delete_library("A"), 0) << "only a writable library is deleted";
  EXPECT_EQ(set.set_read_only("A", 0), 1);
  // A library made writable again goes to the end of the writable list, so A now follows B.
  EXPECT_EQ(names(set.writable()), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(set.set_read_only("NONE", 1), 0);
  EXPECT_EQ(set.delete_library("B"), 1);
  EXPECT_EQ(names(set.order()), std::vector<std::string>{"A"});
  // Refusing to delete A left its file in place, while deleting B removed the file from disk as
  // well as the member from the set.
  EXPECT_NE(access(file("one/A.LIB").c_str(), F_OK), -1);
  EXPECT_EQ(access(file("one/B.LIB").c_str(), F_OK), -1);
  // NEW.LIB lies outside the folder the set was opened on, so it joins only through add_library(),
  // at the end of the list.
  LIBFILE::create(file("NEW.LIB").c_str(), SIG_SYMBOL_LIBRARY, 0, 4);
  ASSERT_NE(set.add_library(file("NEW.LIB").c_str()), nullptr);
  EXPECT_EQ(names(set.writable()), (std::vector<std::string>{"A", "NEW"}));
  set.close();
}

INSTANTIATE_TEST_SUITE_P(Backends, LIBSET_TEST, ::testing::Values(REGISTRY, SETTINGS_FILE));

}  // namespace

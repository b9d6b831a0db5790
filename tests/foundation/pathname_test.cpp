/*
 * Checks the functions that split, join and re-extend paths, by comparing the text left in the
 * caller's array with tables of expected results. Slash and backslash both count as separators,
 * and drive letters get no special treatment. A result too long for the array gives null and an
 * empty string.
 */
#include "foundation/pathname.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CASE {
  const char* name;
  const char* path;
  // The name to join or the extension without its dot; null for path_dir, which takes no such
  // argument.
  const char* arg;
  const char* want;
};

TEST(PathName, FolderPart)
{
  const CASE cases[] = {
      {"nested", "/a/b.txt", nullptr, "/a"},
      {"no folder", "b.txt", nullptr, ""},
      {"root keeps its separator", "/file", nullptr, "/"},
      {"one separator is kept", "dir/file", nullptr, "dir/"},
      {"backslash from a file", "lib\\sub\\x.lib", nullptr, "lib\\sub"},
      {"mixed separators", "a/b\\c", nullptr, "a/b"},
      {"drive letters are plain names", "C:file", nullptr, ""},
  };
  for (const CASE& c : cases) {
    char out[PATH_SIZE];
    ASSERT_NE(path_dir(out, c.path), nullptr) << c.name;
    EXPECT_STREQ(out, c.want) << c.name;
  }
}

TEST(PathName, Join)
{
  // Only the part before the first semicolon is used, so an empty first entry gives the bare name
  // and does not fall through to /lib.
  const CASE cases[] = {
      {"first entry of a list", "/lib;/usr/lib", "x.lib", "/lib/x.lib"},
      {"root", "/", "x", "/x"},
      {"entry ending in backslash", "lib\\", "x", "lib\\x"},
      {"null folder", nullptr, "x", "x"},
      {"empty folder", "", "x", "x"},
      {"empty first entry", ";/lib", "x", "x"},
  };
  for (const CASE& c : cases) {
    char out[PATH_SIZE];
    ASSERT_NE(path_join(out, c.path, c.arg), nullptr) << c.name;
    EXPECT_STREQ(out, c.want) << c.name;
  }
}

TEST(PathName, Extensions)
{
  // The search must not look past the last separator, or the folder's dot would count; no
  // extension gives an empty string, not null.
  EXPECT_STREQ(path_find_ext("dir.x/file"), "");
  EXPECT_STREQ(path_find_ext("dir.x\\file.lib"), ".lib");
  EXPECT_STREQ(path_find_ext("a.b.c"), ".c");
  EXPECT_STREQ(path_find_name("/a/b\\c.d"), "c.d");
  EXPECT_STREQ(path_find_name("plain"), "plain");

  const CASE set_cases[] = {
      {"replace", "a.dsn", "bak", "a.bak"},
      {"append", "dir.x/a", "bak", "dir.x/a.bak"},
      {"program case", "/d/untitled", "DSN", "/d/untitled.DSN"},
  };
  for (const CASE& c : set_cases) {
    char out[PATH_SIZE];
    path_set_ext(out, c.path, c.arg);
    EXPECT_STREQ(out, c.want) << c.name;
  }
  const CASE default_cases[] = {
      {"added", "a", "dsn", "a.dsn"},
      {"kept", "a.txt", "dsn", "a.txt"},
      {"user's case kept", "foo.dsn", "DSN", "foo.dsn"},
  };
  for (const CASE& c : default_cases) {
    char out[PATH_SIZE];
    path_default_ext(out, c.path, c.arg);
    EXPECT_STREQ(out, c.want) << c.name;
  }
}

TEST(PathName, DefaultExtInPlace)
{
  char buf[PATH_SIZE] = "/work/design";
  // Source and destination are the same array, so the path must survive being written over itself.
  path_default_ext(buf, buf, "DSN");
  EXPECT_STREQ(buf, "/work/design.DSN");
}

TEST(PathName, NameParts)
{
  char out[PATH_SIZE];
  EXPECT_STREQ(path_name(out, "/a/b.c/x.y.lib"), "x.y.lib");
  EXPECT_STREQ(path_base(out, "/a/b.c/x.y.lib"), "x.y");
  EXPECT_STREQ(path_base(out, "/a/b.c/x"), "x");
  EXPECT_STREQ(path_strip_ext(out, "/a/b.c/x.y.lib"), "/a/b.c/x.y");
  EXPECT_STREQ(path_strip_ext(out, "/a/b.c/x"), "/a/b.c/x");
}

TEST(PathName, ResultThatDoesNotFitIsRefused)
{
  char small[8] = "garbage";
  EXPECT_EQ(path_join(small, "/folder", "name.lib"), nullptr);
  EXPECT_STREQ(small, "");
  // abcd.long needs ten bytes with its terminator and the array has eight; abc.de below needs
  // seven.
  EXPECT_EQ(path_set_ext(small, "abcd.e", "long"), nullptr);
  EXPECT_STREQ(small, "");
  EXPECT_NE(path_set_ext(small, "abc", "de"), nullptr);
  EXPECT_STREQ(small, "abc.de");
}

}  // namespace

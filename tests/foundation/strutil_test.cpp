/*
 * Checks the C string helpers for wildcard matching, list lookup, bounded copying and in-place
 * editing. The calls are independent of one another except in the copying test, where appending
 * works on what the previous call left in the buffer. The editing calls get writable arrays, since
 * they change the text they are given.
 */
#include "foundation/strutil.h"

#include <gtest/gtest.h>

namespace {

TEST(StrUtil, WildMatch)
{
  struct CASE {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.lib", "a.lib", true},
      {"a?c", "abc", true},
      {"a??", "a?", true},
      {"a??", "ab", false},
      {"*x", "abc", false},
      {"*K", "4K7K", true},
      {"*.lib", "a.b.lib", true},
      {"R*", "R", true},
      {"R*", "", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"**", "*", true},
      {"**", "x", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*.LIB", "a.lib", false},
      {"?*?", "ab", true},
      {"?*?", "a", false},
  };
  // A match is reported as 0, as strcmp does. "*K" against "4K7K" shows that a star must be able
  // to stretch further: stopping at the first K would leave "7K" over.
  for (const CASE& c : cases) EXPECT_EQ(wild_match(c.pattern, c.name) == 0, c.match) << c.pattern << " vs " << c.name;
}

TEST(StrUtil, Index)
{
  // The null pointer ends the list; text_index_args needs the same end mark after its last text.
  const char* units[] = {"m", "cm", "MM", nullptr};
  EXPECT_EQ(text_index("mm", units), 2);
  EXPECT_EQ(text_index("CM", units), 1);
  EXPECT_EQ(text_index("km", units), -1);
  EXPECT_EQ(text_index_args("on", "off", "ON", nullptr), 1);
  EXPECT_EQ(text_index_args("x", "off", "ON", nullptr), -1);
}

TEST(StrUtil, BoundedCopies)
{
  char out[8];
  EXPECT_STREQ(text_copy_n(out, "abcdef", 3), "abc");
  EXPECT_STREQ(text_copy_n(out, "ab", 5), "ab");
  // The limit counts added characters, not the total: "ab" plus two of "cdefgh" gives "abcd".
  EXPECT_STREQ(text_append_n(out, "cdefgh", 2), "abcd");
  EXPECT_STREQ(text_append_n(out, "", 2), "abcd");
}

TEST(StrUtil, TrimRemoveReplace)
{
  char a[] = "name \t ";
  EXPECT_STREQ(text_trim_right(a), "name");
  char blanks[] = "   ";
  EXPECT_STREQ(text_trim_right(blanks), "");
  char empty[] = "";
  EXPECT_STREQ(text_trim_right(empty), "");

  char b[] = "R1, R2; R3";
  EXPECT_STREQ(text_remove_chars(b, " ,;"), "R1R2R3");

  char out[16];
  EXPECT_STREQ(text_replace_char(out, "a\\b\\c", '\\', '/'), "a/b/c");
  char small[4];
  // Four characters and the terminator need five bytes, so the call returns null for this buffer.
  EXPECT_EQ(text_replace_char(small, "abcd", 'a', 'b'), nullptr);
}

TEST(StrUtil, HighBytesAreNotBlanks)
{
  // UTF-8 "é" ends in 0xA9 and Latin-1 NBSP is 0xA0: both stay.
  char text[] = "caf\xC3\xA9\xA0";
  EXPECT_STREQ(text_trim_right(text), "caf\xC3\xA9\xA0");
}

}  // namespace

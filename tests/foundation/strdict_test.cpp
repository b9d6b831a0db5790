/*
 * Checks STRDICT, a table of name and text pairs, through its public calls. The tests build small
 * tables, change them, and read back either the order of the names, through names_of, or a single
 * value, through get. The mode given at construction decides what a second add of the same name
 * does, and the copying tests show which table's mode counts. The last test fills tables from
 * PROPTEXT sections.
 */
#include "foundation/strdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/proptext.h"

namespace {

// Reads the names by index from 0 up to count, so one comparison checks both their order and their
// number.
std::vector<std::string> names_of(const STRDICT& d)
{
  std::vector<std::string> names;
  for (int i = 0; i < d.count; ++i) names.push_back(d.name_at(i));
  return names;
}

TEST(StrDict, AddKeepsNaturalOrderAndHonoursTheMode)
{
  STRDICT keep(4, DICT_KEEP_EXISTING);
  keep.add("R10", "a");
  keep.add("R9", "b");
  keep.add("C1", "c");
  // Digits compare as a number: R9 comes before R10 although the character '1' sorts before '9'.
  EXPECT_EQ(names_of(keep), (std::vector<std::string>{"C1", "R9", "R10"}));
  EXPECT_EQ(keep.add("R9", "new"), -1);
  EXPECT_STREQ(keep.get("R9"), "b");

  STRDICT replace(4, DICT_REPLACE_EXISTING);
  replace.add("R9", "b");
  EXPECT_EQ(replace.add("R9", "new"), 0);
  EXPECT_STREQ(replace.get("R9"), "new");
  EXPECT_EQ(replace.count, 1);
}

TEST(StrDict, GetIsCaseSensitiveAndHasValueIsNot)
{
  STRDICT d(4, DICT_KEEP_EXISTING);
  d.add("Value", "10K");
  EXPECT_EQ(d.get("VALUE"), nullptr);
  // The value is compared whole and without case, so "10k" matches "10K" but "10" does not; the
  // name must match exactly.
  EXPECT_EQ(d.has_value("Value", "10k"), 1);
  EXPECT_EQ(d.has_value("Value", "10"), 0);
  EXPECT_EQ(d.has_value("value", "10k"), 0);
}

TEST(StrDict, RemoveAtReleasesOnlyValidIndexes)
{
  STRDICT d(4, DICT_KEEP_EXISTING);
  d.add("A", "1");
  d.add("B", "2");
  EXPECT_EQ(d.remove_at(5), 0);
  EXPECT_EQ(d.remove_at(-1), 0);
  EXPECT_EQ(d.remove_at(0), 1);
  EXPECT_EQ(names_of(d), (std::vector<std::string>{"B"}));
}

TEST(StrDict, CopyAssignAndAddAll)
{
  STRDICT a(4, DICT_REPLACE_EXISTING);
  a.add("X", "1");
  a.add("Y", "2");
  STRDICT copy(a);
  EXPECT_EQ(names_of(copy), names_of(a));
  EXPECT_EQ(copy.mode, DICT_REPLACE_EXISTING);
  EXPECT_STREQ(copy.get("Y"), "2");

  STRDICT b(4, DICT_KEEP_EXISTING);
  b.add("Z", "9");
  // Assigning drops what b held, so Z is gone afterwards.
  b.assign(a);
  EXPECT_EQ(names_of(b), (std::vector<std::string>{"X", "Y"}));

  STRDICT c(4, DICT_KEEP_EXISTING);
  c.add("X", "old");
  // The receiver's mode counts: c keeps its old X although a was built to replace.
  c.add_all(a);
  EXPECT_STREQ(c.get("X"), "old");
  EXPECT_STREQ(c.get("Y"), "2");
}

TEST(StrDict, LoadSectionTakesOneSectionsEntriesWithValues)
{
  struct CASE {
    const char* name;
    const char* text;
    const char* section;
    std::vector<std::string> names;
  } cases[] = {
      {"no section: before the first header", "A=1\n*S\nB=2\n", nullptr, {"A"}},
      {"named section", "A=1\n*S\nB=2\n", "S", {"B"}},
      {"section name ignores case, hidden header", "A=1\n{*s}\nB=2\n*T\nC=3\n", "S", {"B"}},
      {"empty values are left out", "C=\nD=  \nE=5\n", nullptr, {"E"}},
      {"the whole rest of the header is the name", "*S X\nB=2\n", "S", {}},
      {"hidden entries and continued values", "{A=1}\nB=x \\\ny\r\n", nullptr, {"A", "B"}},
  };
  for (const CASE& c : cases) {
    STRDICT d(8, DICT_KEEP_EXISTING);
    d.load_section(PROPTEXT(c.text), c.section);
    EXPECT_EQ(names_of(d), c.names) << c.name;
  }
  STRDICT d(8, DICT_KEEP_EXISTING);
  d.load_section(PROPTEXT("A=  1 \nB=x \\\ny\r\n"), nullptr);
  // Blanks after '=' are dropped but the one before the line end stays. In B the blank before the
  // backslash and the one put in for the line break give two spaces, and the CR is gone.
  EXPECT_STREQ(d.get("A"), "1 ");
  EXPECT_STREQ(d.get("B"), "x  y");
}

}  // namespace

/*
 * Checks the text written by format_eng and format_length and the unit chosen by pick_length_unit,
 * mostly through tables of inputs and expected results. Some calls use the returned pointer alone,
 * others pass a buffer, with or without its size. One test switches the numeric locale of the
 * process and puts it back for the tests that follow.
 */
#include "foundation/numformat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <limits>
#include <string>

#include "tests/support/comma_locale.h"

namespace {

TEST(NumFormat, EngineeringSuffixes)
{
  struct CASE {
    double x;
    // Significant figures, judged before rounding: 99.99 with 3 digits is still below 100, so it
    // keeps one decimal and comes out as 100.0.
    int digits;
    // Non-zero puts the suffix in place of the decimal point, 4k7 for 4.7k; with no point to
    // replace, as in 47k, it stays at the end.
    int as_point;
    const char* want;
  } cases[] = {
      {4700, 3, 0, "4.70k"},   {4700, 3, 1, "4k70"},      {4700, 2, 0, "4.7k"},
      {4700, 2, 1, "4k7"},     {47000, 2, 1, "47k"},      {4700, 5, 0, "4.7000k"},
      {470e3, 4, 0, "470.0k"}, {0, 3, 0, "0.00"},         {1e-16, 3, 0, "0.00"},
      {1.5e-10, 3, 0, "150p"}, {999.9, 3, 0, "1000"},     {47, 3, 0, "47.0"},
      {100, 3, 0, "100"},      {99.99, 3, 0, "100.0"},  // just under the three-figure threshold
      {9.999, 3, 0, "10.00"},                           // just under the two-figure threshold
      {1, 3, 0, "1.00"},       {1, 3, 1, "1.00"},       // no suffix in the unit range: nothing to replace
      {1e-3, 3, 0, "1.00m"},   {-2.2e-6, 3, 0, "-2.20u"}, {-2.2e-6, 3, 1, "-2u20"},
      {1e-15, 3, 0, "1.00f"},  {999.9e12, 3, 0, "1000T"}, {1, 20, 0, "1.00000000000000"},  // digits are limited to 15
  };
  for (const CASE& c : cases) EXPECT_STREQ(format_eng(c.x, c.digits, c.as_point), c.want) << c.x << " " << c.digits;
}

TEST(NumFormat, EngineeringBeyondTheScaleAndNonFinite)
{
  struct CASE {
    double x;
    int digits;
    const char* want;
  } cases[] = {
      {1e15, 3, "1.00e+15"},
      {-5e20, 3, "-5.00e+20"},
      {1e300, 15, "1.00000000000000e+300"},
      {std::numeric_limits<double>::max(), 15, "1.79769313486232e+308"},
      {std::numeric_limits<double>::infinity(), 3, "inf"},
      {-std::numeric_limits<double>::infinity(), 3, "-inf"},
      {std::nan(""), 3, "nan"},
  };
  for (const CASE& c : cases) {
    char buf[NUMTEXT_SIZE];
    EXPECT_STREQ(format_eng(c.x, c.digits, 0, buf), c.want);
    EXPECT_STREQ(format_eng(c.x, c.digits, 1, buf), c.want);
  }
}

TEST(NumFormat, CallerBufferIsBounded)
{
  // Filled without a terminator, so the string comparison also shows that the call writes one
  // within the four bytes.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(format_eng(4700, 3, 0, small, sizeof small), small);
  EXPECT_STREQ(small, "4.7");
  char tiny[3];
  format_length(100000, nullptr, 1, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "1m");
}

TEST(NumFormat, CLocaleWhateverTheProcessLocale)
{
  // Copied, because a later setlocale call may overwrite the string that the pointer refers to.
  std::string saved = setlocale(LC_NUMERIC, nullptr);
  char made[] = "/tmp/talo_locale_XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  bool ok = use_decimal_comma_locale(made);
  std::filesystem::remove_all(made);  // the loaded locale stays in use
  unsetenv("LOCPATH");
  if (!ok) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  char probe[8];
  snprintf(probe, sizeof probe, "%.1f", 1.5);
  // Results are kept and the locale restored before any check, since a failing ASSERT leaves the
  // test at once.
  std::string eng = format_eng(4700, 3, 0);
  std::string length = format_length(1250000, nullptr, 1);
  setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_STREQ(probe, "1,5") << "the locale is in effect";
  EXPECT_EQ(eng, "4.70k");
  EXPECT_EQ(length, "12.5mm");
}

TEST(NumFormat, PickLengthUnit)
{
  struct CASE {
    // The length is count times resolution in steps of 10 nm, so 100000 is 1mm and 2540 is 1th. 50
    // at 5000 makes 250000, or 2.5mm, which picks 100000.
    std::int32_t count, resolution, want;
  } cases[] = {
      {2540000, 1, 2540000}, {100000, 1, 100000}, {2540, 1, 2540},       {50, 1, 1},
      {50, 5000, 100000},    {50, 500, 2540},     {50, 50, 100},         {50, 200000, 200000},
      {1250000, 1, 100000},  {500, 1, 100},       {-2540, 100, 2540000},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(pick_length_unit(c.count, c.resolution), c.want) << c.count << " at " << c.resolution;
}

TEST(NumFormat, FormatLength)
{
  struct CASE {
    std::int32_t count, resolution;
    const char* want;
    std::int32_t unit;
  } cases[] = {
      {1000, 2540, "1in", 2540000},
      {100000, 1, "1mm", 100000},
      {0, 1, "0", -1},
      {50, 1, "500nm", 1},
      {1270, 1000, "0.5in", 2540000},
      {-2540, 100, "-0.1in", 2540000},
      {1250000, 1, "12.5mm", 100000},
      {2540, 1, "1th", 2540},
  };
  for (const CASE& c : cases) {
    // Starts at -1 to show that a zero length leaves the caller's unit as it was.
    std::int32_t unit = -1;
    EXPECT_STREQ(format_length(c.count, &unit, c.resolution), c.want) << c.count << " at " << c.resolution;
    EXPECT_EQ(unit, c.unit) << c.count;
  }
}

}  // namespace

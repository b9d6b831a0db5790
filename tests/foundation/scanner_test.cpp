/*
 * Feeds short texts to scanning functions that take the address of a text pointer, move it past
 * what they accept and report success as a bool. The tests check the value and usually also the
 * remaining text, because a caller continues from there with its next scan. They run from numbers
 * with unit suffixes through integers, booleans and single characters to names, quoted tokens and
 * delimited fields, where the size of the output buffer sets a limit.
 */
#include "foundation/scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(Scanner, Real)
{
  // A suffix letter can stand for the decimal point: 4k7 is 4.7 times 1000. After an exponent it
  // only scales, so 1e3k5 gives 1e6 and leaves the 5. In 12345678901e-2 the eleventh digit keeps
  // its place but not its value, so the result is 123456789 without the .01.
  struct CASE {
    const char* text;
    double want;
    const char* rest;
  } cases[] = {
      {"4k7", 4700, ""},   {"2u2", 2.2e-6, ""},    {"4R7", 4.7, ""},        {"1.5E3", 1500, ""},
      {"-10m", -0.01, ""}, {"12abc", 12, "abc"},   {"  +3.25 ", 3.25, " "}, {"12345678901e-2", 123456789, ""},
      {"1e3k5", 1e6, "5"}, {"100nF", 100e-9, "F"}, {".5", 0.5, ""},         {"3)", 3, ")"},
      {"1e-400", 0, ""},
  };
  for (const CASE& c : cases) {
    const char* p = c.text;
    // No row expects -1, so a scan that reports success without storing a value is noticed.
    double v = -1;
    ASSERT_TRUE(scan_real(&p, &v)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.want) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;
  }
  // An exponent without digits fails the whole number and is not left as rest, unlike the letters
  // in 12abc. Overflow as in 1e400 fails too, while 1e-400 above is accepted as 0.
  for (const char* bad : {"1e", "x", "", "-", "1e400", "k7", "1e+", "10MEG"}) {
    const char* p = bad;
    double v = 0;
    EXPECT_FALSE(scan_real(&p, &v)) << bad;
  }
}

TEST(Scanner, Length)
{
  // Results are in units of 10 nm, so an inch is 2,540,000, and that factor also applies to a bare
  // number. 5'6 is 66 inches, or 167,640,000. A blank is consumed only when a unit follows it: "10
  // MM" is used up, while "3 ," leaves the blank.
  struct CASE {
    const char* text;
    std::int32_t want;
    const char* rest;
  } cases[] = {
      {"1", 2540000, ""},       {"10mm", 1000000, ""},  {"10 MM", 1000000, ""}, {"5'6", 167640000, ""},
      {"5'6\"", 167640000, ""}, {"2\"", 5080000, ""},   {"1e3th", 2540000, ""}, {"100mil", 254000, ""},
      {"0.5in,", 1270000, ","}, {"3 ,", 7620000, " ,"}, {"-1cm", -1000000, ""}, {"1um", 100, ""},
      {"25nm", 2, ""},  // 2.5 units, rounded to even
  };
  for (const CASE& c : cases) {
    const char* p = c.text;
    std::int32_t v = -1;
    ASSERT_TRUE(scan_length(&p, &v, 2540000, 1)) << c.text;
    EXPECT_EQ(v, c.want) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;
  }
  // Letters that form no known unit fail the scan and are not left over. 1000in would be
  // 2,540,000,000, beyond a signed 32-bit result.
  for (const char* bad : {"3 furlongs", "", "x", "1e", "1000in", "10mmm"}) {
    const char* p = bad;
    std::int32_t v = 0;
    EXPECT_FALSE(scan_length(&p, &v, 2540000, 1)) << bad;
  }
  // The last argument divides: 1000 * 2540000 / 2540 = 1,000,000. The product alone exceeds 32
  // bits, so it must not be narrowed before the division.
  const char* p = "1000";
  std::int32_t v = 0;
  ASSERT_TRUE(scan_length(&p, &v, 2540000, 2540));
  EXPECT_EQ(v, 1000000);
}

TEST(Scanner, Integers)
{
  const char* p = "-5";
  std::int32_t i = 0;
  EXPECT_TRUE(scan_int(&p, &i));
  EXPECT_EQ(i, -5);
  // A sign has to touch its digits.
  p = "- 5";
  EXPECT_FALSE(scan_int(&p, &i));
  p = " +12x";
  EXPECT_TRUE(scan_int(&p, &i));
  EXPECT_EQ(i, 12);
  EXPECT_STREQ(p, "x");

  // Starts at 7 to show that a failed unsigned scan still sets the result to 0.
  std::uint32_t u = 7;
  p = "+5";
  EXPECT_FALSE(scan_uint(&p, &u));
  EXPECT_EQ(u, 0u);
  p = "4294967297";  // wraps in 32 bits
  EXPECT_TRUE(scan_uint(&p, &u));
  EXPECT_EQ(u, 1u);

  p = "ff";
  EXPECT_TRUE(scan_hex(&p, &u));
  EXPECT_EQ(u, 255u);
  p = "DEADbeefZ";
  EXPECT_TRUE(scan_hex(&p, &u));
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_STREQ(p, "Z");
  p = "g";
  EXPECT_FALSE(scan_hex(&p, &u));
  p = "1011";
  EXPECT_TRUE(scan_binary(&p, &u));
  EXPECT_EQ(u, 11u);
  p = "2";
  EXPECT_FALSE(scan_binary(&p, &u));
}

TEST(Scanner, Bool)
{
  struct CASE {
    const char* text;
    bool ok;
    int want;
  } cases[] = {
      {"on", true, 1}, {"TRUE", true, 1},  {"t", true, 1},   {"1", true, 1},    {" 0", true, 0},   {"Off", true, 0},
      {"f", true, 0},  {"false", true, 0}, {"Tr", false, 0}, {"ONE", false, 0}, {"yes", false, 0}, {"", false, 0},
  };
  for (const CASE& c : cases) {
    const char* p = c.text;
    std::int16_t v = -1;
    EXPECT_EQ(scan_bool(&p, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.want) << c.text;
    } else {
      // Compares addresses, so a failed scan must leave the pointer where it was.
      EXPECT_EQ(p, c.text) << c.text;
    }
  }
}

TEST(Scanner, CharsKeywordsAndSearch)
{
  const char* text = "  = x";
  const char* p = text;
  EXPECT_TRUE(scan_char(&p, '='));
  EXPECT_STREQ(p, " x");
  EXPECT_FALSE(scan_char(&p, '='));
  EXPECT_STREQ(p, " x");

  p = " Width=3";
  // The whole word has to match, ignoring case. A failed try leaves the text usable for the next
  // keyword.
  EXPECT_FALSE(scan_keyword(&p, "WIDTHS"));
  EXPECT_FALSE(scan_keyword(&p, "WID"));
  EXPECT_TRUE(scan_keyword(&p, "WIDTH"));
  EXPECT_STREQ(p, "=3");

  // The first equals sign is inside quotes and is passed over. scan_to stops on the character,
  // scan_past goes behind it, and both end at the terminator when nothing is found.
  p = "a\"=b\"=c";
  EXPECT_TRUE(scan_to(&p, '='));
  EXPECT_STREQ(p, "=c");
  EXPECT_TRUE(scan_past(&p, '='));
  EXPECT_STREQ(p, "c");
  EXPECT_FALSE(scan_to(&p, '='));
  EXPECT_STREQ(p, "");
  p = "x\"unclosed=";
  EXPECT_FALSE(scan_past(&p, '='));
  EXPECT_STREQ(p, "");

  p = "   ";
  EXPECT_FALSE(skip_blanks(&p));
  p = " \t\r\n x";
  EXPECT_TRUE(skip_blanks(&p));
  EXPECT_STREQ(p, "x");
}

TEST(Scanner, IdentIsBoundedByTheBuffer)
{
  const char* p = "  _net_12+";
  char buf[16];
  EXPECT_TRUE(scan_ident(&p, buf));
  EXPECT_STREQ(buf, "_net_12");
  EXPECT_STREQ(p, "+");
  p = " 1abc";
  EXPECT_FALSE(scan_ident(&p, buf));
  EXPECT_STREQ(p, "1abc");

  // The array size is taken from the argument: three characters and the terminator. The rest stays
  // in the text, where a further scan would read it as a new name.
  char small[4] = {'x', 'x', 'x', 'x'};
  p = "ABCDEFG";
  EXPECT_TRUE(scan_ident(&p, small));
  EXPECT_STREQ(small, "ABC");
  EXPECT_STREQ(p, "DEFG");
  p = "ABCDEFG";
  EXPECT_TRUE(scan_ident_n(&p, buf, 5));
  EXPECT_STREQ(buf, "ABCDE");

  // Bytes above 127 are no letters: a UTF-8 name is no identifier.
  p = "\xC3\xA9t\xC3\xA9";
  EXPECT_FALSE(scan_ident(&p, buf));
}

TEST(Scanner, Token)
{
  // Inside quotes the stop characters are plain text and a doubled quote stands for one quote. A
  // missing closing quote ends the token at the end of the text.
  struct CASE {
    const char* text;
    const char* stops;
    const char* want;
    const char* rest;
  } cases[] = {
      {"\"\"\"hi\"\"\" x", " ", "\"hi\"", " x"},
      {"  abc,def", ",", "abc", ",def"},
      {"abc", ",", "abc", ""},
      {"\"a,b\",c", ",", "a,b", ",c"},
      {"\"open", ",", "open", ""},
      {"caf\xC3\xA9 x", " ", "caf\xC3\xA9", " x"},
  };
  for (const CASE& c : cases) {
    const char* p = c.text;
    char buf[32];
    EXPECT_TRUE(scan_token(&p, buf, c.stops)) << c.text;
    EXPECT_STREQ(buf, c.want) << c.text;
    EXPECT_STREQ(p, c.rest) << c.text;
  }
  const char* p = "";
  char buf[8];
  EXPECT_FALSE(scan_token(&p, buf, ","));
  // Blanks alone still give an empty token and success; only text that is already at its end
  // fails.
  p = "  ";
  EXPECT_TRUE(scan_token(&p, buf, ","));
  EXPECT_STREQ(buf, "");
}

TEST(Scanner, TokenIsBoundedByTheBuffer)
{
  char small[5];
  const char* p = "abcdefgh,";
  EXPECT_TRUE(scan_token(&p, small, ","));
  EXPECT_STREQ(small, "abcd");
  EXPECT_STREQ(p, "efgh,");
  p = "\"abcdefgh\"";
  EXPECT_TRUE(scan_token(&p, small, ","));
  EXPECT_STREQ(small, "abcd");
  // Four characters just fill the buffer, and the closing quote is still consumed.
  p = "\"abcd\",";
  EXPECT_TRUE(scan_token(&p, small, ","));
  EXPECT_STREQ(small, "abcd");
  EXPECT_STREQ(p, ",");
  char buf[8];
  p = "abcdef";
  EXPECT_TRUE(scan_token_n(&p, buf, "", 3));
  EXPECT_STREQ(buf, "abc");
}

TEST(Scanner, Field)
{
  char buf[FIELD_SIZE];
  const char* p = "  NAME  = value";
  EXPECT_TRUE(scan_field(&p, buf, '='));
  EXPECT_STREQ(buf, "NAME");
  EXPECT_STREQ(p, " value");

  p = "\"A=B\" =C";
  EXPECT_TRUE(scan_field(&p, buf, '='));
  EXPECT_STREQ(buf, "A=B");
  EXPECT_STREQ(p, "C");

  // A field that is too long fails and is not cut, unlike names and tokens: 63 characters fit and
  // 70 do not.
  std::string long_name = std::string(70, 'N') + "=1";
  p = long_name.c_str();
  EXPECT_FALSE(scan_field(&p, buf, '='));
  std::string fits = std::string(63, 'N') + "=1";
  p = fits.c_str();
  EXPECT_TRUE(scan_field(&p, buf, '='));
  EXPECT_EQ(std::string(buf), std::string(63, 'N'));

  p = "value only";
  EXPECT_FALSE(scan_field(&p, buf, '='));
  p = " last value ";
  // A delimiter of 0 takes everything to the end, trimming outer blanks and keeping inner ones.
  EXPECT_TRUE(scan_field(&p, buf, 0));
  EXPECT_STREQ(buf, "last value");
  EXPECT_STREQ(p, "");
  p = "=x";
  EXPECT_FALSE(scan_field(&p, buf, '='));

  char small[6];
  p = "ABCDEFGH=1";
  EXPECT_FALSE(scan_field(&p, small, '='));
  p = "ABCDE=1";
  EXPECT_TRUE(scan_field(&p, small, '='));
  EXPECT_STREQ(small, "ABCDE");
}

}  // namespace

// Pinout scripts: the compiler's exact messages per line, the example 7400
// script, name matching over buses and elements, and the library record.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "design/pinoutdef.h"
#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"

namespace {

// Compiles small pinout scripts into a PINOUTDEF, then checks the exact text sent to the sink and
// the pin table that results. A script gives pins, elements, swap groups and free properties line
// by line; lookups then go from an element suffix and pin name to a package pin number, or back
// from a number to its entry. Later tests write the definition as a library record, read it back
// through a cursor and try the small name parsers directly. Most tests build their own PINOUTDEF,
// because entries and properties stay in the object after compile().
const char* const SCRIPT_7400 =
    "*PINOUT 7400\n"
    "PINS = 14\n"
    "ELEMENTS = 4\n"
    "IP A = 1, 4, 9, 12\n"
    "IP B = 2, 5, 10, 13\n"
    "OP Y = 3, 6, 8, 11\n"
    "PP (VCC) = 14\n"
    "PP (GND) = 7\n"
    "PINSWAP = A, B\n";

// Gives back all that compile() wrote to the sink, so an empty string means no message at all. The
// return code goes to result only when the caller asks for it: 1 for success, 0 after an error.
std::string compile_text(PINOUTDEF& pinout, const std::string& script, int* result = nullptr)
{
  std::ostringstream sink;
  int r = pinout.compile(script.c_str(), &sink);
  if (result) *result = r;
  return sink.str();
}

TEST(PINOUTDEF_TEST, ExampleCompilesClean)
{
  PINOUTDEF pinout("[7400]");
  int result = 0;
  EXPECT_EQ(compile_text(pinout, SCRIPT_7400, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pinout.pins(), 14);
  EXPECT_EQ(pinout.elements(), 4);
  // Five entries come from IP, OP and PP lines. Their numbers are 3 times 4 for the gates plus the
  // two supply pins, 14 in all, which agrees with PINS and so leaves the sink empty.
  ASSERT_EQ(pinout.entries().size(), 5u);
  // The suffix letter picks the slot: C is index 2, and the third number of Y = 3, 6, 8, 11 is 8.
  // Without a suffix the first slot is used.
  EXPECT_STREQ(pinout.pin_number(":C", "Y"), "8");
  EXPECT_STREQ(pinout.pin_number("", "A"), "1");
  EXPECT_STREQ(pinout.pin_number(":D", "VCC"), "14") << "a shared pin serves every element";
  EXPECT_EQ(pinout.pin_number(":E", "A"), nullptr) << "element E is beyond ELEMENTS";
  // Whole pin names are found in either case. A pin that no PINSWAP line names keeps group 0, so
  // real groups count from 1.
  EXPECT_EQ(pinout.find_pin("a")->swap_group, 1);
  EXPECT_EQ(pinout.find_pin("B")->swap_group, 1);
  EXPECT_EQ(pinout.find_pin("Y")->swap_group, 0);
  // The reverse lookup searches all slots of an entry, not just the first: 10 is B's number for
  // element C.
  EXPECT_EQ(pinout.find_part_by_pin("10"), pinout.find_pin("B"));
  EXPECT_EQ(pinout.find_part_by_pin("15"), nullptr);
}

// One line after a header line (line 2), the whole sink text it gives.
TEST(PINOUTDEF_TEST, OneLineScriptsAndTheirMessages)
{
  struct CASE {
    const char* line;
    const char* sink;
  };
  // The caret's column is part of the expected text. It stands under the bad value for PINS = x,
  // but just past the name for a pin that is not found. The count check compares PINS with the
  // numbers given, wherever PINS stands: NC = 5, 6 accounts for two of three pins, while a *
  // accounts for none.
  const CASE cases[] = {
      {"pins = 14", "14 pins not accounted for.\n"},
      {"PINS 14", "*** line   2 : '=' expected\nPINS 14\n       ^\n"},
      {"PINS = x", "*** line   2 : bad integer value\nPINS = x\n       ^\n"},
      {"ELEMENTS = -1", "*** line   2 : bad integer value\nELEMENTS = -1\n           ^\n"},
      {"GATESWAP = maybe", "*** line   2 : TRUE or FALSE expected\nGATESWAP = maybe\n          ^\n"},
      {"GATESWAP = on", ""},
      {"IP A = 1\nIP B = 2\nPINS = 1", "1 extra pins specified.\n"},
      {"IP A", "*** line   2 : bad pin definition\nIP A\n    ^\n"},
      {"IP", "*** line   2 : bad pin definition\nIP\n  ^\n"},
      {"IP A = 1\nPINSWAP = A, Q", "*** line   3 : pin 'Q' not found\nPINSWAP = A, Q\n              ^\n"},
      {"IP A = 1\nCOMMON = A, B", "*** line   3 : pin 'B' not found\nCOMMON = A, B\n             ^\n"},
      {"NC 5", "*** line   2 : bad NC pin list definition\nNC 5\n    ^\n"},
      {"NC = 5, 6\nPINS = 3", "1 pins not accounted for.\n"},
      {"IP A = *\nPINS = 1", "1 pins not accounted for.\n"},
      {"DEFNET = anything at all", ""},
      {"VENDOR Acme", "*** line   2 : '=' expected\nVENDOR Acme\n           ^\n"},
      {"IP ABCDEFGHIJKLMNOP = 1",
       "*** line   2 : 'ABCDEFGHIJKLMNOP' is too long\nIP ABCDEFGHIJKLMNOP = 1\n                     ^\n"},
      {"IP A = 1234567890123456789012345678901234567890123456789012",
       "*** line   2 : '1234567890123456789012345678901234567890123456789012' is too long\n"
       "IP A = 1234567890123456789012345678901234567890123456789012\n"
       "                                                           ^\n"},
  };
  for (const CASE& c : cases) {
    // A new object for each row, since pins left from an earlier row would change the count
    // message.
    PINOUTDEF pinout("[T]");
    // The last line of these scripts has no newline, so the end of the text must end a line too.
    EXPECT_EQ(compile_text(pinout, std::string("*PINOUT T\n") + c.line), c.sink) << c.line;
  }
}

TEST(PINOUTDEF_TEST, ErrorOnLineSevenShowsItsColumn)
{
  PINOUTDEF pinout("[T]");
  // Starts at 1 so that the 0 expected below can only have come from compile().
  int result = 1;
  std::string text = compile_text(pinout, "*PINOUT T\nA = 1\nB = 2\nC = 3\nD = 4\nE = 5\nPINS = x\n", &result);
  EXPECT_EQ(text, "*** line   7 : bad integer value\nPINS = x\n       ^\n");
  EXPECT_EQ(result, 0);
  // A line such as C = 3, whose key is no pinout keyword, is kept as a property with its value as
  // text.
  const char* value = pinout.properties().find_value("C");
  ASSERT_NE(value, nullptr) << "lines other than the bad one still compile";
  EXPECT_STREQ(value, "3");
}

TEST(PINOUTDEF_TEST, LongLineIsAnErrorOfItsLineAndCompilingGoesOn)
{
  PINOUTDEF pinout("[T]");
  // The line is 4 + 4092 = 4096 characters long. It is still echoed whole, with the caret in
  // column 0 because no single place in it is at fault.
  std::string long_line = "X = " + std::string(4092, 'a');
  std::string text = compile_text(pinout, "*PINOUT T\n" + long_line + "\nIP A = 1\n");
  EXPECT_EQ(text, "*** line   2 : line too long\n" + long_line + "\n^\n");
  EXPECT_NE(pinout.find_pin("A"), nullptr);
}

TEST(PINOUTDEF_TEST, MissingHeaderIsAnErrorOnlyWithASink)
{
  PINOUTDEF a("[T]");
  int result = 1;
  EXPECT_EQ(compile_text(a, "IP A = 1\n", &result), "Script must begin with *PINOUT <name>\n");
  EXPECT_EQ(result, 0);
  PINOUTDEF b("[T]");
  // This script lacks the header and gives one pin where PINS says nine, yet a null sink makes
  // compile() return 1.
  EXPECT_EQ(b.compile("IP A = 1\nPINS = 9\n", nullptr), 1) << "from a library the closing checks are not made";
}

TEST(PINOUTDEF_TEST, BusPinsMatchByMemberWithinTheRange)
{
  PINOUTDEF pinout("[T]");
  EXPECT_EQ(compile_text(pinout, "*PINOUT T\nIP D[0..3] = 1,2,3,4\nIP Q[4..7] = 5,6,7,8\n"), "");
  ASSERT_EQ(pinout.entries().size(), 2u);
  EXPECT_EQ(pinout.entries()[0]->bus_count, 4);
  struct CASE {
    const char* name;
    int entry;  // -1: no match
    // Position in the number table, or -1 when the name means the whole bus. It is not compared
    // for rows without a match.
    int offset;
    const char* number;
  };
  // A member's offset counts from the low end of its range: Q5 in Q[4..7] is 5 - 4 = 1, the second
  // number, 6. The bare bus name matches in either case and gives the text [BUS] instead of a
  // number, while a member such as d2 must match the case exactly.
  const CASE cases[] = {
      {"D2", 0, 2, "3"},      {"D[0..3]", 0, -1, "[BUS]"}, {"d", 0, -1, "[BUS]"},
      {"Q5", 1, 1, "6"},      {"Q2", -1, 0, nullptr},  // below the bus base
      {"D4", -1, 0, nullptr}, {"d2", -1, 0, nullptr},  // members match case-sensitively
  };
  for (const CASE& c : cases) {
    // Starts at a value no row expects, so a match that leaves the offset unset is noticed.
    std::int32_t offset = 99;
    const PINENTRY* pin = pinout.match_pin(c.name, &offset);
    if (c.entry < 0) {
      EXPECT_EQ(pin, nullptr) << c.name;
    } else {
      EXPECT_EQ(pin, pinout.entries()[c.entry].get()) << c.name;
      EXPECT_EQ(offset, c.offset) << c.name;
    }
    const char* number = pinout.pin_number("", c.name);
    if (c.number)
      EXPECT_STREQ(number, c.number) << c.name;
    else
      EXPECT_EQ(number, nullptr) << c.name;
  }
}

TEST(PINOUTDEF_TEST, PinTablesAndGroups)
{
  // A semicolon separates swap groups on one line, so B and C get group 1, D and E group 2. The
  // keyword is read in any case, which lets PINSWap reach the duplicate check.
  PINOUTDEF pinout("[T]");
  std::string text = compile_text(pinout,
                                  "*PINOUT T\nELEMENTS = 4\nIP A = 1, 2\nIP B = 1,2,3,4\nIP C = 5,6,7,8\n"
                                  "IP D = 9,10,11,12\nIP E = 13,14,15,16\nPINSWAP = B, C; D, E\nPINSWap = B\n");
  EXPECT_EQ(text,
            "*** line   3 : wrong number of pin numbers\nIP A = 1, 2\n           ^\n"
            "*** line   9 : pin 'B' occurs in multiple PINSWAP groups\nPINSWap = B\n           ^\n");
  // A line with the wrong count of numbers adds no entry: two numbers cannot fill four elements.
  EXPECT_EQ(pinout.find_pin("A"), nullptr);
  EXPECT_EQ(pinout.find_pin("C")->swap_group, 1);
  EXPECT_EQ(pinout.find_pin("D")->swap_group, 2);
  EXPECT_EQ(pinout.find_pin("E")->swap_group, 2);
  // The refused second PINSWAP line does not use up a group number.
  EXPECT_EQ(pinout.swap_groups(), 2);
}

// The length of an entry's number table is fixed by the ELEMENTS value in force when its line is
// compiled. A is made with one slot before ELEMENTS = 2, so a lookup for element B must be checked
// against A's own table and not the pinout's present count.
TEST(PINOUTDEF_TEST, EntriesKeepTheElementsTheyWereMadeWith)
{
  PINOUTDEF pinout("[T]");
  compile_text(pinout, "*PINOUT T\nIP A = 1\nELEMENTS = 2\nIP B = 2, 3\n");
  EXPECT_STREQ(pinout.pin_number(":B", "B"), "3");
  EXPECT_EQ(pinout.pin_number(":B", "A"), nullptr) << "A's table has one element";
  EXPECT_STREQ(pinout.pin_number(":A", "A"), "1");
  EXPECT_EQ(pinout.find_part_by_pin("3"), pinout.find_pin("B"));
}

TEST(PINOUTDEF_TEST, NumbersAreUpperCasedAndCutToFiveCharacters)
{
  PINOUTDEF pinout("[T]");
  // Parentheses mark a shared pin and are not kept in its name. The cut from a12345 to A1234 gives
  // no message. A property value loses the blank after the equals sign but keeps the one at its
  // end.
  EXPECT_EQ(compile_text(pinout, "*PINOUT T\nio (clk) = a12345\nPKG = DIP 14 \n"), "");
  const PINENTRY* pin = pinout.find_pin("CLK");
  ASSERT_NE(pin, nullptr);
  EXPECT_STREQ(pin->name, "CLK");
  EXPECT_EQ(pin->shared, 1);
  EXPECT_EQ(pin->kind, PIN_IO);
  EXPECT_STREQ(pin->slot(0), "A1234");
  EXPECT_STREQ(pinout.properties().find_value("PKG"), "DIP 14 ");
}

TEST(PINOUTDEF_TEST, RecordIsTheScriptTextAndReadsBack)
{
  PINOUTDEF pinout("[7400]");
  pinout.compile(SCRIPT_7400, nullptr);
  BYTEBUF buffer(64, 1);
  pinout.write(buffer);
  // The five extra bytes are a 4-byte length and the closing zero.
  ASSERT_EQ(buffer.size(), static_cast<int>(std::strlen(SCRIPT_7400)) + 5);
  const std::uint8_t* b = buffer.begin();
  // The length is stored low byte first and counts itself, so it equals the size of the whole
  // record.
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, buffer.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), SCRIPT_7400);
  EXPECT_EQ(b[buffer.size() - 1], 0);

  PINOUTDEF back("[7400]");
  RECCURSOR cursor(buffer);
  back.read(cursor);
  EXPECT_STREQ(back.pin_number(":C", "Y"), "8");
  // Reading must use up the record exactly, or whatever follows it in a library would be read from
  // the wrong place.
  EXPECT_EQ(cursor.remaining(), 0);

  // Legacy form: a 2-byte prefix.
  const std::uint8_t legacy[] = {13, 0, 'I', 'P', ' ', 'A', ' ', '=', ' ', '7', '\n', 0, 0};
  PINOUTDEF old("[OLD]");
  // The 0 goes with the 2-byte prefix, the 1 further down with the 4-byte one. The prefix value 13
  // again counts the whole record, and the script in it needs no *PINOUT line.
  RECCURSOR narrow(legacy, 0, sizeof legacy);
  old.read(narrow);
  EXPECT_STREQ(old.pin_number("", "A"), "7");

  // The length is right, 4 + 5 = 9, but the text has no closing zero, so read() must raise an
  // error rather than run on past the record.
  const std::uint8_t no_nul[] = {9, 0, 0, 0, 'I', 'P', ' ', 'A', '='};
  PINOUTDEF bad("[BAD]");
  RECCURSOR c(no_nul, 1, sizeof no_nul);
  EXPECT_EQ(ERRTRAP::protect([&] { bad.read(c); }), ERR_STREAM_DATA);
}

TEST(PINOUTDEF_TEST, SuffixesAndRanges)
{
  struct CASE {
    const char* text;
    bool found;
    int index;
  };
  // The letter gives the index in either case, so C is 2 and b is 1. Without a valid letter the
  // index is set to 0, which the starting -1 makes visible.
  const CASE suffixes[] = {{"7400:C", true, 2}, {"X:b", true, 1}, {"X", false, 0}, {"X:", false, 0}, {"X:1", false, 0}};
  for (const CASE& c : suffixes) {
    const char* p = c.text;
    std::int32_t index = -1;
    EXPECT_EQ(parse_element_suffix(&p, &index), c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
  const char* p = "D[7..4]";
  std::int32_t base = 0, count = 0;
  EXPECT_TRUE(parse_bus_range(&p, &base, &count));
  // The bounds may come in either order: 7..4 has base 4 and count 7 - 4 + 1 = 4.
  EXPECT_EQ(base, 4);
  EXPECT_EQ(count, 4);
  p = "D[4]";
  EXPECT_FALSE(parse_bus_range(&p, &base, &count));
  // A single subscript is no range, but the count is still set, to 1.
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(is_pinout_name("[7400]"));
  EXPECT_FALSE(is_pinout_name("[7400"));
  EXPECT_FALSE(is_pinout_name("7400"));
}

}  // namespace

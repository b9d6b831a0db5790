// Property text: lookups, every kind of change, section extraction and
// replacement, and what the text form cannot hold.
#include "foundation/proptext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "foundation/errtrap.h"
#include "foundation/textstream.h"

namespace {

// Gives a null text a printable form, since a std::string must not be built from a null pointer.
std::string text_of(const PROPTEXT& p) { return p.text() ? p.text() : "(null)"; }

TEST(PropText, FindValueLooksInEverySectionIgnoringCase)
{
  // A lookup names no section, so VAL is found under *B; the blanks around the '=' belong to
  // neither name nor value.
  PROPTEXT p("*A\nX=1\n*B\nval = 10k\n");
  EXPECT_STREQ(p.find_value("VAL"), "10k");
  EXPECT_STREQ(p.find_value("x"), "1");
  EXPECT_EQ(p.find_value("Y"), nullptr);
  EXPECT_EQ(PROPTEXT().find_value("X"), nullptr);
}

TEST(PropText, FindValueSeesThroughHidingAndContinuation)
{
  // Single braces hide what they enclose and are left out of the value, while doubled ones stand
  // for a literal brace. A backslash at the line end joins the next line with a blank, so the
  // first row has two blanks: its own and the joining one. Quotes let a name contain '='.
  struct CASE {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {
      {"X=1 \\\n2\n", "X", "1  2"}, {"{X=1}\n", "X", "1"},       {"{X=}1\n", "X", "1"},       {"X={1}\n", "X", "1"},
      {"X=a{{b}}\n", "X", "a{b}"},  {"{*S}\nX=5\r\n", "X", "5"}, {"\"A=B\"=7\n", "A=B", "7"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.text);
    const char* v = p.find_value(c.name);
    ASSERT_NE(v, nullptr) << c.text;
    EXPECT_STREQ(v, c.value) << c.text;
  }
}

// Lookups read the text as its line reader does: the first entry whose whole
// name matches, its value from after the blanks past the '=' to the logical
// line's end.
TEST(PropText, FindValueAnswersOnTrickyTexts)
{
  // A header such as *X is no entry, and a line without '=' is passed over. The first match wins
  // even when its value is empty.
  struct CASE {
    // Blanks after a continuing backslash are dropped, but those that open the next line stay. A
    // backslash at the very end of the text, or before a closing brace, continues nothing and is
    // kept as a character.
    const char* text;
    // Three braces in a row make one literal and one hiding brace, so {{{a}}} reads {a}. In a
    // quoted name a doubled quote stands for one, while quotes in a value stay as they are.
    const char* name;
    // Names match up to 63 characters; the one of 64 is not found even when spelled the same.
    // Ignoring case does not extend to the bytes C4 and E4, which stay different.
    const char* value;  // null: not found
  } cases[] = {
      {"", "X", nullptr},
      {"XY=1\nX=2\n", "X", "2"},
      {"X=1\nXY=2\n", "XY", "2"},
      {"XY=1\n", "x", nullptr},
      {" x\t = 1 \n", "X", "1 "},
      {"X=\n", "X", ""},
      {"X=   \nX=2\n", "X", ""},
      {"X\nX=3", "X", "3"},
      {"=1\n", "", nullptr},
      {"*A\nX=1\n*B\nX=2\n", "X", "1"},
      {"*X\nY=1\n", "X", nullptr},
      {"X=1\\\nY=2\n", "Y", nullptr},
      {"X=1\\\nY=2\n", "X", "1 Y=2"},
      {"X=a\\ \t\n b\n", "X", "a  b"},
      {"X=1\\\n", "X", "1 "},
      {"X=1\\", "X", "1\\"},
      {"X=1\\\n\\\n2\n", "X", "1  2"},
      {"X=c:\\}\nY=2\n", "Y", "2"},
      {"X={{{a}}}\n", "X", "{a}"},
      {"{{X=1\n", "{X", "1"},
      {"{X}=1\n", "X", "1"},
      {"X=5\r\r\n", "X", "5\r"},
      {"X=\"q\"\n", "X", "\"q\""},
      {"\"A \"\"B\"\" \" = 9\n", "A \"B\" ", "9"},
      {"\"a=b\"=7\n", "A=B", "7"},
      {"\"unclosed=7\n", "unclosed=7", nullptr},
      {"A234567890123456789012345678901234567890123456789012345678901234=1\n",
       "A234567890123456789012345678901234567890123456789012345678901234", nullptr},
      {"A23456789012345678901234567890123456789012345678901234567890123=1\n",
       "a23456789012345678901234567890123456789012345678901234567890123", "1"},
      {"\xC4=1\n\xE4=2\n", "\xE4", "2"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.text);
    const char* v = p.find_value(c.name);
    if (!c.value) {
      // The message prints v only when the check fails, and then v is not null.
      EXPECT_EQ(v, nullptr) << c.text << " / " << c.name << " gave " << v;
      continue;
    }
    ASSERT_NE(v, nullptr) << c.text << " / " << c.name;
    EXPECT_STREQ(v, c.value) << c.text << " / " << c.name;
  }
}

TEST(PropText, SetValueReplacesOrAddsInItsSection)
{
  struct CASE {
    const char* name;
    const char* before;
    // Null means the current section, which here is the lines before the first header, as no
    // set_section call was made.
    const char* section;
    const char* entry;
    const char* value;
    // Bit 1 hides the name and its '=', bit 2 the value. PROP_KEEP_HIDDEN takes the state from the
    // old entry instead, where a doubled brace is plain text and does not count as hiding.
    std::uint16_t flags;
    // Matches are rewritten under the given name, so x=3 becomes X=7. An unfinished last line is
    // ended first; if it ends in a backslash it also gets an empty pair of braces, or the
    // backslash would join X=1 onto A.
    const char* after;
  } cases[] = {
      {"appends at the end of the section", "*A\nX=1\n*B\nY=2\n", "B", "X", "5", 0, "*A\nX=1\n*B\nY=2\nX=5\n"},
      {"adds a hidden header for a missing section", "*A\nX=1\n*C\nY=2\n", "B", "X", "5", 0,
       "*A\nX=1\n*C\nY=2\n{*B}\nX=5\n"},
      {"inserts before the next header", "*A\nX=1\n*B\nY=2\n", "A", "Z", "9", 0, "*A\nX=1\nZ=9\n*B\nY=2\n"},
      {"replaces every match in place", "*A\nX=1\nY=2\nx=3\n", "A", "X", "7", 0, "*A\nX=7\nY=2\nX=7\n"},
      {"keeps the hidden state with flag 4", "{X=1}\n", nullptr, "X", "2", PROP_KEEP_HIDDEN, "{X=2}\n"},
      {"keeps a hidden value with flag 4", "X={1}\n", nullptr, "X", "2", PROP_KEEP_HIDDEN, "X={2}\n"},
      {"a literal closing brace is not hidden", "X=a}}\n", nullptr, "X", "2", PROP_KEEP_HIDDEN, "X=2\n"},
      {"replaces a continued value whole", "X=1 \\\n2\nY=3\n", nullptr, "X", "4", 0, "X=4\nY=3\n"},
      {"flags 3 hide the whole entry", "", nullptr, "M", "Q1", 3, "{M=Q1}\n"},
      {"null text", nullptr, nullptr, "X", "1", 0, "X=1\n"},
      {"last line without a line end", "*A\nX=1", "A", "Y", "2", 0, "*A\nX=1\nY=2\n"},
      {"lines before the first header", "X=1\n*A\nY=2\n", nullptr, "Z", "3", 0, "X=1\nZ=3\n*A\nY=2\n"},
      {"braces in a value are doubled", "", nullptr, "X", "a{b", 0, "X=a{{b\n"},
      {"an unfinished last line ending in a backslash", "A=c:\\", nullptr, "X", "1", 0, "A=c:\\{}\nX=1\n"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.before);
    p.set_value(c.section, c.entry, c.value, c.flags);
    EXPECT_EQ(text_of(p), c.after) << c.name;
  }
}

TEST(PropText, SetValueWithNullValueDeletes)
{
  PROPTEXT p("X=1\nY=2\n");
  // A null value removes the entry; it does not leave an empty one.
  p.set_value(nullptr, "X", nullptr, 0);
  EXPECT_EQ(text_of(p), "Y=2\n");
}

TEST(PropText, CurrentSectionOwnsTheLinesBeforeTheFirstHeader)
{
  PROPTEXT p("X=1\n*B\nX=2\n");
  // From here on null and "A" both mean the lines before the first header, so the edits below land
  // there and no *A header is added.
  p.set_section("A");
  p.set_value(nullptr, "X", "9", 0);
  EXPECT_EQ(text_of(p), "X=9\n*B\nX=2\n");
  p.set_value("A", "Y", "8", 0);
  EXPECT_EQ(text_of(p), "X=9\nY=8\n*B\nX=2\n");
}

TEST(PropText, DeleteRenameAndReflagTouchOnlyTheirSection)
{
  struct CASE {
    const char* name;
    const char* before;
    void (*change)(PROPTEXT&);
    // Renaming keeps the blank after the '=', but changing the flags drops it: X= 1 becomes {X=1}.
    // An empty value stays unhidden even with flags 3, and a delete that finds nothing does not
    // even add the missing line end.
    const char* after;
  } cases[] = {
      {"delete removes both in the section", "*A\nX=1\nY=2\nX=3\n*B\nX=4\n",
       [](PROPTEXT& p) { p.delete_value("A", "X"); }, "*A\nY=2\n*B\nX=4\n"},
      {"delete removes every physical line", "X=1 \\\n2\nY=3\n", [](PROPTEXT& p) { p.delete_value(nullptr, "X"); },
       "Y=3\n"},
      {"delete of a missing name changes nothing", "*A\nX=1", [](PROPTEXT& p) { p.delete_value("A", "Q"); }, "*A\nX=1"},
      {"rename keeps value and hidden state", "*A\n{X=}1\nX={2}\n", [](PROPTEXT& p) { p.rename_value("A", "X", "Y"); },
       "*A\n{Y=}1\nY={2}\n"},
      {"rename keeps blanks and an empty value", "X= 1\nX=\n", [](PROPTEXT& p) { p.rename_value(nullptr, "x", "Z"); },
       "Z= 1\nZ=\n"},
      {"rename to nothing deletes", "X=1\nY=2\n", [](PROPTEXT& p) { p.rename_value(nullptr, "X", ""); }, "Y=2\n"},
      {"rename keeps literal braces", "X=a{{b}}\n", [](PROPTEXT& p) { p.rename_value(nullptr, "X", "Y"); },
       "Y=a{{b}}\n"},
      {"hide", "X= 1\nX=\n", [](PROPTEXT& p) { p.set_value_flags(nullptr, "X", 3); }, "{X=1}\nX=\n"},
      {"show", "{X=1}\nY={2}\n", [](PROPTEXT& p) { p.set_value_flags(nullptr, "X", 0); }, "X=1\nY={2}\n"},
      {"reflag in another section only", "*A\nX=1\n*B\nX=2\n", [](PROPTEXT& p) { p.set_value_flags("B", "X", 2); },
       "*A\nX=1\n*B\nX={2}\n"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.before);
    c.change(p);
    EXPECT_EQ(text_of(p), c.after) << c.name;
  }
}

TEST(PropText, EditingNeverMergesOrDropsANeighbouringLine)
{
  // Each text has a line whose continuation the raw and the logical
  // readers must agree on; the neighbour Y must survive every edit.
  const char* texts[] = {
      "X=1 \\ \n2\nY=2\n",      // blanks after the backslash
      "X=\"a \\\nb\"\nY=2\n",   // backslash inside quotes at the line end
      "X={1\\}\nY=2\n",         // backslash before a hiding brace
      "X=1\\\r\n2\r\nY=2\r\n",  // CR LF line ends
      "X=a{b\\\nc}d\nY=2\n",    // hidden run across a continued line
  };
  for (const char* t : texts) {
    PROPTEXT p(t);
    // An edit that took too many lines would remove Y=2 along with X, and one that left a
    // continuation open would turn Y=2 into part of X's value, where a lookup cannot see it.
    p.set_value(nullptr, "X", "9", 0);
    EXPECT_STREQ(p.find_value("Y"), "2") << t;
    EXPECT_STREQ(p.find_value("X"), "9") << t;
    p.delete_value(nullptr, "X");
    EXPECT_STREQ(p.find_value("Y"), "2") << t;
    EXPECT_EQ(p.find_value("X"), nullptr) << t;
  }
}

TEST(PropText, ValuesReadBackAsGiven)
{
  const char* values[] = {"a{b", "}x{", "{{", "a}", "c:\\path\\file", "100\\  x", "{hidden}"};
  // Each value is tried in all four forms, because its own braces can end up next to the hiding
  // ones, as with a} under flags 2.
  for (std::uint16_t flags : {0, 1, 2, 3}) {
    for (const char* v : values) {
      PROPTEXT p("*S\nN=old\nNEXT=1\n");
      p.set_value("S", "N", v, flags);
      ASSERT_NE(p.find_value("N"), nullptr) << v;
      EXPECT_STREQ(p.find_value("N"), v) << v << " flags " << flags;
      EXPECT_STREQ(p.find_value("NEXT"), "1") << v << " flags " << flags;
    }
  }
}

TEST(PropText, ValuesTheTextCannotHoldAreRefused)
{
  // A line end would split the entry in two, and a trailing backslash, with or without blanks
  // after it, would join the next line to it.
  struct CASE {
    const char* name;
    const char* value;
    std::uint16_t flags;
  } cases[] = {
      {"newline", "a\nb", 0},
      {"carriage return", "a\rb", 3},
      {"trailing backslash", "c:\\temp\\", 0},
      {"trailing backslash and blanks", "x\\  ", 1},
  };
  for (const CASE& c : cases) {
    PROPTEXT p("X=1\nY=2\n");
    // protect returns the code of the error raised inside the lambda. The text is compared
    // afterwards, since a refusal has to come before any change.
    EXPECT_EQ(ERRTRAP::protect([&] { p.set_value(nullptr, "X", c.value, c.flags); }), ERR_PROPERTY_TEXT) << c.name;
    EXPECT_NE(std::strstr(ERRTRAP::message(), "X"), nullptr) << c.name;
    EXPECT_EQ(text_of(p), "X=1\nY=2\n") << c.name;
  }
  // A hidden value ends in a brace, so a trailing backslash is safe there.
  PROPTEXT p("Y=2\n");
  p.set_value(nullptr, "X", "c:\\temp\\", 2);
  EXPECT_STREQ(p.find_value("X"), "c:\\temp\\");
  // Showing the value would take away the brace after the backslash and make Y=2 a continuation of
  // X, so this is refused as well.
  EXPECT_EQ(ERRTRAP::protect([&] { p.set_value_flags(nullptr, "X", 0); }), ERR_PROPERTY_TEXT);
  EXPECT_STREQ(p.find_value("Y"), "2");
}

TEST(PropText, NameAndValueTextBecomeNoFormat)
{
  PROPTEXT p;
  // The newline causes the error. The name holds format directives that would read arguments
  // nobody passed if it were used as a format, so it must appear in the message letter for letter.
  EXPECT_EQ(ERRTRAP::protect([&] { p.set_value(nullptr, "%s%n%s", "a\n", 0); }), ERR_PROPERTY_TEXT);
  EXPECT_NE(std::strstr(ERRTRAP::message(), "%s%n%s"), nullptr);
}

TEST(PropText, GetThenPutSectionLeavesTheTextUnchanged)
{
  struct CASE {
    const char* text;
    const char* section;
  } cases[] = {
      {"*COMPONENT\nREF=U1\n{X=1}\nY=a \\\n b\n*DEVICE\nPINOUT=P\n", "COMPONENT"},
      {"*COMPONENT\nREF=U1\n*DEVICE\nPINOUT=P\n", "DEVICE"},
      {"V=1\n*A\nX=1\n", nullptr},
      {"V=1\n*A\nX=1\n", "A"},
      {"*A\nX=1", "A"},
      {"{*A}\nX={{1}}\r\n*B\n", "A"},
      {"*A\nX=1\n*B\nY=2\n", "MISSING"},
      {"*A\n*B\nY=2\n", "A"},
      {"", "A"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.text);
    DYNSTR section;
    {
      TEXTSTREAM out(&section, OPEN_BINARY);
      p.get_section(c.section, out);
    }
    TEXTSTREAM in(&section, OPEN_BINARY);
    // For a missing section the content read is empty, and putting that back must not add a
    // header. A last line without a line end must also come back without one.
    p.put_section(c.section, in);
    EXPECT_EQ(text_of(p), c.text) << c.text << " / " << (c.section ? c.section : "(null)");
  }
}

TEST(PropText, GetSectionWritesItsLinesOnly)
{
  PROPTEXT p("V=0\n*A\nX=1\n*B\nY=2\n*a\nZ=3\n");
  std::ostringstream a, first;
  // Section names ignore case too, so the lines under *A and *a are gathered together, without
  // their headers.
  p.get_section("A", a);
  EXPECT_EQ(a.str(), "X=1\nZ=3\n");
  p.get_section(nullptr, first);
  EXPECT_EQ(first.str(), "V=0\n");
}

TEST(PropText, PutSectionReplacesOrAdds)
{
  struct CASE {
    const char* name;
    const char* before;
    // An empty name stands for the lines before the first header.
    const char* section;
    // Content without a final line end is given one. If its last line is continued, an empty line
    // follows, so that the backslash joins that line and not the header *B.
    const char* content;
    // When a section occurs twice, the first takes the new content and the later one goes, header
    // included; otherwise get_section would return the old Z=3 as well.
    const char* after;
  } cases[] = {
      {"replaces a section", "*A\nX=1\n*B\nY=2\n", "A", "Q=9\n", "*A\nQ=9\n*B\nY=2\n"},
      {"adds a missing section hidden", "*A\nX=1\n", "B", "Y=2\n", "*A\nX=1\n{*B}\nY=2\n"},
      {"empty name replaces lines before the first header", "V=1\nW=2\n*A\nX=1\n", "", "V=5\n", "V=5\n*A\nX=1\n"},
      {"content without a line end is not merged", "*A\nX=1\n*B\nY=2\n", "A", "Q=9", "*A\nQ=9\n*B\nY=2\n"},
      {"content ending in a continued line keeps the next header", "*A\nX=1\n*B\nY=2\n", "A", "Q=9\\\n",
       "*A\nQ=9\\\n\n*B\nY=2\n"},
      {"duplicate sections merge into the first", "*A\nX=1\n*B\nY=2\n*A\nZ=3\n", "A", "Q=9\n", "*A\nQ=9\n*B\nY=2\n"},
  };
  for (const CASE& c : cases) {
    PROPTEXT p(c.before);
    std::istringstream in(c.content);
    p.put_section(c.section, in);
    EXPECT_EQ(text_of(p), c.after) << c.name;
  }
}

TEST(PropText, WritePropEntryFlags)
{
  struct CASE {
    std::uint16_t flags;
    const char* line;
  } cases[] = {{0, "NAME=VALUE\n"}, {1, "{NAME=}VALUE\n"}, {2, "NAME={VALUE}\n"}, {3, "{NAME=VALUE}\n"}};
  for (const CASE& c : cases) {
    std::ostringstream out;
    // With both bits set, one pair of braces encloses the whole entry, not a pair for each part.
    write_prop_entry(out, "NAME", "VALUE", c.flags);
    EXPECT_EQ(out.str(), c.line);
  }
}

TEST(PropText, CopiesCarryTextAndSection)
{
  PROPTEXT a("X=1\n");
  a.set_section("PART");
  PROPTEXT b(a);
  EXPECT_EQ(text_of(b), "X=1\n");
  EXPECT_STREQ(b.section(), "PART");
  PROPTEXT c;
  c.assign(a);
  EXPECT_STREQ(c.section(), "PART");
  // A section name that is too long is cut, not refused: 51 of these 59 characters remain.
  a.set_section("a-very-long-section-name-that-goes-on-and-on-past-fifty-one");
  EXPECT_EQ(std::strlen(a.section()), 51u);
}

}  // namespace

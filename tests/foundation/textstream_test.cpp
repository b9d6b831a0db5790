// The brace-aware text cursor and the text streams over DYNSTR.
#include "foundation/textstream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/dynstr.h"
#include "foundation/textcursor.h"

namespace {

using VISIT = std::pair<char, int>;  // character and brace depth

// Collects the characters the cursor stops at, with their brace depth. In this mode single braces
// are passed over and only raise or lower the depth.
std::vector<VISIT> walk_forward(DYNSTR& s)
{
  std::vector<VISIT> seen;
  TEXTCURSOR c;
  for (c.init_start(&s, BRACES_HIDE); !c.at_end(); c.next()) seen.push_back({c.current(), c.depth()});
  return seen;
}

// Walks from the last character to the first. Inserting at the front restores the order of the
// text, and at_end also stops the walk at the beginning. Depth is stored as 0, so the caller must
// clear it in the forward list before comparing.
std::vector<VISIT> walk_backward(DYNSTR& s)
{
  std::vector<VISIT> seen;
  TEXTCURSOR c;
  for (c.init_end(&s, BRACES_HIDE); !c.at_end(); c.prev()) seen.insert(seen.begin(), {c.current(), 0});
  return seen;
}

// Reads the string to its end with getline, which drops the '\n' but leaves a CR in the line. Mode
// 0 joins continued lines and hides braces; OPEN_BINARY gives the characters as stored.
std::vector<std::string> lines_of(DYNSTR& s, unsigned mode)
{
  TEXTSTREAM in(&s, mode);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

using LINES = std::vector<std::string>;

TEST(TextCursor, SingleBracesHideAndDoubledBracesAreLiteral)
{
  DYNSTR hidden("a{b}c");
  EXPECT_EQ(walk_forward(hidden), (std::vector<VISIT>{{'a', 0}, {'b', 1}, {'c', 0}}));
  DYNSTR literal("a{{b}}c");
  // A doubled brace yields one brace character and leaves the depth at 0.
  EXPECT_EQ(walk_forward(literal), (std::vector<VISIT>{{'a', 0}, {'{', 0}, {'b', 0}, {'}', 0}, {'c', 0}}));
}

TEST(TextCursor, BackwardWalkSeesTheSameCharacters)
{
  // Odd runs pair from the left: '{{{' is a literal brace and a hiding one.
  for (const char* text : {"a{b}c", "a{{b}}c", "x{{{y}}}z", "{{{{", "}}}a{", "{}"}) {
    DYNSTR s(text);
    std::vector<VISIT> forward = walk_forward(s);
    // The backward walk records no depth, so only the characters are compared.
    for (VISIT& v : forward) v.second = 0;
    EXPECT_EQ(walk_backward(s), forward) << text;
  }
}

TEST(TextCursor, MoveIsRawAndBoundedByTheText)
{
  DYNSTR s("abc");
  TEXTCURSOR c;
  c.init_start(&s, BRACES_RAW);
  // move returns the new position, or -1 when the target lies outside 0 to 3, and then stays put.
  // From 3, a move of -4 would reach -1 and is refused, while -3 reaches 0.
  EXPECT_EQ(c.move(2), 2);
  EXPECT_EQ(c.current(), 'c');
  EXPECT_EQ(c.move(1), 3);
  EXPECT_TRUE(c.at_end());
  EXPECT_EQ(c.move(1), -1);
  EXPECT_EQ(c.move(-4), -1);
  EXPECT_EQ(c.move(-3), 0);
}

TEST(TextCursor, PutCharOverwritesThenExtends)
{
  DYNSTR s("abc");
  TEXTCURSOR c;
  c.init_start(&s, BRACES_RAW);
  c.move(1);
  // Room for the three characters is reserved before they are put. X and Y replace b and c, and Z
  // lands past the old end and lengthens the string.
  ASSERT_TRUE(c.reserve(3));
  c.put_char('X');
  c.put_char('Y');
  c.put_char('Z');
  EXPECT_STREQ(s.text(), "aXYZ");
  EXPECT_TRUE(c.at_end());
}

TEST(TextStream, ContinuedLinesJoinUnlessRaw)
{
  struct CASE {
    const char* name;
    const char* text;
    LINES joined;
    LINES raw;
  } cases[] = {
      {"backslash at line end", "X=1\\\n2\n", {"X=1 2"}, {"X=1\\", "2"}},
      {"blanks after the backslash", "X=1 \\  \n2\n", {"X=1  2"}, {"X=1 \\  ", "2"}},
      {"CR LF line end", "X=1\\\r\n2\r\n", {"X=1 2\r"}, {"X=1\\\r", "2\r"}},
      {"backslash inside the line", "A=c:\\x\nB=2\n", {"A=c:\\x", "B=2"}, {"A=c:\\x", "B=2"}},
      {"hidden brace after the backslash", "X=1\\{}\nY=2\n", {"X=1\\", "Y=2"}, {"X=1\\{}", "Y=2"}},
      {"three lines", "a\\\nb\\\nc\nd", {"a b c", "d"}, {"a\\", "b\\", "c", "d"}},
      {"last line ends in a backslash", "a\\", {"a\\"}, {"a\\"}},
  };
  for (const CASE& c : cases) {
    DYNSTR s(c.text);
    // When lines join, the backslash and the blanks after it give way to one space, so a blank
    // before the backslash stays: "X=1 \" and "2" become "X=1  2". A hidden brace after the
    // backslash prevents joining, and so does the end of the text.
    EXPECT_EQ(lines_of(s, 0), c.joined) << c.name;
    EXPECT_EQ(lines_of(s, OPEN_BINARY), c.raw) << c.name;
  }
}

TEST(TextStream, BracesAreHiddenOnReadingAndDoubledOnWriting)
{
  DYNSTR s;
  {
    // The inner block ends the stream's life, so that buffered output has reached the string
    // before it is checked.
    TEXTSTREAM out(&s);
    out << "{x}";
  }
  EXPECT_STREQ(s.text(), "{{x}}");
  EXPECT_EQ(lines_of(s, 0), (LINES{"{x}"}));

  DYNSTR hidden("{NAME=}VALUE\n");
  EXPECT_EQ(lines_of(hidden, 0), (LINES{"NAME=VALUE"}));
  EXPECT_EQ(lines_of(hidden, OPEN_BINARY), (LINES{"{NAME=}VALUE"}));
}

TEST(TextStream, WritingOverwritesInPlaceOrAppends)
{
  DYNSTR appended("a");
  {
    TEXTSTREAM out(&appended, OPEN_APPEND);
    out << 'b';
  }
  EXPECT_STREQ(appended.text(), "ab");

  DYNSTR overwritten("hello world");
  {
    // Without OPEN_APPEND writing starts at the first character, and text beyond the written part
    // is kept.
    TEXTSTREAM out(&overwritten, OPEN_BINARY);
    out << "HE";
  }
  EXPECT_STREQ(overwritten.text(), "HEllo world");
}

TEST(TextStream, FormattedOutputAndLongText)
{
  DYNSTR s;
  TEXTSTREAM out(&s, OPEN_BINARY);
  out << std::left;
  // The width holds for the next output alone: 42 is padded to six characters and the '|' is not.
  out.width(6);
  out.fill('.');
  out << 42 << '|';
  std::string big(5000, 'z');
  out << big;
  // Closing passes on what is still buffered, so the string is complete when it is compared.
  out.close();
  EXPECT_TRUE(out);
  EXPECT_EQ(std::string(s.text()), "42....|" + big);
}

TEST(TextStream, ReadingThenWritingContinuesWhereReadingStopped)
{
  DYNSTR s("abc\ndef\n");
  TEXTSTREAM io(&s, OPEN_BINARY);
  char c = 0;
  io.get(c);
  EXPECT_EQ(c, 'a');
  // Writing goes on right after the 'a' that was taken, however far the stream has read ahead, so
  // XY replaces b and c.
  io << "XY";
  io.close();
  EXPECT_STREQ(s.text(), "aXY\ndef\n");
}

TEST(TextStream, StringEmptiedWhileOpenIsWrittenAfresh)
{
  DYNSTR s;
  TEXTSTREAM out(&s, OPEN_BINARY);
  out << "first report" << std::flush;
  EXPECT_STREQ(s.text(), "first report");
  // Empties the string behind the open stream. The next output must start at 0 again, not at
  // position 12 where the first text ended.
  s.set(nullptr);
  out << "next" << std::flush;
  EXPECT_STREQ(s.text(), "next");
}

TEST(TextStream, TellAndSeekCountRawCharacters)
{
  DYNSTR s("A=1\\\nB\nC\n");
  TEXTSTREAM in(&s, 0);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "A=1 B");
  // Seven stored characters were passed, counting the backslash and both line ends, although the
  // joined line holds five.
  EXPECT_EQ(static_cast<long>(in.tellg()), 7);
  in.seekg(0);
  std::getline(in, line);
  EXPECT_EQ(line, "A=1 B");
  // The text has nine stored characters, so two before the end is position 7, the C.
  in.seekg(-2, std::ios_base::end);
  std::getline(in, line);
  EXPECT_EQ(line, "C");
}

TEST(TextStream, GetlineWithALimitFailsOnALongerLine)
{
  DYNSTR s("abcdefgh\nxy\n");
  TEXTSTREAM in(&s);
  char buffer[5];
  // Five bytes hold four characters and the terminator; the line has eight, so the limit is met
  // before its end and the stream fails.
  in.getline(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_TRUE(in.fail());
}

TEST(TextStream, OpeningNothingFails)
{
  TEXTSTREAM none(nullptr);
  none.open(nullptr);
  EXPECT_TRUE(none.fail());
  DYNSTR empty;
  // An empty string can be opened, but the first read finds the end at once.
  TEXTSTREAM in(&empty);
  std::string line;
  EXPECT_FALSE(std::getline(in, line));
}

TEST(LineContinues, LastNonBlankCharacterDecides)
{
  // Spaces, tabs and a CR after the backslash are skipped, while a brace counts as a character and
  // ends the continuation.
  struct CASE {
    const char* line;
    bool continues;
  } cases[] = {
      {"X=1\\", true}, {"X=1 \\ \t\r", true}, {"X=\\1", false}, {"", false}, {"\\", true}, {"X=1\\}", false},
  };
  for (const CASE& c : cases) {
    const std::string l = c.line;
    EXPECT_EQ(line_continues(l.data(), l.data() + l.size()), c.continues) << c.line;
  }
}

}  // namespace

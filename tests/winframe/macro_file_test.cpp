// The macro file: command lines against the record's fields, every reader
// message, properties, whole lines with CR LF and Ctrl-Z, and the writer's
// layout read back into the same fields.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/errtrap.h"
#include "platform/user/user.h"
#include "winframe/macro_file.h"

namespace {
// One parser call's outcome: window is filled when code is 0 and message when it is not, so a test
// has to look at code before it relies on either.
struct PARSED {
  int code = 0;
  std::string message;
  MACROCMD cmd;
  std::string window;
};

PARSED parse(const std::string& line, int number = 7)
{
  PARSED out;
  // Left uninitialised on purpose of the trap: it is copied to window after a successful parse,
  // because an error may be raised before the parser has written a name.
  char name[MACRO_NAME_SIZE];
  out.code = ERRTRAP::protect([&] { macro_parse_command(line.c_str(), number, out.cmd, name); });
  if (out.code)
    out.message = ERRTRAP::message();
  else
    out.window = name;
  return out;
}

TEST(MACRO_READER, CommandLinesFillTheRecord)
{
  // Expected fields for each line. ints and strings list the leading slots, and the check below
  // takes the remaining ones as 0 or "". The rows also fix the number formats: a time of 123 is
  // decimal but 0123 is hexadecimal 0x123, a bare argument such as 41 is hexadecimal, +12 is
  // decimal, and each coordinate of a pair is multiplied by 2540, so (10,20) fills two slots with
  // 25400 and 50800.
  struct ROW {
    const char* line;
    const char* window;
    DWORD sub_id, cmd, time, shift;
    std::vector<int> ints;
    std::vector<std::string> strings;
  } rows[] = {
      {"EDITWIN 00 KEYCMD 10 0000 00000041 00000010 FFFFFFFF FALSE",
       "EDITWIN",
       0,
       MACRO_KEYCMD,
       10,
       0,
       {0x41, 0x10, -1, 0},
       {}},
      {"EDITWIN 00 KEY 0123 8000 00000100 41", "EDITWIN", 0, MACRO_KEY, 0x123, 0x8000, {0x100, 0x41}, {}},
      {"EDITWIN 00 key 123 8000", "EDITWIN", 0, MACRO_KEY, 123, 0x8000, {}, {}},
      {"A_B 1F MenuCmd 5 2000 TRUE false +12 -7 (10,20)",
       "A_B",
       0x1F,
       MACRO_MENUCMD,
       5,
       0x2000,
       {1, 0, 12, -7, 25400, 50800},
       {}},
      {"\tF  00\tSELCHANGE  0 0 \"say \"\"hi\"\"\" \"MOUSE\" ; comment \"x\"",
       "F",
       0,
       MACRO_SELCHANGE,
       0,
       0,
       {},
       {"say \"hi\"", "MOUSE"}},
      {"\"MY FORM\" 02 BUTTON 0 0 1 \"a;b\" 2", "MY FORM", 2, MACRO_BUTTON, 0, 0, {1, 2}, {"a;b"}},
      {"W 0 TICK 0 0;no blank before the comment", "W", 0, MACRO_TICK, 0, 0, {}, {}},
      {"W 0 INSERTLINE 300 0 \"abc\" 1 0 \"\" \"\" \"4\"",
       "W",
       0,
       MACRO_INSERTLINE,
       300,
       0,
       {1, 0},
       {"abc", "", "", "4"}},
      {"W 0 TICK 0 0 1 2 3 4 5 6 7 8 9 A B C", "W", 0, MACRO_TICK, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
  };
  for (const ROW& r : rows) {
    PARSED p = parse(r.line);
    // Stops at a row that fails to parse, since comparing the fields of a rejected line would just
    // add misleading failures.
    ASSERT_EQ(p.code, 0) << r.line << ": " << p.message;
    EXPECT_EQ(p.window, r.window) << r.line;
    EXPECT_EQ(p.cmd.sub_id, r.sub_id) << r.line;
    EXPECT_EQ(p.cmd.cmd, r.cmd) << r.line;
    EXPECT_EQ(p.cmd.time, r.time) << r.line;
    EXPECT_EQ(p.cmd.shift, r.shift) << r.line;
    // Walks the whole slot array, not just the listed values, so an argument stored in a wrong or
    // extra slot is noticed too.
    for (std::size_t i = 0; i < MACRO_INT_SLOTS; ++i)
      EXPECT_EQ(p.cmd.args[i], i < r.ints.size() ? r.ints[i] : 0) << r.line << " slot " << i;
    for (std::size_t i = 0; i < MACRO_STRING_SLOTS; ++i)
      EXPECT_STREQ(p.cmd.strings[i], i < r.strings.size() ? r.strings[i].c_str() : "") << r.line;
  }
}

TEST(MACRO_READER, EveryMalformedLineGivesItsMessage)
{
  // The two sides of the string limit: 127 characters between the quotes are accepted, 128 are
  // refused.
  std::string long_string = "\"" + std::string(128, 'x') + "\"";
  std::string fits = "\"" + std::string(127, 'x') + "\"";
  struct ROW {
    std::string line;
    const char* message;
  } rows[] = {
      {"", "Window name and sub-id expected at line 7!"},
      {"EDITWIN", "Window name and sub-id expected at line 7!"},
      {"EDITWIN XY KEY 0 0", "Window name and sub-id expected at line 7!"},
      {std::string(200, 'N') + " 00 KEY 0 0", "Window name and sub-id expected at line 7!"},
      {"\"UNENDED 00 KEY 0 0", "Window name and sub-id expected at line 7!"},
      {"EDITWIN 00 KEYS", "Time delay value expected at line 7."},
      {"EDITWIN 00 PRESS 0 0", "Unknown command name at line 7."},
      {"EDITWIN 00", "Unknown command name at line 7."},
      {"EDITWIN 00 KEY", "Time delay value expected at line 7."},
      {"EDITWIN 00 KEY x1 0", "Time delay value expected at line 7."},
      {"EDITWIN 00 KEY 10", "Shift key status expected at line 7."},
      {"EDITWIN 00 KEY 10 G", "Shift key status expected at line 7."},
      {"W 0 TICK 0 0 1 2 3 4 5 6 7 8 9 A B C D", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 1 2 3 4 5 6 7 8 9 A B (1,2)", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 \"a\" \"b\" \"c\" \"d\" \"e\"", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 " + long_string, "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 \"open", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 (1,", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 (1 2)", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 zz", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 123456789", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 -", "Error parsing macro file at line 7!"},
      {"W 0 TICK 0 0 +99999999999", "Error parsing macro file at line 7!"},
  };
  // Each message shows how far the parser got. "EDITWIN 00 KEYS" is taken as the command KEY, so
  // the left-over S fails as a time delay and not as an unknown command. In the integer rows D is
  // a thirteenth value for twelve slots, and (1,2) needs two slots when eleven are already used.
  for (const ROW& r : rows) {
    PARSED p = parse(r.line);
    EXPECT_EQ(p.code, ERR_MACRO) << r.line;
    EXPECT_EQ(p.message, r.message) << r.line;
  }
  EXPECT_EQ(parse("W 0 TICK 0 0 " + fits).code, 0);
}

TEST(MACRO_READER, ErrorsDuringPlaybackNameTheFileAndLine)
{
  // The line number goes both into the parse call and, by address, into the error place, which is
  // why the expected text holds it twice. Of the path, the file name alone is shown.
  int line = 12;
  macro_error_place("/some/where/DEMO.MAC", &line);
  PARSED p = parse("EDITWIN 00 NOPE 0 0", line);
  // Null arguments end the naming of a place; otherwise the exact messages expected by other tests
  // would carry a file and line at their end.
  macro_error_place(nullptr, nullptr);
  EXPECT_EQ(p.message, "Unknown command name at line 12. (DEMO.MAC, line 12)");
  // A message at the trap's limit gives way to the place.
  macro_error_place("X.MAC", &line);
  // Raises 400 characters, more than the trap keeps. The 255 that remain must end with the 17
  // characters of the place, which leaves 238 for the message itself.
  int code = ERRTRAP::protect([&] { macro_error("%s", std::string(400, 'm').c_str()); });
  macro_error_place(nullptr, nullptr);
  EXPECT_EQ(code, ERR_MACRO);
  std::string message = ERRTRAP::message();
  EXPECT_EQ(message.size(), 255u);
  EXPECT_EQ(message.substr(message.size() - 17), " (X.MAC, line 12)");
}

TEST(MACRO_READER, PropertyLines)
{
  // Blanks around the name and the value are dropped, the name keeps its letter case, and a
  // doubled quote inside a quoted value becomes one. An unquoted value is a single word, so "5 0"
  // is refused, as is text after a closing quote.
  struct ROW {
    const char* line;
    bool ok;
    const char* name;
    const char* value;
  } rows[] = {
      {"@SPEED=50", true, "SPEED", "50"},
      {"@speed  =  -5  ", true, "speed", "-5"},
      {"@EXEC = \"prog \"\"a b\"\" c\"", true, "EXEC", "prog \"a b\" c"},
      {"@TERMINATE=ABORT", true, "TERMINATE", "ABORT"},
      {"@NEXT label", false, "", ""},
      {"@SPEED=5 0", false, "", ""},
      {"@SPEED=", false, "", ""},
      {"@=5", false, "", ""},
      {"@EXEC=\"open", false, "", ""},
      {"@EXEC=\"a\" b", false, "", ""},
  };
  for (const ROW& r : rows) {
    std::string name, value;
    EXPECT_EQ(macro_parse_property(r.line, name, value), r.ok) << r.line;
    // For a refused line just the return value is checked; what the two output strings hold then
    // is left open.
    if (r.ok) {
      EXPECT_EQ(name, r.name) << r.line;
      EXPECT_EQ(value, r.value) << r.line;
    }
  }
}

// Gives each test one temporary file: write() replaces its content and lines() reads it back
// through the reader.
class MACRO_FILE_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The process id in the name keeps test programs that run at the same time off each other's
    // file.
    path = (std::filesystem::temp_directory_path() / ("talo-macro-" + std::to_string(getpid()) + ".mac")).string();
  }
  void TearDown() override { std::filesystem::remove(path); }
  void write(const std::string& bytes)
  {
    // Binary mode keeps the CR, LF and Ctrl-Z bytes exactly as the test spells them.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // Reads until read_line() reports the end, then checks that line_number equals the number of
  // lines delivered. A final newline or Ctrl-Z must therefore not be counted as a line of its own.
  std::vector<std::string> lines()
  {
    MACROFILE f;
    EXPECT_TRUE(f.open(path.c_str()));
    std::vector<std::string> out;
    std::string l;
    while (f.read_line(l)) out.push_back(l);
    EXPECT_EQ(f.line_number, static_cast<int>(out.size()));
    return out;
  }
  std::string path;
};

TEST_F(MACRO_FILE_TEST, CrLfLinesAFinalCtrlZAndALastLineWithoutNewline)
{
  // The blank second line has to come back as an empty string, which differs from the empty file
  // at the end of this test, where no line is delivered.
  write("; c\r\n\r\nW 0 TICK 0 0\r\n@TERMINATE=ABORT");
  EXPECT_EQ(lines(), (std::vector<std::string>{"; c", "", "W 0 TICK 0 0", "@TERMINATE=ABORT"}));
  write("A\r\nB\r\n\x1A");
  EXPECT_EQ(lines(), (std::vector<std::string>{"A", "B"}));
  write("A\nB\x1A");
  EXPECT_EQ(lines(), (std::vector<std::string>{"A", "B"}));
  write("");
  EXPECT_TRUE(lines().empty());
}

TEST_F(MACRO_FILE_TEST, LongLinesAreReadWholeUpTo64KiB)
{
  // The prefix up to the semicolon is 14 characters long, so the filled line is exactly
  // MACRO_LINE_LIMIT characters. The filler stands in a comment, so the line also parses.
  std::string whole = "W 0 TICK 0 0 ;" + std::string(MACRO_LINE_LIMIT - 14, 'c');
  write("A\n" + whole + "\n" + whole + "x\nB\n");
  MACROFILE f;
  ASSERT_TRUE(f.open(path.c_str()));
  std::string l;
  ASSERT_TRUE(f.read_line(l));
  ASSERT_TRUE(f.read_line(l));
  EXPECT_EQ(l, whole);
  EXPECT_EQ(parse(l).code, 0);
  int code = ERRTRAP::protect([&] { f.read_line(l); });
  EXPECT_EQ(code, ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "Line 3 is longer than 65536 characters.");
}

TEST(MACRO_WRITER, LayoutColumnsAndComment)
{
  // The same array serves the BUTTON line further down, where just its first value is written.
  // 254000 is 0003E030 in hexadecimal and 508000 is 0007C060.
  MACROARG key[] = {{0x41}, {254000}, {508000}, {0}};
  std::string line = macro_format_line("EDITWIN", 0, MACRO_KEYCMD, 250, 0x8000, "%%%B", key, 4, "KEY 'A' (S--)");
  EXPECT_EQ(line.find("00 KEYCMD"), 36u);
  EXPECT_EQ(line.substr(36, 27), "00 KEYCMD         250  8000");
  // Arguments start at column 36 + 29 = 65. The four take 33 characters with their blanks, so 120
  // - 65 - 33 = 22 blanks bring the comment to column 120.
  EXPECT_EQ(line.substr(36 + 29),
            "00000041 0003E030 0007C060 FALSE " + std::string(120 - 36 - 29 - 33, ' ') + ";KEY 'A' (S--)");
  EXPECT_EQ(line.find(';'), 120u);

  // Forty characters run past column 36, so the sub-id moves to column 42, two blanks after the
  // name, while the comment stays at column 120. Without a comment text the command's name is
  // used.
  std::string name(40, 'N');
  line = macro_format_line(name.c_str(), 3, MACRO_BUTTON, 0, 0, "%", key, 1, nullptr);
  EXPECT_EQ(line.find("03 BUTTON"), 42u);
  EXPECT_EQ(line.substr(120), ";BUTTON");

  // For MOUSE the default comment is the name of the message in the first argument, which says
  // more than the command name would.
  MACROARG mouse[] = {{WM_LBUTTONDOWN}, {1}, {2}};
  line = macro_format_line("EDITWIN", 0, MACRO_MOUSE, 0, 0, "%%%", mouse, 3, nullptr);
  EXPECT_EQ(line.substr(120), ";WM_LBUTTONDOWN");

  // Past column 120 there is no comment.
  MACROARG many[12];
  // Nine integers of eight digits and a blank take 81 characters from column 65 and so reach past
  // column 120.
  line = macro_format_line("EDITWIN", 0, MACRO_TICK, 0, 0, "%%%%%%%%%", many, 9, "lost");
  EXPECT_EQ(line.find(';'), std::string::npos);
}

TEST(MACRO_WRITER, ErrorsOfTheWriter)
{
  MACROARG args[14];
  std::string big(128, 's');
  // Booleans take integer slots as well, so six integers, six booleans and one more integer are 13
  // values for 12 slots. Five strings exceed the four string slots.
  struct ROW {
    const char* types;
    int count;
    const char* message;
  } rows[] = {
      {"%%%%%%%%%%%%%", 13, "Too many integer arguments for macro record!"},
      {"%%%%%%BBBBBB%", 13, "Too many integer arguments for macro record!"},
      {"$$$$$", 5, "Too many string arguments for macro record!"},
      {"x", 1, "Unknown macro argument type: 'x'."},
  };
  for (const ROW& r : rows) {
    int code = ERRTRAP::protect([&] { macro_format_line("W", 0, MACRO_TICK, 0, 0, r.types, args, r.count, nullptr); });
    EXPECT_EQ(code, ERR_MACRO) << r.types;
    if (r.message) {
      EXPECT_STREQ(ERRTRAP::message(), r.message) << r.types;
    }
  }
  // The argument keeps a pointer to the characters, so big has to outlive the call. At 128
  // characters it is one over the limit.
  args[0].text = big.c_str();
  int code = ERRTRAP::protect([&] { macro_format_line("W", 0, MACRO_TICK, 0, 0, "$", args, 1, nullptr); });
  EXPECT_EQ(code, ERR_MACRO);
  EXPECT_EQ(std::string(ERRTRAP::message()).find("too long for macro record!") != std::string::npos, true);
  EXPECT_LT(std::strlen(ERRTRAP::message()), 120u);  // the text is cut, not the message spilled
  // Twelve integers are what the reader holds.
  EXPECT_EQ(ERRTRAP::protect([&] { macro_format_line("W", 0, MACRO_TICK, 0, 0, "%%%%%%%%%%%%", args, 12, nullptr); }),
            0);
}

TEST(MACRO_WRITER, EveryWrittenLineReadsBackIntoTheSameFields)
{
  // The rows pick values that need care on the way out and back: a window name with a blank,
  // quotes and a semicolon inside a string, an empty string, a negative number and all twelve
  // integer slots in use.
  struct ROW {
    const char* window;
    int code, command;
    DWORD time;
    WORD shift;
    const char* types;
    std::vector<MACROARG> args;
  } rows[] = {
      {"EDITWIN", 0, MACRO_KEYCMD, 250, 0x8000, "%%%B", {{0x8041}, {-254000}, {508000}, {0}}},
      {"APPLNWIN", 0, MACRO_MENUCMD, 1, 0x2000, "%%BB", {{0x12}, {0}, {1}, {1}}},
      {"FORM_LIST", 5, MACRO_SELCHANGE, 0, 0, "$$", {{0, "say \"hi\"; ok"}, {0, "MOUSE"}}},
      {"FORM A", 0x1F, MACRO_CBCHANGE, 99999, 0xE000, "$%", {{0, ""}, {-1}}},
      {"X", 0, MACRO_TICK, 0, 0, "%%%%%%%%%%%%", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}}},
  };
  for (const ROW& r : rows) {
    std::string line = macro_format_line(r.window, r.code, r.command, r.time, r.shift, r.types, r.args.data(),
                                         static_cast<int>(r.args.size()), nullptr);
    PARSED p = parse(line);
    ASSERT_EQ(p.code, 0) << line << ": " << p.message;
    EXPECT_EQ(p.window, r.window);
    EXPECT_EQ(p.cmd.sub_id, static_cast<DWORD>(r.code));
    EXPECT_EQ(p.cmd.cmd, static_cast<DWORD>(r.command));
    EXPECT_EQ(p.cmd.time, r.time);
    EXPECT_EQ(p.cmd.shift, r.shift);
    // Integers and strings are counted apart because the record stores them in separate arrays:
    // with types "$%" the string is strings[0] and the number after it is args[0].
    int ints = 0, strings = 0;
    for (std::size_t i = 0; r.types[i]; ++i) {
      // A boolean comes back as 0 or 1, so the value that was written is reduced the same way
      // before the comparison.
      if (r.types[i] == '$')
        EXPECT_STREQ(p.cmd.strings[strings++], r.args[i].text) << line;
      else
        EXPECT_EQ(p.cmd.args[ints++], r.types[i] == 'B' ? (r.args[i].value != 0) : r.args[i].value) << line;
    }
  }
}

TEST(MACRO_NAMES, CommandAndMessageNames)
{
  // The message is added for MOUSE but not for KEY or BUTTON. A command without a name is shown by
  // number, together with its message, both in hexadecimal.
  EXPECT_STREQ(macro_command_name(MACRO_MOUSE, WM_LBUTTONDOWN), "MOUSE/WM_LBUTTONDOWN");
  EXPECT_STREQ(macro_command_name(MACRO_KEY, 0), "KEY");
  EXPECT_STREQ(macro_command_name(MACRO_BUTTON, WM_LBUTTONDOWN), "BUTTON");
  EXPECT_STREQ(macro_command_name(0x799, 0x12), "CMD_0x0799/MSG_0x0012");
  EXPECT_STREQ(macro_message_name(WM_SYSKEYUP), "WM_SYSKEYUP");
  EXPECT_STREQ(macro_message_name(0x4B), "WM_0x004B");
  int length = 0;
  // KEY also begins this text, so the longer name has to win. The length 6 tells the caller how
  // many characters the name took.
  EXPECT_EQ(macro_match_command("KEYCMD 0", &length)->id, MACRO_KEYCMD);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(macro_match_command("keY", &length)->id, MACRO_KEY);
  // The start of a name is no match, and the result is then null, so a caller has to test it
  // before reading id.
  EXPECT_EQ(macro_match_command("KE", &length), nullptr);
}
}  // namespace

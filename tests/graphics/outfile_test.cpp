// The text output file: port names, CR LF, C-locale numbers, long lines,
// Escape and a full disk.
#include "graphics/outfile.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "tests/graphics/export_fixture.h"
#include "tests/support/comma_locale.h"
#include "winframe/applnwin.h"

namespace {

using OUTFILE_TEST = EXPORT_TEST;

struct NAME_CASE {
  const char* name;
  bool port;  // refused with the ports alert
};

// A refused name is three letters in either case, a port digit and at most one colon. The digit
// matters too: COM4 is refused while COM5 and LPT4 become ordinary files, and so does any name
// with more text after the digit or colon.
TEST_F(OUTFILE_TEST, OnlyBarePortNamesAreRefused)
{
  const NAME_CASE cases[] = {
      {"lpt2", true},    {"LPT2", true},         {"LPT1:", true},
      {"com4", true},    {"COM4:", true},        {"COM5", false},
      {"LPT4", false},   {"LPTFILE.DXF", false}, {"COMPONENTS.DXF", false},
      {"LPT2:X", false}, {"lpt", false},
  };
  // The names are relative, so the working folder decides where the files land and where access
  // and slurp look for them.
  ASSERT_EQ(chdir(runtime.c_str()), 0);
  for (const auto& c : cases) {
    // The fixture's count runs on through the loop, so each case compares it with its own starting
    // value.
    int errors = error_count;
    testing::internal::CaptureStderr();
    int opened = open_output_file(c.name);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.port ? 0 : 1) << c.name;
    EXPECT_EQ(outfile_error(), c.port ? OUTFILE_REFUSED : 0) << c.name;
    EXPECT_EQ(error_count - errors, c.port ? 1 : 0) << c.name;
    EXPECT_EQ(err.find("LPTn/COMn Ports Are Not Supported Under WIN32!") != std::string::npos, c.port) << c.name;
    // This is called after a refused open as well, where it must create nothing; the access check
    // below proves it.
    outfile_printf("x\n");
    close_output_file();
    // A file keeps the name the user gave, in the case given.
    EXPECT_EQ(access(c.name, F_OK) == 0, !c.port) << c.name;
    if (!c.port) {
      EXPECT_EQ(slurp(c.name), "x\r\n") << c.name;
      std::remove(c.name);
    }
  }
  EXPECT_TRUE(reports().empty());
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(OUTFILE_TEST, NewlinesBecomeCrLfAndNumbersStayC)
{
  std::string path = in_runtime("out.txt");
  ASSERT_EQ(open_output_file(path.c_str()), 1);
  EXPECT_EQ(outfile_is_open(), 1);
  // The text ends without a newline, which shows that closing the file adds none.
  outfile_printf("a\nb");
  close_output_file();
  EXPECT_EQ(outfile_is_open(), 0);
  EXPECT_EQ(slurp(path), "a\r\nb");

  // A locale with a decimal comma, built into the test's own folder.
  if (!use_decimal_comma_locale(runtime)) GTEST_SKIP() << "no locale with a decimal comma can be built here";
  char here[32];
  std::snprintf(here, sizeof here, "%.1f", 1.5);
  EXPECT_STREQ(here, "1,5");  // the locale is in force for the program
  ASSERT_EQ(open_output_file(path.c_str()), 1);
  outfile_printf("%2.6f\n", 1.5);
  close_output_file();
  // The locale and LOCPATH belong to the whole process, so they are put back before the result is
  // checked.
  setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(slurp(path), "1.500000\r\n");
}

TEST_F(OUTFILE_TEST, LongLinesAreWritten)
{
  std::string path = in_runtime("long.txt");
  // The line is far longer than usual, and the %d after it shows that the later arguments are
  // still read correctly.
  std::string line(2000, 'q');
  ASSERT_EQ(open_output_file(path.c_str()), 1);
  outfile_printf("%s\n%d\n", line.c_str(), 7);
  close_output_file();
  EXPECT_EQ(outfile_error(), 0);
  EXPECT_EQ(slurp(path), line + "\r\n7\r\n");
}

TEST_F(OUTFILE_TEST, NothingIsWrittenAfterEscape)
{
  std::string path = in_runtime("esc.txt");
  ASSERT_EQ(open_output_file(path.c_str()), 1);
  outfile_printf("before\n");
  // The second line is written while the key is down and the third after its release. Both are
  // dropped, so the abort lasts until the next open, not just as long as the key.
  headless_key(VK_ESCAPE, true);
  outfile_printf("stopped\n");
  headless_key(VK_ESCAPE, false);
  drain_all();
  outfile_printf("after\n");
  EXPECT_EQ(outfile_ok(), 0);
  close_output_file();
  EXPECT_EQ(outfile_error(), OUTFILE_ABORTED);
  EXPECT_EQ(slurp(path), "before\r\n");
  // The next run starts clean.
  ASSERT_EQ(open_output_file(path.c_str()), 1);
  EXPECT_EQ(outfile_error(), 0);
  close_output_file();
}

TEST_F(OUTFILE_TEST, AFullDiskIsReported)
{
  // On Linux /dev/full opens normally and fails each write with a no-space error. The failure must
  // show in outfile_ok after the first line, before the close.
  ASSERT_EQ(open_output_file("/dev/full"), 1);
  outfile_printf("%s\n", std::string(100, 'z').c_str());
  EXPECT_EQ(outfile_ok(), 0);
  outfile_printf("more\n");
  close_output_file();
  EXPECT_EQ(outfile_error(), OUTFILE_DISK_FULL);
}

TEST_F(OUTFILE_TEST, AFileThatCannotOpenIsReportedAndWritesNothing)
{
  std::string path = in_runtime("no/such/folder/x.dxf");
  // This failure is told by the return value and the one report. Unlike a refused port it leaves
  // outfile_error at 0, and later writes are ignored.
  EXPECT_EQ(open_output_file(path.c_str()), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "Cannot open file:\n" + path);
  outfile_printf("lost\n");
  EXPECT_EQ(outfile_ok(), 1);
  close_output_file();
  EXPECT_EQ(outfile_error(), 0);
}

TEST_F(OUTFILE_TEST, ANullPathWantsNoFile)
{
  // A result of 1 does not prove that a file is open: with a null path it only means that nothing
  // failed.
  EXPECT_EQ(open_output_file(nullptr), 1);
  EXPECT_EQ(outfile_is_open(), 0);
  outfile_printf("nowhere\n");
  EXPECT_EQ(outfile_ok(), 1);
}

}  // namespace

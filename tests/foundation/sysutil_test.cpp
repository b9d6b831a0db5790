/*
 * Checks the system helpers that format dates, times, colours and numbers, read INI switches, and
 * report on the platform, memory, paths and file handles. The fixture gives each test its own
 * configuration directory and sets the time zone to UTC, then undoes both. Tests of regional
 * formats write a setting with intl and then call the formatter, which picks up the new value at
 * the next call. Settings last until the test ends, so loops rewrite the ones they depend on.
 */
#include "foundation/sysutil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/kernel/profile.h"
#include "tests/support/config_home.h"

namespace {

// Regional settings in a private WIN.INI; times in UTC so that they are the
// same wherever the tests run.
class SysutilTest : public testing::Test {
 protected:
  void SetUp() override
  {
    dir = make_config_home("sysutil");
    ASSERT_FALSE(dir.empty());
    // The value is copied into old_tz before setenv, which may change the storage getenv points
    // to. had_tz tells a variable that was unset from one that was set but empty.
    const char* tz = std::getenv("TZ");
    old_tz = tz ? tz : "";
    had_tz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ value; TearDown does the same after restoring the old
    // one.
    tzset();
  }
  void TearDown() override
  {
    if (had_tz)
      setenv("TZ", old_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    remove_config_home(dir);
  }

  // Builds a time from calendar values as UTC. struct tm counts years from 1900 and months from 0,
  // so March 1997 becomes 97 and 2. The default hour is noon, well away from a change of day.
  static std::time_t at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
  {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
  }

  // ASSERT_TRUE needs a function returning void. A failed write ends this helper and marks the
  // test as failed, but the caller goes on.
  static void intl(const char* key, const char* value) { ASSERT_TRUE(WriteProfileString("intl", key, value)); }

  std::string dir;
  std::string old_tz;
  bool had_tz = false;
};

// One date picture and the text expected for it. long_form picks both the setting that is written
// and the form that is asked for, so the two agree.
struct DATE_CASE {
  const char* name;
  const char* picture;
  bool long_form;
  bool suffix;
  int day;
  const char* expected;
};

TEST_F(SysutilTest, DatePictures)
{
  // Runs of one letter choose the form: 'd' gives 5, 'dd' 05, 'ddd' Wed and 'dddd' Wednesday. Text
  // in single quotes is copied without the quotes, so the d and M in "d 'd M" after the quote stay
  // letters.
  const DATE_CASE cases[] = {
      {"day_month_name_year", "dd MMM yyyy", false, false, 5, "05 Mar 1997"},
      {"short_day_full_month", "d MMMM yy", false, false, 5, "5 March 97"},
      {"long_with_ordinal", "dddd d MMMM", true, true, 5, "Wednesday 5th March"},
      {"short_form_has_no_ordinal", "d MMMM", false, true, 5, "5 March"},
      {"day_name_three_letters", "ddd dd/MM/yy", false, false, 5, "Wed 05/03/97"},
      {"month_numbers", "M-MM", false, false, 5, "3-03"},
      {"quoted_text_kept", "'day' d 'of' MMMM", false, false, 5, "day 5 of March"},
      {"unclosed_quote_runs_to_end", "d 'd M", false, false, 5, "5 d M"},
      {"odd_year_run_is_full_year", "yyy y", false, false, 5, "1997 1997"},
      {"other_characters_repeated", "d.. M", false, false, 5, "5.. 3"},
      {"empty_picture", "", false, false, 5, "05-03-97"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    intl(c.long_form ? "sLongDate" : "sShortDate", c.picture);
    // Written for each case, because a "1" left by an earlier case would still apply.
    intl("sLongDateSuffix", c.suffix ? "1" : "0");
    std::time_t t = at(1997, 3, c.day);
    EXPECT_STREQ(format_date(&t, c.long_form), c.expected);
  }
}

TEST_F(SysutilTest, OrdinalsOfDays)
{
  intl("sLongDate", "d");
  // The suffix switch takes words as well as the "1" used above.
  intl("sLongDateSuffix", "yes");
  // 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 go by it again.
  const struct {
    int day;
    const char* text;
  } days[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
              {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"}};
  for (const auto& d : days) {
    std::time_t t = at(1997, 1, d.day);
    EXPECT_STREQ(format_date(&t, true), d.text) << d.day;
  }
}

TEST_F(SysutilTest, DatesWithoutWinIniUseTheRegionalDefaults)
{
  // No intl call comes first, so the formats are the built-in ones, with the month before the day.
  std::time_t t = at(1997, 3, 5);
  EXPECT_STREQ(format_date(&t, false), "3/5/97");
  EXPECT_STREQ(format_date(&t, true), "Wednesday, March 05, 1997");
}

// One time of day with its text under both clock settings.
struct TIME_CASE {
  int hour, minute, second;
  const char* twelve;       // iTime 0, iTLZero 0
  const char* twenty_four;  // iTime 1, iTLZero 1
};

TEST_F(SysutilTest, TimesAroundMidnightAndNoon)
{
  intl("sTime", ":");
  intl("s1159", "AM");
  intl("s2359", "PM");
  // In twelve-hour form, hour 0 shows as 12 with AM and hour 12 as 12 with PM. The
  // twenty-four-hour form ends in the s2359 text at all hours, so midnight reads "00:00:00PM".
  const TIME_CASE cases[] = {
      {0, 0, 0, "12:00:00AM", "00:00:00PM"},    {0, 30, 5, "12:30:05AM", "00:30:05PM"},
      {1, 0, 0, "1:00:00AM", "01:00:00PM"},     {9, 30, 0, "9:30:00AM", "09:30:00PM"},
      {11, 59, 59, "11:59:59AM", "11:59:59PM"}, {12, 0, 0, "12:00:00PM", "12:00:00PM"},
      {12, 30, 0, "12:30:00PM", "12:30:00PM"},  {13, 0, 0, "1:00:00PM", "13:00:00PM"},
      {14, 5, 9, "2:05:09PM", "14:05:09PM"},    {23, 59, 59, "11:59:59PM", "23:59:59PM"},
  };
  for (const auto& c : cases) {
    std::time_t t = at(2000, 1, 1, c.hour, c.minute, c.second);
    intl("iTime", "0");
    intl("iTLZero", "0");
    EXPECT_STREQ(format_time(&t), c.twelve) << c.hour << ":" << c.minute;
    intl("iTime", "1");
    intl("iTLZero", "1");
    EXPECT_STREQ(format_time(&t), c.twenty_four) << c.hour << ":" << c.minute;
  }
}

TEST_F(SysutilTest, TimeSeparatorDefaultsAndLeadingZeroInTwelveHourForm)
{
  std::time_t t = at(2000, 1, 1, 9, 5, 7);
  EXPECT_STREQ(format_time(&t), "9:05:07AM");  // the regional defaults
  intl("sTime", "");
  intl("iTLZero", "1");
  // With iTime still unset the clock stays in twelve-hour form and AM still comes from the
  // defaults; the leading zero applies there too.
  EXPECT_STREQ(format_time(&t), "090507AM");
}

TEST_F(SysutilTest, IniSwitches)
{
  // The value 7 is the default passed to the call, so it marks texts that are not recognised. Case
  // and outer blanks do not matter, and the first word decides: "on x" is 1, but "onward" is a
  // different word and gives 7.
  const struct {
    const char* text;
    int expected;
  } cases[] = {{" on ", 1},  {"Yes", 1}, {"TRUE", 1}, {"1", 1},      {"off", 0}, {"no", 0},
               {"False", 0}, {"0", 0},   {"Y", 7},    {"onward", 7}, {"on x", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteProfileString("test", "switch", c.text));
    EXPECT_EQ(read_ini_bool("test", "switch", 7), c.expected) << "'" << c.text << "'";
  }
  EXPECT_EQ(read_ini_bool("test", "absent", 3), 3);
}

TEST_F(SysutilTest, ColourTexts)
{
  char text[COLOUR_TEXT_SIZE];
  EXPECT_STREQ(format_colour(text, RGB(0, 128, 255), true), "(0x00,0x80,0xFF)");
  EXPECT_STREQ(format_colour(text, RGB(0, 128, 255), false), "(0,128,255)");

  // Blanks may stand around the numbers and before the opening bracket, and each number may be
  // decimal or hexadecimal. Three numbers and both brackets are required, and "0x" needs at least
  // one digit after it.
  const struct {
    const char* text;
    bool ok;
    COLORREF colour;
    const char* rest;
  } cases[] = {
      {"(255,0x80,0)", true, RGB(255, 128, 0), ""},
      {"  ( 1 , 2 ,3 ) tail", true, RGB(1, 2, 3), " tail"},
      {"(0XfF,0x0,256)", true, RGB(255, 0, 0), ""},  // each cut to 8 bits
      {"(1,2)", false, 0, nullptr},
      {"(1,2,3", false, 0, nullptr},
      {"1,2,3)", false, 0, nullptr},
      {"(0x,1,2)", false, 0, nullptr},
      {"(a,1,2)", false, 0, nullptr},
  };
  for (const auto& c : cases) {
    const char* cursor = c.text;
    // A value that no case yields, so a failed parse can be shown to leave the colour alone.
    COLORREF colour = 0x123456;
    EXPECT_EQ(parse_colour(&cursor, &colour), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(colour, c.colour) << c.text;
      // After success the cursor stands just behind the closing bracket, so " tail" keeps its
      // blank.
      EXPECT_STREQ(cursor, c.rest) << c.text;
    } else {
      // This compares addresses, not text: after a failure the cursor must not have moved.
      EXPECT_EQ(cursor, c.text) << c.text;
      EXPECT_EQ(colour, 0x123456u) << c.text;
    }
  }
}

TEST_F(SysutilTest, NumbersGroupedInThousands)
{
  // INT32_MIN is the hard case, since its magnitude 2147483648 does not fit in 32 signed bits.
  // -999 checks that no comma follows the sign.
  const struct {
    std::int32_t number;
    const char* text;
  } cases[] = {{-1234567, "-1,234,567"},
               {999, "999"},
               {1000, "1,000"},
               {0, "0"},
               {-999, "-999"},
               {-1000, "-1,000"},
               {123456, "123,456"},
               {INT32_MAX, "2,147,483,647"},
               {INT32_MIN, "-2,147,483,648"}};
  // format_thousands also prints its result, so the output is captured and checked after the loop.
  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    char buffer[THOUSANDS_SIZE];
    EXPECT_STREQ(format_thousands(c.number, buffer), c.text);
    // Without a buffer the function returns text in storage of its own.
    EXPECT_STREQ(format_thousands(c.number, nullptr), c.text);
  }
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("'-2,147,483,648'\n"), std::string::npos);
}

TEST_F(SysutilTest, TitleCase)
{
  // keep_mixed leaves "hello WORLD" as it is, because it already mixes cases, but still converts
  // "NEW DESIGN". A letter after a digit or a hyphen counts as the start of a word, which keeps
  // R2D2 and gives Unit-Test.
  const struct {
    const char* text;
    bool keep_mixed;
    const char* expected;
  } cases[] = {{"NEW DESIGN", false, "New Design"},         {"hello WORLD", true, "hello WORLD"},
               {"hello WORLD", false, "Hello World"},       {"NEW DESIGN", true, "New Design"},
               {"R2D2 unit-TEST", false, "R2D2 Unit-Test"}, {"", false, ""}};
  for (const auto& c : cases) {
    char text[64];
    // title_case changes the text in place, so the literal is copied to a writable array first.
    std::strcpy(text, c.text);
    EXPECT_STREQ(title_case(text, c.keep_mixed), c.expected) << c.text;
  }
}

TEST_F(SysutilTest, ThePlatformIsWindowsNt4)
{
  OSVERSION v{};
  EXPECT_EQ(get_os_version(&v), OS_WINNT);
  // The structure is optional; the platform is returned either way.
  EXPECT_EQ(get_os_version(nullptr), OS_WINNT);
  EXPECT_EQ(v.platform, OS_WINNT);
  EXPECT_STREQ(v.name, "Windows NT");
  EXPECT_EQ(v.major, 4);
  EXPECT_EQ(v.minor, 0);
  EXPECT_EQ(v.debug, 0);
}

TEST_F(SysutilTest, Win32sVersionNeedsFourNumbers)
{
  // The file lies below the private directory, so it goes away with it in TearDown.
  std::string ini = dir + "/talo/WIN32S.INI";
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"1.30.172.0", true}, {" 1.30.172.0  ", true}, {"1.30.172", false}, {"1.30.172.0 x", false},
               {"1.30..0", false},   {"1.30.172.0.1", false}, {"", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WritePrivateProfileString("WIN32S", "VERSION", c.text, ini.c_str()));
    // The value 99 occurs in none of the texts, so finding it afterwards shows that a rejected
    // version left the output alone.
    std::uint8_t major = 99, minor = 99;
    std::uint16_t build = 99, fourth = 99;
    EXPECT_EQ(read_win32s_version(&major, &minor, &build, &fourth), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(major, 1);
      EXPECT_EQ(minor, 30);
      EXPECT_EQ(build, 172);
      EXPECT_EQ(fourth, 0);
    } else {
      EXPECT_EQ(major, 99) << c.text;
    }
  }
}

TEST_F(SysutilTest, MemoryFiguresComeFromTheSystem)
{
  MEMINFO m{};
  get_memory_info(&m);
  // The figures depend on the machine, so only relations that must hold between them are checked.
  EXPECT_GT(m.total_physical, 0u);
  EXPECT_LE(m.available_physical, m.total_physical);
  EXPECT_GE(m.total_page_file, m.total_physical);
  EXPECT_LE(m.memory_load, 100u);
  EXPECT_GT(m.total_virtual, 0u);
}

TEST_F(SysutilTest, QualifiedPaths)
{
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string here = cwd;
  char out[4096];
  EXPECT_STREQ(qualify_path(out, "/a/b/../c/./d.dsn", false), "/a/c/d.dsn");
  EXPECT_STREQ(qualify_path(out, "\\a\\b\\f.txt", false), "/a/b/f.txt");
  // At the root the directory already ends in a slash, so it is left out to avoid a doubled one.
  EXPECT_EQ(std::string(qualify_path(out, "x/../y.dsn", false)), (here == "/" ? "" : here) + "/y.dsn");
  // Going up from the root stays at the root.
  EXPECT_STREQ(qualify_path(out, "/..", false), "/");
  EXPECT_STREQ(qualify_path(out, (dir + "/new/file.dsn").c_str(), true), (dir + "/new/file.dsn").c_str());
  EXPECT_EQ(qualify_path(out, "", false), nullptr);
  EXPECT_STREQ(out, "");
  char small[8];
  // Fifteen characters and the terminator do not fit in eight bytes. The call returns null and
  // leaves an empty string instead of a cut path.
  EXPECT_EQ(qualify_path(small, "/long/path/name", false), nullptr);
  EXPECT_STREQ(small, "");
}

TEST_F(SysutilTest, FileHandlesBehindDescriptors)
{
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  HANDLE h = os_file_handle(fd);
  ASSERT_NE(h, nullptr);
  // The handle leads back to the descriptor it was made from.
  EXPECT_EQ(os_file_descriptor(h), fd);
  EXPECT_NE(os_file_handle(0), nullptr);
  close(fd);
  // Once the descriptor is closed, the lookup gives null, although it gave a handle before.
  EXPECT_EQ(os_file_handle(fd), nullptr);
  EXPECT_EQ(os_file_handle(60), nullptr);
  EXPECT_EQ(os_file_handle(-1), nullptr);
  EXPECT_EQ(os_file_descriptor(nullptr), -1);
}

}  // namespace

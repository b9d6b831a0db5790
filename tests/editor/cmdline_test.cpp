// The command line: which words name the design and the macro, which skip
// the stored preferences, and which make the line invalid.
#include "editor/cmdline.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs word lists through scan_command_line and hands some of the results to resolve_command_line,
// which turns them into file names. The scan asks a predicate whether a path exists, so the tests
// pass these two fakes and its outcome does not depend on the disk. The tests of extensions and
// relative names use a temporary folder instead, made and deleted around each of them.
bool only_slash_m_exists(const std::string& path) { return path == "/m"; }
bool nothing_exists(const std::string&) { return false; }

// One row: a label, the input, then the expected result. Rows are filled by position, so swapping
// the two expected bools would still compile.
struct CASE {
  const char* name;
  std::vector<std::string> words;
  bool slash_m_is_a_file;
  const char* design;
  const char* macro;
  bool from_design;
  // Not tied to validity: "/m" alone is invalid and still skips. Case matters too, as -r skips and
  // -R does not.
  bool skip;
  // Holds the words from the first bad one onwards, so "a.dsn b.dsn -r" gives "b.dsn -r". Rows
  // with text here expect no design and no macro, even when a good name came first.
  const char* invalid;
};

const CASE cases[] = {
    {"empty", {}, false, "", "", false, false, ""},
    {"absolute path", {"/home/me/x.dsn"}, false, "/home/me/x.dsn", "", false, false, ""},
    {"design then /m", {"/mnt/d.dsn", "/m"}, false, "/mnt/d.dsn", "/mnt/d.dsn", true, true, ""},
    {"design then /M", {"demo.dsn", "/M"}, false, "demo.dsn", "demo.dsn", true, false, ""},
    {"/m alone", {"/m"}, false, "", "", false, true, "/m"},
    {"/m as an existing file", {"/m"}, true, "/m", "", false, false, ""},
    {"-- /m", {"--", "/m"}, false, "/m", "", false, false, ""},
    {"-- -x", {"--", "-x"}, false, "-x", "", false, false, ""},
    {"blanks in a name", {"my design.dsn"}, false, "my design.dsn", "", false, false, ""},
    {"two names", {"a.dsn", "b.dsn", "-r"}, false, "", "", false, false, "b.dsn -r"},
    {"-m=intro", {"-m=intro"}, false, "", "intro", false, true, ""},
    {"-M:intro", {"-M:intro"}, false, "", "intro", false, false, ""},
    {"quoted value", {"-M=\"my intro\""}, false, "", "my intro", false, false, ""},
    {"/m=intro", {"/m=intro"}, false, "", "intro", false, true, ""},
    {"/m:intro is a path", {"/m:intro"}, false, "/m:intro", "", false, false, ""},
    {"--macro=F", {"--macro=intro"}, false, "", "intro", false, false, ""},
    {"--macro after a design", {"x.dsn", "--macro"}, false, "x.dsn", "x.dsn", true, false, ""},
    {"-M before a design", {"-M", "x.dsn"}, false, "", "", false, false, "-M x.dsn"},
    {"-m= empty", {"-m="}, false, "", "", false, true, "-m="},
    {"-r skips", {"-r"}, false, "", "", false, true, ""},
    {"-R does not skip", {"-R", "-d", "-D"}, false, "", "", false, false, ""},
    {"--reset skips", {"--reset"}, false, "", "", false, true, ""},
    {"/x", {"/x"}, false, "", "", false, false, "/x"},
    {"-rx", {"-rx"}, false, "", "", false, false, "-rx"},
    {"unknown long option", {"x.dsn", "--frob"}, false, "", "", false, false, "--frob"},
    {"a path holding /m", {"/data/mine/m.dsn"}, false, "/data/mine/m.dsn", "", false, false, ""},
};

TEST(CommandLine, Table)
{
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The same word "/m" is an option or a path depending on which predicate the row picks.
    COMMAND_LINE line = scan_command_line(c.words, c.slash_m_is_a_file ? only_slash_m_exists : nothing_exists);
    EXPECT_EQ(line.design, c.design);
    EXPECT_EQ(line.macro, c.macro);
    EXPECT_EQ(line.macro_from_design, c.from_design);
    EXPECT_EQ(line.skip_preferences, c.skip);
    EXPECT_EQ(line.invalid, c.invalid);
    EXPECT_FALSE(line.help);
  }
}

TEST(CommandLine, HelpIsAnOption)
{
  EXPECT_TRUE(scan_command_line({"--help"}, nothing_exists).help);
  EXPECT_FALSE(scan_command_line({"--", "--help"}, nothing_exists).help);
}

class CommandFiles : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char dir[] = "/tmp/talo-cmdline-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void touch(const std::string& name)
  {
    FILE* f = std::fopen((folder + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string folder;
};

TEST_F(CommandFiles, DesignMacroTakesTheDesignsNameWithMac)
{
  COMMAND_LINE line = scan_command_line({folder + "/demo.dsn", "-M"}, nothing_exists);
  COMMAND_FILES files = resolve_command_line(line);
  EXPECT_EQ(files.design, folder + "/demo.dsn");
  // No demo file exists in the folder, so the extension stays as spelt, in capitals.
  EXPECT_EQ(files.macro, folder + "/demo.MAC");
  EXPECT_EQ(files.bad_name, "");
}

TEST_F(CommandFiles, ForcedExtensionFindsTheFileIgnoringCaseExactFirst)
{
  touch("intro.mac");
  EXPECT_EQ(force_extension(folder + "/intro.txt", "MAC"), folder + "/intro.mac");
  // Both spellings exist from here on, so the lookup has to prefer the exact one.
  touch("intro.MAC");
  EXPECT_EQ(force_extension(folder + "/intro", "MAC"), folder + "/intro.MAC");
  EXPECT_EQ(force_extension(folder + "/none.x", "MAC"), folder + "/none.MAC");
}

TEST_F(CommandFiles, RelativeNamesBecomeAbsolute)
{
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  COMMAND_FILES files = resolve_command_line(scan_command_line({"my design.dsn"}, nothing_exists));
  // The working directory belongs to the whole process, so it is put back before TearDown deletes
  // the folder.
  ASSERT_EQ(chdir(cwd), 0);
  // canonical resolves symbolic links in the temporary path, as the working directory may be
  // reported without them.
  EXPECT_EQ(files.design, std::filesystem::canonical(folder).string() + "/my design.dsn");
}

TEST_F(CommandFiles, TooLongANameIsRefusedWhole)
{
  // One slash, DESIGN_NAME_MAX letters and four for ".dsn" make five characters too many; the name
  // that fits below takes five letters fewer and is exactly DESIGN_NAME_MAX long, so the limit
  // itself is allowed.
  const std::string name = "/" + std::string(DESIGN_NAME_MAX, 'a') + ".dsn";
  COMMAND_FILES files = resolve_command_line(scan_command_line({name}, nothing_exists));
  EXPECT_EQ(files.design, "");
  EXPECT_EQ(files.bad_name, name);
  const std::string fits = "/" + std::string(DESIGN_NAME_MAX - 5, 'a') + ".dsn";
  EXPECT_EQ(resolve_command_line(scan_command_line({fits}, nothing_exists)).design, fits);
}

TEST_F(CommandFiles, AnInvalidLineGivesNoFiles)
{
  COMMAND_FILES files = resolve_command_line(scan_command_line({"a.dsn", "/x"}, nothing_exists));
  EXPECT_EQ(files.design, "");
  EXPECT_EQ(files.macro, "");
}

}  // namespace

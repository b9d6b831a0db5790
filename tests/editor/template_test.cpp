// Templates: applying one keeps the sheet size, the default one is found on
// the library path (its absence alerts once), "Don't prompt again" holds for
// the run, a damaged template changes nothing, and saving goes to the user's
// folder when the remembered one cannot be written and keeps the old file
// when the disk is full.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "editor/designcfg_block.h"
#include "editor/paths.h"
#include "editor/preferences.h"
#include "editor/template.h"
#include "foundation/errtrap.h"
#include "foundation/stream.h"
#include "graphics/builtin_styles.h"
#include "graphics/stylelist.h"
#include "platform/user/commdlg.h"
#include "tests/editor/prefs_fixture.h"

namespace {

// Binary mode brings the bytes back unchanged. A file that cannot be opened gives an empty string,
// not a failure, so a caller that indexes the result must first know that the file was written.
std::string file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The template code works on the globals design_block, template_state, prefs and program_paths.
// The fixture sets them afresh before a test and points the paths into a temporary folder, so a
// remembered path or a ticked "Don't prompt again" cannot carry over from the test before.
class TEMPLATES : public PREFS_FORMS_TEST {
 protected:
  void SetUp() override
  {
    PREFS_FORMS_TEST::SetUp();
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char d[] = "/tmp/talo-template-XXXXXX";
    ASSERT_NE(mkdtemp(d), nullptr);
    dir = d;
    load_builtin_styles();
    design_block = DESIGNBLOCK{};
    template_state = TEMPLATE_STATE{};
    prefs = PREFS{};
    // The first folder, "none", is not created, so a lookup has to step over it before it finds a
    // default.dtf in the second.
    std::snprintf(prefs.library_path, sizeof prefs.library_path, "%s/none;%s", dir.c_str(), dir.c_str());
    program_paths.user_dir = dir + "/user";
    // 10 by 7 inches around the origin, at 2540000 units an inch. The half height multiplies
    // first: 3500000 * 254 is 889000000, which fits 32 bits, and dividing by 100 gives 8890000, or
    // 3.5 inches.
    ctx.sheet_box = IBOX::raw(-5 * 2540000, -3500000 * 254 / 100, 5 * 2540000, 3500000 * 254 / 100);
  }
  void TearDown() override
  {
    // A test that stopped early can leave an answer queued, and the next test's dialog would take
    // it.
    clear_commdlg_answers();
    std::system(("rm -rf '" + dir + "'").c_str());
    program_paths = PROGRAM_PATHS{};
    template_state = TEMPLATE_STATE{};
    design_block = DESIGNBLOCK{};
    PREFS_FORMS_TEST::TearDown();
  }
  // A template of the built-in configuration with a paper colour and sheet size of its own.
  void make_template(const std::string& path, int32_t paper, int32_t sheet_width)
  {
    // write_template_file stores what the global design_block holds, so the wanted values go in
    // for the call and the kept block comes back after it. Otherwise a test would begin with the
    // template's values already in place and applying it would prove nothing.
    const DESIGNBLOCK kept = design_block;
    design_block.paper = paper;
    design_block.sheet_width = sheet_width;
    ASSERT_TRUE(write_template_file(path, path + ".tmp"));
    design_block = kept;
  }
  std::string dir;
  EDITCTX ctx;
};

TEST_F(TEMPLATES, NewDesignReadsTheDefaultTemplateQuietly)
{
  make_template(dir + "/default.dtf", 0x102030, 20 * 2540000);
  // Command 0 takes the default template without asking. In the tests below, 166 asks for a file
  // and 167 shows a form first.
  ctx.command = 0;
  ASSERT_TRUE(apply_template(ctx));
  EXPECT_EQ(design_block.paper & 0xFFFFFF, 0x102030);
  EXPECT_EQ(design_block.sheet_width, 20 * 2540000) << "a new design takes the template's sheet";
  EXPECT_EQ(template_state.default_path, dir + "/default.dtf");
  EXPECT_TRUE(prefs_messages.empty());
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(TEMPLATES, MissingDefaultAlertsOnceInTwoNewDesigns)
{
  ctx.command = 0;
  EXPECT_FALSE(apply_template(ctx));
  EXPECT_FALSE(apply_template(ctx));
  const char* text = "Default template (default.dtf) not found on system path.";
  // The leading letter is the message kind: the first miss gives an "A" message, the second the
  // same text as "E". Comparing the whole list also fixes the order and the count.
  EXPECT_EQ(prefs_messages, (std::vector<std::string>{std::string("A") + text, std::string("E") + text}));
}

TEST_F(TEMPLATES, FromDesignKeepsTheSheetSize)
{
  // A design file: 256 bytes of header, then the section.
  const std::string design = dir + "/other.dsn";
  make_template(dir + "/section", 0x405060, 30 * 2540000);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before apply_template opens it.
  std::ofstream(design, std::ios::binary) << std::string(256, 'H') << file_bytes(dir + "/section");
  queue_commdlg_answer(commdlg_file(design));
  ctx.command = 166;
  ASSERT_TRUE(apply_template(ctx));
  EXPECT_EQ(design_block.paper & 0xFFFFFF, 0x405060);
  // The section asks for 30 inches, but the design stays 10 inches wide; only command 0 above
  // takes the template's width.
  EXPECT_EQ(design_block.sheet_width, 10 * 2540000);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(TEMPLATES, FromDesignCancelledOrUnreadableChangesNothing)
{
  ctx.command = 166;
  queue_commdlg_answer(commdlg_cancel());
  EXPECT_FALSE(apply_template(ctx));
  EXPECT_TRUE(prefs_messages.empty());
  // Not a design: its bytes at 256 are no configuration.
  const std::string other = dir + "/notes.dsn";
  // 1000 bytes reach well past offset 256, so the refusal comes from what is read there and not
  // from a short file.
  std::ofstream(other, std::ios::binary) << std::string(1000, 'x');
  queue_commdlg_answer(commdlg_file(other));
  EXPECT_FALSE(apply_template(ctx));
  ASSERT_EQ(prefs_messages.size(), 1u);
  EXPECT_EQ(prefs_messages[0], "AFile '" + other + "' does not contain a valid template.");
  EXPECT_EQ(design_block.paper, DESIGNBLOCK{}.paper);
}

TEST_F(TEMPLATES, DontPromptAgainHoldsForTheRun)
{
  make_template(dir + "/default.dtf", 0x111111, 10 * 2540000);
  ctx.command = 167;
  // The form asks: Escape leaves everything.
  key(VK_ESCAPE);
  // The form takes keys from the queue, so they must be queued before the call. Escape makes it
  // return false and leaves no_prompt unset, which is why the next call asks again.
  EXPECT_FALSE(apply_template(ctx));
  EXPECT_FALSE(template_state.no_prompt);
  // Tick "Don't prompt again" (the focus starts there) and accept.
  key(VK_SPACE);
  key(VK_RETURN);
  EXPECT_TRUE(apply_template(ctx));
  EXPECT_TRUE(template_state.no_prompt);
  // No input queued: a form now would wait for ever.
  EXPECT_TRUE(apply_template(ctx));
  EXPECT_EQ(design_block.paper & 0xFFFFFF, 0x111111);
}

TEST_F(TEMPLATES, DamagedTemplateRaisesNamingTheFileAndChangesNothing)
{
  make_template(dir + "/default.dtf", 0x222222, 10 * 2540000);
  // The section claims more bytes than the file holds.
  std::string bytes = file_bytes(dir + "/default.dtf");
  // The size is stored low byte first. Bytes 80 02 01 00 make 0x10280, or 66176, where a sound
  // section has 80 02 00 00, or 640.
  bytes[0] = '\x80';
  bytes[1] = '\x02';
  bytes[2] = '\x01';
  std::ofstream(dir + "/default.dtf", std::ios::binary) << bytes;
  const int styles = global_gstyles().count;
  // A value unlike the template's 0x222222, so a block overwritten before the fault was noticed
  // would show.
  design_block.paper = 0x333333;
  ctx.command = 0;
  const int32_t code = ERRTRAP::protect([&] { apply_template(ctx); });
  EXPECT_EQ(code, ERR_STREAM_DATA);
  EXPECT_NE(std::string(ERRTRAP::message()).find(dir + "/default.dtf"), std::string::npos) << ERRTRAP::message();
  EXPECT_EQ(design_block.paper, 0x333333);
  EXPECT_EQ(global_gstyles().count, styles);
}

TEST_F(TEMPLATES, SavingGoesToTheUserFolderWhenTheRememberedOneIsNotWritable)
{
  // Nothing creates this folder, so the save has to fall back to user_dir, which does not exist
  // yet either and must be made with mode 0700.
  template_state.default_path = dir + "/installed/share/default.dtf";
  set_alerts_modal_when_headless(true);
  // "Save ... to default template?": No is the default, so answer Yes.
  alt_key('Y');
  save_default_template_command(ctx);
  const std::string saved = dir + "/user/default.dtf";
  EXPECT_EQ(template_state.default_path, saved);
  ASSERT_EQ(prefs_messages.size(), 1u);
  EXPECT_EQ(prefs_messages[0], "IDesign template saved to '" + saved + "'.");
  struct stat st {};
  ASSERT_EQ(stat((dir + "/user").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string bytes = file_bytes(saved);
  ASSERT_GT(bytes.size(), 644u);
  // The explicit length of 4 keeps the two NULs; built from the literal alone, the string would
  // end after \x02. The value is 0x80 + 2 * 256 = 640.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x80\x02\0\0", 4)) << "the section's size, 640";
  EXPECT_EQ(access((saved + ".tmp").c_str(), F_OK), -1);
}

TEST_F(TEMPLATES, SavingOverTheRememberedTemplateAsksNoName)
{
  make_template(dir + "/default.dtf", 0x444444, 10 * 2540000);
  template_state.default_path = dir + "/default.dtf";
  design_block.paper = 0x555555;
  set_alerts_modal_when_headless(true);
  alt_key('Y');
  save_default_template_command(ctx);
  EXPECT_EQ(prefs_messages, (std::vector<std::string>{"IDesign template saved to '" + dir + "/default.dtf'."}));
  // With the block reset, the 0x555555 expected below can come only from the saved file.
  design_block = DESIGNBLOCK{};
  ctx.command = 0;
  ASSERT_TRUE(apply_template(ctx));
  EXPECT_EQ(design_block.paper & 0xFFFFFF, 0x555555);
}

TEST_F(TEMPLATES, AFullDiskKeepsTheOldFileAndSaysSo)
{
  const std::string target = dir + "/default.dtf";
  make_template(target, 0x666666, 10 * 2540000);
  const std::string before = file_bytes(target);
  // /dev/full opens normally but fails writes with "no space left". Passed as the temporary file,
  // it makes the write fail before the target is replaced.
  EXPECT_FALSE(write_template_file(target, "/dev/full"));
  EXPECT_EQ(file_bytes(target), before);
  EXPECT_EQ(prefs_messages, (std::vector<std::string>{"AFiling error... disk may be full!"}));
  struct stat st {};
  EXPECT_EQ(stat("/dev/full", &st), 0) << "the device stays";
}

TEST_F(TEMPLATES, TheFirstFolderHoldingTheTemplateWins)
{
  mkdir((dir + "/a").c_str(), 0700);
  mkdir((dir + "/b").c_str(), 0700);
  std::ofstream(dir + "/b/default.dtf") << "x";
  // Folder a exists but holds no default.dtf, so it is passed over. The result is the folder
  // without its trailing slash, not the file's name, and the one-byte file shows that the content
  // is not examined.
  EXPECT_EQ(find_default_template((dir + "/a;" + dir + "/b/;" + dir).c_str()), dir + "/b");
  EXPECT_EQ(find_default_template(""), "");
  // Empty pieces between semicolons count as no folder at all.
  EXPECT_EQ(find_default_template(";;"), "");
}

}  // namespace

// The File commands over the design file services: Save asks for a name only
// when it has none, keeps `modified` after a failed save and so stops Exit,
// New and Load; the editor's state comes back with a design and is checked;
// sections export only what is tagged and import whole or not at all.
#include "editor/filecmds.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "design/objlist.h"
#include "editor/app_services.h"
#include "editor/messages.h"
#include "editor/preferences.h"
#include "editor/view.h"
#include "tests/support/child_process.h"

namespace {

constexpr int32_t INCH = 2540000;

// Messages caught by the two sinks, each as its kind letter, a colon and the text, such as
// "E:Could not open file ...".
std::vector<std::string> said;
std::vector<std::string> asked;  // the dialogs' titles
std::string next_file;           // what the file dialog answers; empty: Cancel
int next_answer = ANSWER_CANCEL;
int questions = 0;
IPOINT drag_by{0, 0};
// False makes the placer report a cancelled drag.
bool drag_places = true;
IBOX dragged = IBOX_EMPTY;

// Records the title, so tests can count dialogs, and answers with the prepared name. The pointer
// refers to `next_file` itself and is good only until that string is changed.
const char* fake_chooser(FILESELECTOR&, const char* title, int32_t, const char*, const char*)
{
  asked.push_back(title);
  return next_file.empty() ? nullptr : next_file.c_str();
}

// The comma counts the question first and then returns the prepared answer.
int fake_question() { return ++questions, next_answer; }

// Keeps the box it was offered for later checks. The offset is filled in even on a cancel, so the
// return value alone decides whether the import goes on.
int fake_placer(EDITCTX&, const IBOX& box, IPOINT& offset)
{
  dragged = box;
  offset = drag_by;
  return drag_places ? 1 : 0;
}

// A missing file gives a marker text, which keeps it apart from an empty one. Binary mode and an
// int for the character keep bytes such as 0x1A and 0xFF from being taken for the end.
std::string text_of(const std::string& path)
{
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  for (int c; (c = std::fgetc(f)) != EOF;) bytes += char(c);
  std::fclose(f);
  return bytes;
}

uint32_t fixed_clock() { return 1700000000u; }

// Runs the commands without windows: the file dialog, the save question, the section placer, the
// message sinks and the clock are global hooks, replaced here and put back in `TearDown`. A test
// sets the prepared answers, runs a command and then looks at the context, the design and the
// recorded calls.
class FILECMDS_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Process id and test name make the directory unique, so runs side by side do not meet in the
    // same files.
    dir = ::testing::TempDir() + "talo-filecmds-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir.c_str(), 0700);
    said.clear();
    asked.clear();
    next_file.clear();
    next_answer = ANSWER_CANCEL;
    questions = 0;
    drag_by = {0, 0};
    drag_places = true;
    editor_message_sink = [](char kind, const char* text) { said.push_back(std::string(1, kind) + ":" + text); };
    // Messages of kind 'S' are dropped, or the tests that compare the whole list or expect it to
    // be empty would trip over them.
    dsn_message_sink = [](char kind, const char* text) {
      if (kind != 'S') said.push_back(std::string(1, kind) + ":" + text);
    };
    file_chooser = fake_chooser;
    saved_question = save_changes_question;
    saved_template = new_design_template;
    save_changes_question = fake_question;
    section_placer = fake_placer;
    new_design_template = nullptr;
    saved_clock = DESIGNDOC::clock;
    DESIGNDOC::clock = fixed_clock;
    prefs.save_state = 1;
    // Comes last, so the starting design is already made under the fixed clock, the replaced hooks
    // and no template.
    new_design(ctx);
  }
  void TearDown() override
  {
    // The design is cleared and the lock loses its name while the directory still exists; the
    // removal comes at the very end.
    design().clear();
    design_lock().set_name(nullptr, "SDF");
    DESIGNDOC::clock = saved_clock;
    editor_message_sink = standard_editor_message;
    dsn_message_sink = standard_dsn_message;
    file_chooser = run_file_selector;
    save_changes_question = saved_question;
    new_design_template = saved_template;
    section_placer = place_section_box;
    destroy_design_file_selector();
    // One test leaves a read-only file behind, so write permission is given back before the tree
    // is removed.
    std::system(("chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
  }
  std::string file(const char* name) const { return dir + "/" + name; }
  // Looked up on every call, because New, Load and Import can change which sheet is current; a
  // reference kept across a command could point into a design that is gone.
  OBJLIST& objects() { return design().current_data()->objects; }
  // n dots on the current sheet, the design modified.
  void draw(int n, int32_t y = 0)
  {
    // Dots stand a tenth of an inch apart, so three of them lie at x = 0, 254000 and 508000.
    // Inserting them directly bypasses the editor's commands, hence the flag set by hand.
    for (int i = 0; i < n; ++i) objects().insert(new DOTOBJ(IPOINT{i * (INCH / 10), y}), 1);
    ctx.modified = 1;
  }

  EDITCTX ctx;
  std::string dir;
  uint32_t (*saved_clock)() = nullptr;
  SAVE_QUESTION saved_question = nullptr;
  void (*saved_template)(EDITCTX&) = nullptr;
};

TEST_F(FILECMDS_TEST, SaveAsksForANameOnlyWhenTheDesignHasNone)
{
  draw(2);
  next_file = file("FIRST.DSN");
  save_command(ctx);
  EXPECT_EQ(asked, std::vector<std::string>{"Save Design"});
  EXPECT_EQ(ctx.modified, 0);
  // The save gives the design its chosen name, and that is why the next Save can do without the
  // dialog.
  EXPECT_EQ(design().file_name, file("FIRST.DSN"));
  draw(1);
  save_command(ctx);  // named: no dialog
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(ctx.modified, 0);
  next_file = file("SECOND.DSN");
  save_as_command(ctx);  // always asks
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_NE(text_of(file("SECOND.DSN")), "<missing>");
  EXPECT_EQ(design().file_name, file("SECOND.DSN"));
  // Cancelled: nothing saved, still modified.
  design().reset("UNTITLED.DSN");
  design().add_root_sheet();
  draw(1);
  next_file.clear();
  save_command(ctx);
  EXPECT_EQ(ctx.modified, 1);
  // The message is only evaluated when the check fails, so `said[0]` is not touched while the list
  // is empty.
  EXPECT_TRUE(said.empty()) << said[0];
}

TEST_F(FILECMDS_TEST, AFailedSaveKeepsModifiedAndStopsExitNewAndLoad)
{
  next_file = file("RO.DSN");
  draw(1);
  save_command(ctx);
  // Taking away write permission makes each later save to this name fail.
  chmod(file("RO.DSN").c_str(), 0444);
  const std::string before = text_of(file("RO.DSN"));
  draw(3);
  next_answer = ANSWER_YES;
  cmd_exit(ctx);
  EXPECT_EQ(ctx.end, 0);
  EXPECT_EQ(ctx.modified, 1);
  new_command(ctx);
  // One saved dot and three new ones: a New that went on in spite of the failed save would leave
  // none.
  EXPECT_EQ(objects().count(), 4);  // the design is still there
  next_file = file("OTHER.DSN");
  load_command(ctx);
  EXPECT_EQ(design().file_name, file("RO.DSN"));
  EXPECT_EQ(questions, 3);
  // Each of the three commands asks once, gets Yes, tries to save and reports the failure once.
  EXPECT_EQ(said, std::vector<std::string>(3, "A:File '" + file("RO.DSN") + "' is read only!"));
  EXPECT_EQ(text_of(file("RO.DSN")), before);
  // No drops the changes and goes on.
  next_answer = ANSWER_NO;
  cmd_exit(ctx);
  EXPECT_EQ(ctx.end, 1);
  EXPECT_EQ(ctx.modified, 0);
}

TEST_F(FILECMDS_TEST, NewAsksFirstAndCancelKeepsTheDesign)
{
  draw(2);
  next_answer = ANSWER_CANCEL;
  new_command(ctx);
  EXPECT_EQ(objects().count(), 2);
  EXPECT_EQ(ctx.modified, 1);
  next_answer = ANSWER_NO;
  new_command(ctx);
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(ctx.modified, 0);
  EXPECT_EQ(design().file_name, "UNTITLED.DSN");
  EXPECT_EQ(design().roots.size(), 1u);
  new_command(ctx);  // unmodified: no question
  // Three New commands but two questions, for the last one found nothing modified.
  EXPECT_EQ(questions, 2);
}

TEST_F(FILECMDS_TEST, ANewDesignLeavesNothingPointingAtTheOldOnesObjects)
{
  draw(1);
  auto* old = static_cast<PLACEDOBJ*>(objects().first());  // a dot
  ctx.hit_object = ctx.handle_object = old;
  ctx.enter_object = old;
  static char graph_stand_in;  // only its address: a graph of the old design
  // The pointer leads to a plain char, not a graph, so the command may clear it but must not look
  // through it.
  ctx.current_graph = reinterpret_cast<GRAPH*>(&graph_stand_in);
  next_answer = ANSWER_NO;
  new_command(ctx);
  EXPECT_EQ(ctx.hit_object, nullptr);
  EXPECT_EQ(ctx.handle_object, nullptr);
  EXPECT_EQ(ctx.enter_object, nullptr);
  EXPECT_EQ(ctx.current_graph, nullptr);
}

TEST_F(FILECMDS_TEST, ALoadBringsBackTheEditorsStateChecked)
{
  draw(2);
  ctx.zoom = 250;
  ctx.zoom_setting = 250;
  ctx.pan_centre = {INCH, 2 * INCH};
  ctx.sheet_box = IBOX::raw(-INCH, -INCH, INCH, INCH);
  // Mode 99 and cursor 7 are written to the file as they are; the check happens on loading, which
  // turns both into 0 and keeps the valid zoom and pan.
  ctx.mode = 99;  // from a damaged file
  ctx.xcursor = 7;
  next_file = file("STATE.DSN");
  save_command(ctx);
  EDITCTX fresh;
  restored_view_pending = false;
  // The name is given without its extension, and the load still finds STATE.DSN.
  load_design(fresh, file("STATE").c_str());
  EXPECT_TRUE(restored_view_pending);
  EXPECT_EQ(fresh.zoom, 250);
  EXPECT_EQ(fresh.pan_centre, (IPOINT{INCH, 2 * INCH}));
  EXPECT_EQ(fresh.mode, 0);
  EXPECT_EQ(fresh.xcursor, 0);
  EXPECT_EQ(design().current_data()->objects.count(), 2);
  EXPECT_EQ(fresh.modified, 0);
  // Without the preference the block stays out.
  prefs.save_state = 0;
  // The file still contains the saved state; the preference is applied when loading, so a fresh
  // context keeps its zoom of 0.
  EDITCTX plain;
  restored_view_pending = false;
  load_design(plain, file("STATE.DSN").c_str());
  EXPECT_FALSE(restored_view_pending);
  EXPECT_EQ(plain.zoom, 0);
  restored_view_pending = false;
}

TEST_F(FILECMDS_TEST, AMissingNameGivesANewDesignOfThatName)
{
  // No name at all gives a new design silently, while a name with no file behind it is announced
  // and kept for the next save.
  load_design(ctx, nullptr);
  EXPECT_TRUE(said.empty());
  load_design(ctx, file("nothing.dsn").c_str());
  EXPECT_EQ(said, std::vector<std::string>{"A:New design file: '" + file("nothing.dsn") + "'!"});
  EXPECT_EQ(design().file_name, file("nothing.dsn"));
  EXPECT_EQ(design().roots.size(), 1u);
}

TEST_F(FILECMDS_TEST, TheRecentFileCommandLoadsItsEntry)
{
  next_file = file("RECENT.DSN");
  draw(3);
  save_command(ctx);
  // Static, because the callback below captures nothing and must still reach the string.
  static std::string entry;
  entry = file("RECENT.DSN");
  editor_services.recent_file = [](int index) { return index == 2 ? entry.c_str() : nullptr; };
  new_design(ctx);
  // The entry's index sits above the low 12 bits of the command: (2 << 12) | 146 is 8338 and means
  // entry 2. The callback knows only that entry and answers null for 5.
  ctx.command = (5 << 12) | 146;  // no such entry: nothing happens
  recent_file_command(ctx);
  EXPECT_TRUE(objects().empty());
  ctx.command = (2 << 12) | 146;
  recent_file_command(ctx);
  EXPECT_EQ(objects().count(), 3);
  EXPECT_EQ(asked.size(), 1u);  // no dialog for a recent file
  reset_editor_services();
}

TEST_F(FILECMDS_TEST, ExportWritesOnlyTaggedObjectsAndImportJoinsThemMoved)
{
  next_file = file("block");
  export_section_command(ctx);
  EXPECT_EQ(said, std::vector<std::string>{"E:There are no tagged objects to export!"});
  EXPECT_TRUE(asked.empty());
  draw(3);
  int n = 0;
  for (SCHOBJ* o = objects().first(); o; o = OBJLIST::next(o))
    if (n++ < 2) o->tag();
  ctx.snap_step = INCH / 10;
  export_section_command(ctx);
  EXPECT_EQ(asked, std::vector<std::string>{"Export Section"});
  const std::string section = text_of(file("block.SEC"));
  // The header is 17 characters, the 0x1A and a NUL, 19 bytes together; the explicit length keeps
  // the NUL in the comparison.
  ASSERT_EQ(section.substr(0, 19), std::string("TALO SECTION V4.0\x1A", 19));

  new_design(ctx);
  drag_by = {INCH, 0};
  import_section_command(ctx);
  EXPECT_EQ(asked.back(), "Import Section");
  ASSERT_EQ(objects().count(), 2);
  for (SCHOBJ* o = objects().first(); o; o = OBJLIST::next(o)) EXPECT_TRUE(o->has(OBJ_TAGGED));
  // The box went to the middle of the view (no window: the origin), then the drag's way.
  EXPECT_EQ(dragged.x1 + dragged.x2, 0);
  auto* first = static_cast<DOTOBJ*>(objects().first());
  // The two dots lay at 0 and 254000 with their middle at 127000. Centring moves the first to
  // -127000, and the drag of one inch then brings it to 2413000.
  EXPECT_EQ(first->placement().origin.x, INCH - INCH / 20);
  said.clear();
  drag_places = false;  // cancelled: nothing read
  import_section_command(ctx);
  EXPECT_EQ(objects().count(), 2);
  EXPECT_TRUE(said.empty());
}

TEST_F(FILECMDS_TEST, ANonSectionOrDamagedImportChangesNothing)
{
  draw(1);
  objects().first()->tag();
  next_file = file("good.SEC");
  export_section_command(ctx);
  const std::string good = text_of(file("good.SEC"));
  // Each case is a file made from a good export and the start of the one message it must cause: no
  // header at all, the last 8 bytes cut off, or the two bytes after the 19-byte header replaced by
  // a higher version.
  struct CASE {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"text.SEC", "just some text", "E:File " + file("text.SEC") + " is not a section file!"},
      {"cut.SEC", good.substr(0, good.size() - 8), "A:" + file("cut.SEC") + ": "},
      {"newer.SEC", good.substr(0, 19) + std::string("\x92\x01", 2) + good.substr(21),
       "A:File '" + file("newer.SEC") + "' has a later version than this copy of TALO!"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* f = std::fopen(file(c.name).c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    said.clear();
    next_file = file(c.name);
    import_section_command(ctx);
    ASSERT_EQ(said.size(), 1u);
    // Only the beginning is compared, since the cut file's message goes on after the file name.
    EXPECT_EQ(said[0].substr(0, c.message.size()), c.message);
    EXPECT_EQ(objects().count(), 1);
  }
  said.clear();
  next_file = file("absent");
  import_section_command(ctx);
  EXPECT_EQ(said, std::vector<std::string>{"E:Could not open file " + file("absent.SEC") + "!"});
}

TEST_F(FILECMDS_TEST, AnExportThatCannotBeWrittenLeavesNoFile)
{
  draw(4000);
  for (SCHOBJ* o = objects().first(); o; o = OBJLIST::next(o)) o->tag();
  next_file = file("big.SEC");
  // Runs in a child process because the lowered limit would otherwise stay in force for the later
  // tests. Exit code 10 means the limit could not be set and 11 that the wrong message came; the
  // message is checked inside, where the child's own list is.
  int code = in_child([&] {
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, which is the path under test; 4000
    // dots are enough to pass 4096 bytes.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    export_section_command(ctx);
    return said == std::vector<std::string>{"A:Filing error... disk may be full!"} ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
  std::string left = text_of(file("big.SEC"));
  EXPECT_EQ(left, "<missing>");
  // `ls -A` lists dot files too, so a leftover temporary file would also fail the test.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir + "')\"").c_str()), 0);
}

}  // namespace

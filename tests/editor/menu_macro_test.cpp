// A played MENUCMD walks the program's own menus with the keyboard and runs
// its command through the program's menu binder, as a user's pick would.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/cmdtable.h"
#include "editor/dispatch.h"
#include "design/designdoc.h"
#include "editor/view.h"
#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "platform/display/headless.h"
#include "graphics/sgdvc.h"
#include "tests/editor/shell_fixture.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"

namespace {

class MENU_MACRO : public SHELL_TEST {
 protected:
  void SetUp() override
  {
    SHELL_TEST::SetUp();
    ready_for_commands();
  }
  // Plays `lines` and pumps until playback has ended; whether it did in time.
  bool play(const std::string& lines, int start_mode)
  {
    const std::string path = runtime + "/WALK.MAC";
    std::ofstream(path) << "@SPEED=0\n" << lines;
    macro_play_start(path.c_str(), start_mode);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (macro_state == MACRO_PLAYING && std::chrono::steady_clock::now() < until)
      pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_DISPATCH, 50);
    return macro_state != MACRO_PLAYING;
  }
};

// View > Zoom > "80%": a group item, which sets the zoom before its command.
constexpr const char* ZOOM_80_PICKED = "APPLNWIN 00 MENUCMD 0 0000 00002021 00000000 TRUE TRUE\n";
constexpr const char* ZOOM_80_SHOWN = "APPLNWIN 00 MENUCMD 0 0000 00002021 00000000 TRUE FALSE\n";

TEST_F(MENU_MACRO, AWalkWithItsSelectFlagRunsTheItemThroughTheBinder)
{
  struct CASE {
    const char* line;
    int start_mode;
    int command;  // what the loop takes afterwards
    int zoom;
  } cases[] = {
      {ZOOM_80_PICKED, MACRO_START_NORMAL, CMD_ZOOM, 80},
      {ZOOM_80_SHOWN, MACRO_START_NORMAL, 0, 100},      // shown only: nothing runs
      {ZOOM_80_SHOWN, MACRO_START_FAST, CMD_ZOOM, 80},  // fast: the command at once, no menu shown
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.line);
    SCOPED_TRACE(c.start_mode);
    edit_ctx.zoom_setting = 100;
    ASSERT_TRUE(play(c.line, c.start_mode));
    EXPECT_EQ(macro_state, 5);  // completed
    EXPECT_EQ(editor_services.take_command(), c.command);
    EXPECT_EQ(edit_ctx.zoom_setting, c.zoom);
    // The walk left no menu open and no Alt down.
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// As the loop runs a command it took.
void run(int command)
{
  edit_ctx.command = command;
  dispatch_command(edit_ctx, command);
}

struct STARTED {
  std::string file;
  int mode = -1;
};
STARTED started;
void record_start(const char* file, int mode)
{
  started.file = file ? file : "(chooser)";
  started.mode = mode;
}

TEST_F(MENU_MACRO, TheMacroCommandsPlayRecordAndStopTheQuickMacroBesideTheProgram)
{
  app.program_dir = runtime;
  const std::string quick = runtime + "/QUICK.MAC";
  editor_services.macro_play_start = record_start;
  struct CASE {
    int command;
    std::string file;
    int mode;
  } plays[] = {
      {4080, "(chooser)", MACRO_START_NORMAL},
      {4081, "(chooser)", MACRO_START_FAST},  // at once, without boxes or moves
      {4084, quick, MACRO_START_NORMAL},
  };
  for (const CASE& c : plays) {
    started = STARTED{};
    run(c.command);
    EXPECT_EQ(started.file, c.file) << c.command;
    EXPECT_EQ(started.mode, c.mode) << c.command;
  }
  EXPECT_NE(macro_debug_flags, -1);  // read on first use

  run(4085);
  ASSERT_EQ(macro_state, MACRO_RECORDING);
  started = STARTED{};
  run(4080);  // no playback while recording
  EXPECT_EQ(started.mode, -1);
  run(4088);
  run(4083);
  EXPECT_EQ(macro_state, MACRO_IDLE);
  std::ifstream in(quick);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(";*** Position marked by user."), std::string::npos) << text.str();
}

void key(UINT vk)
{
  headless_key(vk, true);
  headless_key(vk, false);
}

TEST_F(MENU_MACRO, TheDebugFlagsFormChangesTheLevelsAndSaveAlsoStoresThem)
{
  struct CASE {
    const char* how;
    bool alt;
    UINT vk;
    int32_t flags, stored;  // -7: nothing stored
  } cases[] = {
      {"Escape", false, VK_ESCAPE, 0x40, -7},
      {"OK", false, VK_RETURN, 0x41, -7},
      {"Save", true, 'S', 0x41, 0x41},
  };
  config_open_registry(HKEY_CURRENT_USER, "Software\\TALO test");
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.how);
    config_backend()->delete_value("", "MacroFlags");
    macro_debug_flags = 0x40;
    key(VK_SPACE);  // the first level's box has the focus
    if (c.alt) headless_key(VK_MENU, true);
    key(c.vk);
    if (c.alt) headless_key(VK_MENU, false);
    run(4086);
    EXPECT_EQ(macro_debug_flags, c.flags);
    EXPECT_EQ(config_read_int("", "MacroFlags", -7), c.stored);
  }
  config_set_backend(nullptr);
}

TEST_F(MENU_MACRO, ResetGivesANewEmptyDesignInTheFirstModeLaidOutAfresh)
{
  edit_ctx.modified = 0;
  edit_ctx.relayout = 0;
  edit_ctx.mode = 3;
  edit_ctx.objects = &design().current_data()->objects;
  run(4087);
  EXPECT_EQ(edit_ctx.mode, 0);
  EXPECT_EQ(edit_ctx.relayout, 1);
  EXPECT_EQ(edit_ctx.objects, nullptr);  // a new design: the loop finds its sheet
  EXPECT_EQ(edit_ctx.modified, 0);
}

}  // namespace

// The program's menus and keys with rows not built yet: every such item is
// grey, and neither its key nor a posted WM_COMMAND does anything; a lock
// greys the rows that change the design and leaves the two toggles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/cmdtable.h"
#include "editor/dispatch.h"
#include "editor/preferences.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "graphics/sgdvc.h"
#include "foundation/errtrap.h"
#include "platform/base/lebytes.h"
#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/hooks.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

#include "tests/editor/shell_fixture.h"

namespace {

// Drives the program's real window on the headless display and checks what its menus and keys do.
// A posted WM_COMMAND or a pressed key goes through the message pump, which leaves a command to be
// taken; run_taken_command then takes and dispatches it, as the main loop would. The tests
// therefore post or press first, pump next and run last. They share globals such as edit_ctx,
// undo_kind, last_key and macro_state, and use UNDO_SHEET in undo_kind as a marker that a working
// command would disturb.
class Program : public SHELL_TEST {
 protected:
  void SetUp() override
  {
    SHELL_TEST::SetUp();
    ready_for_commands();
  }
  void TearDown() override
  {
    // The tests set this global by hand, so it is put back before the next test can see it.
    undo_kind = UNDO_NOTHING;
    SHELL_TEST::TearDown();
  }
  // What the loop does with the input just handled: take its command and run it.
  int run_taken_command()
  {
    // Taking also clears the command: a second take straight afterwards gives 0, as the zoom test
    // checks.
    const int c = editor_services.take_command();
    edit_ctx.command = c;
    if (c) editor_services.dispatch(edit_ctx, false);
    return c;
  }
  // Nothing a command could change has changed.
  void expect_untouched(int command)
  {
    EXPECT_EQ(edit_ctx.modified, 0) << command;
    EXPECT_EQ(edit_ctx.end, 0) << command;
    // Holds only if the test put UNDO_SHEET there before running the command.
    EXPECT_EQ(undo_kind, UNDO_SHEET) << command;
  }
};

// An id without a row in the table counts as later too, so such an item is expected to be grey as
// well.
bool later(UINT id)
{
  const CMDENTRY* row = find_command_row(main_commands, int32_t(id));
  return !row || (row->flags & CMD_LATER);
}

// Goes depth first through the popups. The callback gets the popup that directly holds the item,
// so its position is valid there with MF_BYPOSITION.
template <class F>
void each_item(HMENU menu, F f)
{
  for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
    if (HMENU sub = GetSubMenu(menu, pos)) {
      each_item(sub, f);
      continue;
    }
    const UINT id = GetMenuItemID(menu, pos);
    // Separators have id 0, and 0xFFFFFFFF is the answer for a position without an id of its own.
    if (id && id != 0xFFFFFFFF) f(menu, pos, id);
  }
}

TEST_F(Program, LaterItemsAreGreyAndTheirCommandsDoNothing)
{
  HMENU bar = GetMenu(app.frame_hwnd);
  ASSERT_TRUE(IsMenu(bar));
  int posted = 0;
  undo_kind = UNDO_SHEET;
  each_item(bar, [&](HMENU menu, int pos, UINT id) {
    const bool grey = GetMenuState(menu, UINT(pos), MF_BYPOSITION) & MF_GRAYED;
    EXPECT_EQ(grey, later(id)) << id;
    if (!later(id)) return;
    // Posting goes round the grey state of the menu, so the command itself must prove harmless.
    // The id travels in the high word; the low word is 0.
    PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, id), 0);
    drain();
    // The command is still taken; it is the dispatch that ignores it. Only the low 12 bits are
    // compared, because the higher ones can hold a choice: 8225 is 2 * 4096 + 33.
    EXPECT_EQ(run_taken_command() & 0xFFF, int(id & 0xFFF)) << id;
    expect_untouched(int(id));
    posted++;
  });
  // Keeps the test from passing on an empty or nearly empty menu.
  EXPECT_GT(posted, 40);
}

TEST_F(Program, KeysOfLaterCommandsDoNothing)
{
  // Type 10 is RT_RCDATA, raw bytes that the test decodes itself.
  HRSRC found = FindResource(appln_data.instance, "APPLNKEYS", MAKEINTRESOURCE(10));
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(appln_data.instance, found)));
  const DWORD size = SizeofResource(appln_data.instance, found);
  undo_kind = UNDO_SHEET;
  int pressed = 0;
  // An entry is four bytes, the key word and then the command word, both little-endian. A shorter
  // rest at the end is not read.
  for (DWORD i = 0; i + 4 <= size; i += 4) {
    const WORD key = get_le16(bytes + i), command = get_le16(bytes + i + 2);
    if (!later(command)) continue;
    SCOPED_TRACE(key);
    // The low byte is the virtual key and the high bits are modifiers: 0x2041 would be Ctrl with
    // 'A'.
    const bool ctrl = key & 0x2000, alt = key & 0x4000;
    if (ctrl) headless_key(VK_CONTROL, true);
    if (alt) headless_key(VK_MENU, true);
    headless_key(key & 0xFF, true);
    // Until the pump has taken the key.
    WORD seen = 0;
    // last_key is compared with the whole word, modifiers included. The limit on tries turns a
    // lost key into a failure instead of an endless loop.
    for (int tries = 0; tries < 10000 && seen != key; ++tries) {
      pump_message(PUMP_YIELD | PUMP_DISPATCH, 0);
      seen = last_key;
    }
    ASSERT_EQ(seen, key);
    run_taken_command();
    expect_untouched(command);
    headless_key(key & 0xFF, false);
    if (alt) headless_key(VK_MENU, false);
    if (ctrl) headless_key(VK_CONTROL, false);
    drain();
    // A value left here could end the wait too early if the next entry had the same key.
    last_key = 0;
    pressed++;
  }
  EXPECT_GT(pressed, 15);
}

TEST_F(Program, LockGreysTheRowsThatChangeTheDesignButNotTheToggles)
{
  edit_ctx.locked = 1;
  update_enabled_commands(edit_ctx);
  HMENU bar = GetMenu(app.frame_hwnd);
  each_item(bar, [&](HMENU menu, int pos, UINT id) {
    const bool grey = GetMenuState(menu, UINT(pos), MF_BYPOSITION) & MF_GRAYED;
    const CMDENTRY* row = find_command_row(main_commands, int32_t(id));
    // later() is true when there is no row, so the null pointer is never followed.
    EXPECT_EQ(grey, later(id) || (row->flags & CMD_MODIFIES)) << id;
  });
  EXPECT_FALSE(GetMenuState(bar, CMD_REALTIME_SNAP, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(bar, CMD_AUTO_ROUTER, MF_BYCOMMAND) & MF_GRAYED);
  // Undo changes the design: its key does nothing while locked.
  undo_kind = UNDO_SHEET;
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, CMD_UNDO), 0);
  drain();
  run_taken_command();
  EXPECT_EQ(undo_kind, UNDO_SHEET);
}

TEST_F(Program, ZoomItemsAndKeysSetTheZoomBeforeTheCommandRuns)
{
  const std::string path = runtime + "/ZOOM.MAC";
  macro_record_start(path.c_str());
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, 8225), 0);  // Zoom 80%
  drain();
  // The choice in the upper bits of 8225 has already gone into zoom_setting, and the plain command
  // is left.
  EXPECT_EQ(run_taken_command(), CMD_ZOOM);
  EXPECT_EQ(edit_ctx.zoom_setting, 80);
  EXPECT_EQ(edit_ctx.zoom, 80);
  macro_stop();
  // Recorded as the zoom's own ZOOM line, not as the menu command.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("MENUCMD"), std::string::npos);
  EXPECT_NE(text.str().find("ZOOM"), std::string::npos);

  headless_key(VK_F6, true);
  for (int tries = 0; tries < 10000 && last_key != VK_F6; ++tries) pump_message(PUMP_YIELD | PUMP_DISPATCH, 0);
  ASSERT_EQ(last_key, VK_F6);
  EXPECT_EQ(run_taken_command(), CMD_ZOOM);
  EXPECT_EQ(edit_ctx.zoom, 100);
  // The key gave its command once.
  EXPECT_EQ(editor_services.take_command(), 0);
  headless_key(VK_F6, false);
  drain();
}

TEST_F(Program, BillOfMaterialsListsTheScriptsGrey)
{
  load_preferences(true);  // the single "Default" script
  update_enabled_commands(edit_ctx);
  HMENU tools = GetSubMenu(GetMenu(app.frame_hwnd), 3);
  HMENU bom = nullptr;
  for (int pos = 0; pos < GetMenuItemCount(tools); ++pos)
    if (HMENU sub = GetSubMenu(tools, pos)) bom = sub;
  ASSERT_NE(bom, nullptr);
  ASSERT_GE(GetMenuItemCount(bom), 1);
  char text[64] = {};
  GetMenuString(bom, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Default");
  EXPECT_EQ(GetMenuItemID(bom, 0), UINT(CMD_BOM));
  EXPECT_TRUE(GetMenuState(bom, 0, MF_BYPOSITION) & MF_GRAYED);
}

void failing(EDITCTX&) { ERRTRAP::throw_error(7, "broken"); }
const CMDENTRY failing_table[] = {{50, failing, 0}, {0, nullptr, 0}};

TEST_F(Program, RecordingWritesEachRunCommandBeforeItRuns)
{
  const std::string path = runtime + "/REC.MAC";
  macro_record_start(path.c_str());
  ASSERT_EQ(macro_state, MACRO_RECORDING);
  last_key = 0;
  dispatch_command(edit_ctx, CMD_REDRAW);
  // A zoom writes its own ZOOM line, not the command.
  edit_ctx.zoom_setting = 100;
  dispatch_command(edit_ctx, CMD_ZOOM + 4096);
  dispatch_command(edit_ctx, 16);                               // not built: nothing
  dispatch_command(edit_ctx, CMD_GRID, DISPATCH_KEY_RECORDED);  // the loop wrote its key
  dispatch_command(edit_ctx, CMD_SHEET_LIST + 2 * 4096);        // a list choice has no row
  edit_ctx.mode_commands = failing_table;
  // The error leaves the dispatch as code 7, yet the command's line must already be in the file.
  EXPECT_EQ(ERRTRAP::protect([&] { dispatch_command(edit_ctx, 50); }), 7);
  edit_ctx.mode_commands = nullptr;
  macro_stop();

  std::ifstream in(path);
  std::vector<std::string> commands;
  int zooms = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The command is the third word after MENUCMD, in hexadecimal.
    for (size_t i = 0; i + 3 < w.size(); ++i) {
      if (w[i] == "MENUCMD") commands.push_back(w[i + 3]);
      if (w[i] == "ZOOM") zooms++;
    }
  }
  // 0x20 is the redraw, 0x2090 the sheet list with choice 2, and 0x32 the failing command 50. The
  // zoom, the unbuilt 16 and the grid command leave no MENUCMD.
  EXPECT_EQ(commands, (std::vector<std::string>{"00000020", "00002090", "00000032"}));
  EXPECT_EQ(zooms, 1);
}

}  // namespace

// The System settings forms driven by queued input: each writes on OK only,
// Set Sheet Sizes resizes the sheet (or the graph) and centres the view, and
// the BOM-script editor keeps every text under the right name.
#include <cstring>
#include <functional>

#include "design/designstate.h"
#include "editor/designcfg_block.h"
#include "editor/lefields.h"
#include "editor/preferences.h"
#include "editor/prefs_commands.h"
#include "foundation/config.h"
#include "foundation/winreg.h"
#include "platform/kernel/registry.h"
#include "tests/editor/prefs_fixture.h"
#include "tests/support/config_home.h"

namespace {

class PREFS_COMMANDS : public PREFS_FORMS_TEST {
 protected:
  void SetUp() override
  {
    PREFS_FORMS_TEST::SetUp();
    prefs = PREFS{};
    design_block = DESIGNBLOCK{};
    while (bom_scripts.count) bom_scripts.remove_at(0);
    bom_scripts.add("Default", DEFAULT_BOM_SCRIPT);
  }
  void TearDown() override
  {
    find_dialog_handler = find_editor_dialog_handler;
    PREFS_FORMS_TEST::TearDown();
  }
  EDITCTX ctx;
};

TEST_F(PREFS_COMMANDS, EnvironmentWritesOnOkOnlyAndTellsTheFrame)
{
  // The autosave field has the focus with its text selected.
  type("30");
  key(VK_ESCAPE);
  environment_command(ctx);
  EXPECT_EQ(prefs.autosave_minutes, 15);
  EXPECT_TRUE(view.calls.empty());

  type("30");
  key(VK_RETURN);
  environment_command(ctx);
  EXPECT_EQ(prefs.autosave_minutes, 30);
  EXPECT_EQ(prefs.tooltip_ms, 1000);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"set_mru_size 4", "set_tooltip_delay 1000"}));
}

TEST_F(PREFS_COMMANDS, EnvironmentRefusesAValueOutOfRange)
{
  // 61 minutes: the form stays open with its alert; Escape then leaves it.
  type("61");
  key(VK_RETURN);
  key(VK_ESCAPE);
  environment_command(ctx);
  EXPECT_EQ(prefs.autosave_minutes, 15);
}

TEST_F(PREFS_COMMANDS, PathsEditTheBlocksBuffers)
{
  std::strcpy(prefs.library_path, "/old");
  select_line();
  type("/new/lib");
  key(VK_RETURN);
  paths_command(ctx);
  EXPECT_STREQ(prefs.library_path, "/new/lib");
}

TEST_F(PREFS_COMMANDS, A3OnATenBySevenSheetGivesFifteenByTenCentred)
{
  ctx.sheet_box = IBOX::raw(-5 * INCH, -35 * INCH / 10, 5 * INCH, 35 * INCH / 10);
  ctx.zoom = 96;
  // A4 is chosen: the arrow moves to A3.
  key(VK_DOWN);
  key(VK_RETURN);
  sheet_sizes_command(ctx);
  EXPECT_EQ(ctx.sheet_box, IBOX::raw(-15 * INCH / 2, -5 * INCH, 15 * INCH / 2, 5 * INCH));
  EXPECT_EQ(design_state.sheet_width, 15 * INCH);
  EXPECT_EQ(design_state.sheet_height, 10 * INCH);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"pan_to 0,0 96", "redraw_all"}));
}

bool deleted_enabled = true;
std::string caption_seen;
int caption_handler(FORM* form, UINT message, WPARAM, LPARAM)
{
  if (message == MSG_FORM_INIT) {
    char text[64] = {};
    GetWindowText(form->hwnd, text, sizeof text);
    caption_seen = text;
  }
  return 0;
}

TEST_F(PREFS_COMMANDS, GraphModeEditsTheGraphSize)
{
  find_dialog_handler = [](const char*) -> FORMHANDLER { return caption_handler; };
  ctx.mode = 24;
  ctx.sheet_box = IBOX::raw(-5 * INCH, -35 * INCH / 10, 5 * INCH, 35 * INCH / 10);
  key(VK_DOWN);
  key(VK_RETURN);
  sheet_sizes_command(ctx);
  EXPECT_EQ(caption_seen, "Graph Size Configuration");
  EXPECT_EQ(design_block.graph_width, 15 * INCH);
  EXPECT_EQ(design_block.graph_height, 10 * INCH);
  EXPECT_EQ(ctx.sheet_box, IBOX::raw(-5 * INCH, -35 * INCH / 10, 5 * INCH, 35 * INCH / 10));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(PREFS_COMMANDS, AnUnlistedSizeBecomesTheUserSize)
{
  ctx.sheet_box = IBOX::raw(-3 * INCH, -2 * INCH, 3 * INCH, 2 * INCH);
  key(VK_RETURN);
  sheet_sizes_command(ctx);
  EXPECT_EQ(prefs.sheet_sizes[5].width, 6 * INCH);
  EXPECT_EQ(prefs.sheet_sizes[5].height, 4 * INCH);
  EXPECT_EQ(ctx.sheet_box, IBOX::raw(-3 * INCH, -2 * INCH, 3 * INCH, 2 * INCH));
}

// Input for the BOM form queued once it is shown, where its controls are.
std::function<void(FORM*)> on_bom_start;
int bom_with_input(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  int r = bom_scripts_form(form, message, wParam, lParam);
  if (message == WM_SHOWWINDOW && wParam && on_bom_start) {
    auto start = on_bom_start;
    on_bom_start = nullptr;
    start(form);
  }
  return r;
}

void click_control(FORM* form, const char* name, int below = 0)
{
  RECT r;
  GetWindowRect(form->control_by_name(name)->hwnd, &r);
  POINT c{(r.left + r.right) / 2, r.top + 6 + below};
  headless_button(MOUSE_BUTTON::left, true, c);
  headless_button(MOUSE_BUTTON::left, false, c);
}

class BOM_FORM : public PREFS_COMMANDS {
 protected:
  void SetUp() override
  {
    PREFS_COMMANDS::SetUp();
    find_dialog_handler = [](const char* name) -> FORMHANDLER {
      return dialog_name_compare(name, "cfg_bom") == 0 ? bom_with_input : find_editor_dialog_handler(name);
    };
  }
  void TearDown() override
  {
    on_bom_start = nullptr;
    PREFS_COMMANDS::TearDown();
  }
  // Ends the form from the script field (Ctrl+Enter).
  static void accept_from_script()
  {
    headless_key(VK_CONTROL, true);
    key(VK_RETURN);
    headless_key(VK_CONTROL, false);
  }
};

TEST_F(BOM_FORM, NewAsksAgainForATakenNameAndStoresTheText)
{
  on_bom_start = [](FORM* form) {
    // New: "Default" is taken (an alert, asked again), then "extra".
    alt_key('N');
    type("Default\n");
    // Asked again with the taken name in the field.
    select_line();
    type("extra\n");
    // The new, empty script is shown: into it, type, accept.
    click_control(form, "SCRIPT");
    type("FIELD=X");
    accept_from_script();
  };
  bom_scripts_command(ctx);
  ASSERT_NE(bom_scripts.get("extra"), nullptr);
  EXPECT_STREQ(bom_scripts.get("extra"), "FIELD=X\n");
  EXPECT_STREQ(bom_scripts.get("Default"), DEFAULT_BOM_SCRIPT);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"update_enabled_commands"}));
}

TEST_F(BOM_FORM, AnEmptyNameAddsNoScript)
{
  on_bom_start = [](FORM*) {
    alt_key('N');
    key(VK_RETURN);
    alt_key('O');
  };
  bom_scripts_command(ctx);
  ASSERT_EQ(bom_scripts.count, 1);
  EXPECT_STREQ(bom_scripts.name_at(0), "Default");
}

TEST_F(BOM_FORM, SelectionChangeStoresTheTextUnderTheOldName)
{
  bom_scripts.add("Zeta", "Z\n");
  on_bom_start = [](FORM* form) {
    // Default's text replaced, then Zeta chosen in the list and edited.
    click_control(form, "SCRIPT");
    // With Ctrl held the selection runs from the text's start to its end.
    headless_key(VK_CONTROL, true);
    select_line();
    headless_key(VK_CONTROL, false);
    type("x");
    // Open the list and click its second row.
    HWND names = form->control_by_name("NAMES")->hwnd;
    click_control(form, "NAMES");
    const int ih = static_cast<int>(SendMessage(names, CB_GETITEMHEIGHT, 0, 0));
    RECT w;
    GetWindowRect(names, &w);
    const POINT row{w.left + 20, w.bottom + 1 + ih + ih / 2};
    headless_button(MOUSE_BUTTON::left, true, row);
    headless_button(MOUSE_BUTTON::left, false, row);
    click_control(form, "SCRIPT");
    key(VK_END);
    type("y");
    accept_from_script();
  };
  bom_scripts_command(ctx);
  EXPECT_STREQ(bom_scripts.get("Default"), "x\n");
  EXPECT_STREQ(bom_scripts.get("Zeta"), "Zy\n");
}

TEST_F(BOM_FORM, RenameAndDeleteDownToOne)
{
  bom_scripts.add("Zeta", "Z\n");
  on_bom_start = [](FORM* form) {
    // Rename Default to "alpha", then delete it (Yes is the default answer).
    alt_key('R');
    type("alpha\n");
    alt_key('D');
    key(VK_RETURN);
    (void)form;
  };
  find_dialog_handler = [](const char* name) -> FORMHANDLER {
    if (dialog_name_compare(name, "cfg_bom") != 0) return find_editor_dialog_handler(name);
    return [](FORM* form, UINT m, WPARAM w, LPARAM l) {
      int r = bom_with_input(form, m, w, l);
      if (m == MSG_FORM_QUERYEND) deleted_enabled = IsWindowEnabled(GetDlgItem(form->hwnd, 0x112)) != 0;
      return r;
    };
  };
  bom_scripts_command(ctx);
  ASSERT_EQ(bom_scripts.count, 1);
  EXPECT_STREQ(bom_scripts.name_at(0), "Zeta");
  EXPECT_STREQ(bom_scripts.value_at(0), "Z\n");
  EXPECT_FALSE(deleted_enabled) << "the last script cannot be deleted";
}

TEST_F(PREFS_COMMANDS, SavePreferencesSaysSoInThePromptArea)
{
  const std::string home = make_config_home("prefscommands");
  ASSERT_FALSE(home.empty());
  config_set_backend(new WINREG(HKEY_CURRENT_USER, "Software\\TALO"));
  save_preferences_command(ctx);
  ASSERT_FALSE(prefs_messages.empty());
  EXPECT_EQ(prefs_messages.back(), "ISystem preferences saved to registry.");
  config_set_backend(nullptr);
  remove_config_home(home);
}

}  // namespace

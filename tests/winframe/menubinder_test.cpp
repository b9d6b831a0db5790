// The menu binder over a menu shaped like the program's: prefixes bound to
// variables, commands from choices and the key table (a hand-written 156-byte
// fixture), menu paths for the macro player, lists, recent files and titles;
// and the frame's menu and its "&Save Window Position".
#include "winframe/menubinder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

extern const unsigned char talo_res_test_winframe_menubinder[];
extern const std::size_t talo_res_test_winframe_menubinder_size;

namespace {
HINSTANCE const test_instance = reinterpret_cast<HINSTANCE>(0x3E4D);
// Global because the error view is a plain function pointer, and a lambda can convert to one only
// if it captures nothing.
std::string logged;

// Targets for the menu's prefixes. The binder pairs them by position, so the order of list() must
// follow the order of the prefixed toggles and groups in the menu; a group takes one entry however
// many items it has. Flags are 16 bits wide and group values 32. The entries point into this
// object, which must therefore outlive the binder.
struct VARS {
  std::int16_t grid = 0, xcursor = 0, rtsnap = 0, wire = 0;
  std::int32_t snap = 0, zoom = 0, style = 0, place = 0;
  std::int32_t style_values[2] = {7, 9};
  std::vector<BINDVAR> list()
  {
    return {{BINDKIND::flag, &grid},
            {BINDKIND::flag, &xcursor},
            {BINDKIND::group, &snap},
            {BINDKIND::group, &zoom},
            {BINDKIND::group_table, &style, style_values},
            {BINDKIND::group, &place},
            {BINDKIND::flag, &rtsnap},
            {BINDKIND::flag, &wire}};
  }
};

class MENUBINDER_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    // Set before the registry opens, so that saved settings go under the fixture's directory and
    // not into the user's own configuration.
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    ASSERT_TRUE(config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx"));
    std::string error;
    ASSERT_TRUE(register_resources(test_instance, talo_res_test_winframe_menubinder,
                                   talo_res_test_winframe_menubinder_size, &error))
        << error;
    saved_instance = appln_data.instance;
    // The frame takes its menu from this instance's resources, so both the registration and this
    // switch come before the frame is made.
    appln_data.instance = test_instance;
    logged.clear();
    saved_view = internal_error_view;
    internal_error_view = [](const char* line) { logged += std::string(line) + "\n"; };
    app = std::make_unique<APPLNWIN>("TALO for Windows", 0, DT_RIGHT, 1000);
    ASSERT_NE(app->hwnd, nullptr);
    bar = GetMenu(app->hwnd);
    ASSERT_TRUE(IsMenu(bar));
  }
  void TearDown() override
  {
    // The binder goes first: its destructor saves the recent files, which needs the configuration
    // backend still in place, and it was built on the frame's window.
    binder.reset();
    app.reset();
    internal_error_view = saved_view;
    appln_data.instance = saved_instance;
    unregister_resources(test_instance);
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    WINFRAME_TEST::TearDown();
  }
  // An empty list stands for the full set from VARS. 146 is the id of the first recent file; later
  // ones add 4096 per slot.
  void make_binder(int mru = 4, std::vector<BINDVAR> list = {})
  {
    if (list.empty()) list = vars.list();
    binder =
        std::make_unique<MENUBINDER>(app->hwnd, nullptr, nullptr, mru, 146, list.data(), static_cast<int>(list.size()));
    // Connects the frame to the binder, so a WM_COMMAND sent to the window reaches it and
    // translate_key can then hand out the command.
    app->menu_binder = binder->frame_commands();
  }
  HMENU popup(int i) { return GetSubMenu(bar, i); }
  static std::string text(HMENU m, UINT item, UINT flags = MF_BYCOMMAND)
  {
    char t[128] = {};
    GetMenuString(m, item, t, sizeof t, flags);
    return t;
  }
  static bool checked(HMENU m, UINT id) { return (GetMenuState(m, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  // Separators are listed as "-", so a comparison checks their places along with the texts.
  std::vector<std::string> file_items()
  {
    std::vector<std::string> out;
    HMENU file = popup(0);
    for (int i = 0; i < GetMenuItemCount(file); ++i)
      out.push_back((GetMenuState(file, i, MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text(file, i, MF_BYPOSITION));
    return out;
  }

  VARS vars;
  std::unique_ptr<APPLNWIN> app;
  std::unique_ptr<MENUBINDER> binder;
  HMENU bar = nullptr;
  HINSTANCE saved_instance = nullptr;
  INTERNAL_ERROR_VIEW saved_view = nullptr;
};

TEST_F(MENUBINDER_TEST, PrefixesBindTheItemsAndLeaveTheirTexts)
{
  make_binder();
  EXPECT_EQ(logged, "");
  EXPECT_EQ(text(bar, 36), "&Grid\tG");
  EXPECT_EQ(text(bar, 34), "&X Cursor\tX");
  EXPECT_EQ(text(bar, 4129), "Zoom 100%\tF6");
  EXPECT_EQ(text(bar, 4136), "Style &B");
  EXPECT_EQ(text(bar, 32), "&Redraw\tR");  // no prefix, unchanged

  struct CASE {
    const char* what;
    int id;  // chosen, as WM_COMMAND brings it
    int command;
    std::int32_t VARS::*group;
    std::int32_t value;
  };
  // An id holds the command in its low 12 bits and the item's number within the command above
  // them: 4129 is 33 + 1 * 4096 and 28705 is 33 + 7 * 4096, both command 33. The value stored need
  // not be that number: item 1 of Zoom stores 100 and item 7 stores 0, while Style B takes the
  // second table entry, 9.
  const CASE cases[] = {
      {"Zoom 100%", 4129, 33, &VARS::zoom, 100},
      {"Zoom All", 28705, 33, &VARS::zoom, 0},
      {"Zoom 200%", 33, 33, &VARS::zoom, 200},
      {"Snap 500th", 12323, 35, &VARS::snap, 3},
      {"Style B from the table", 4136, 40, &VARS::style, 9},
      {"Second by place", 4138, 42, &VARS::place, 1},
      {"a plain item", 32, 32, nullptr, 0},
  };
  for (const CASE& c : cases) {
    SendMessage(app->hwnd, WM_COMMAND, static_cast<WPARAM>(c.id & 0xFFFF), 0);
    EXPECT_EQ(binder->translate_key(), c.command) << c.what;
    if (c.group) {
      EXPECT_EQ(vars.*c.group, c.value) << c.what;
    }
  }
  // A toggle flips its flag; a show-only toggle leaves it.
  EXPECT_EQ(binder->command(36), 36);
  EXPECT_EQ(vars.grid, 1);
  EXPECT_EQ(binder->command(36), 36);
  EXPECT_EQ(vars.grid, 0);
  vars.xcursor = 1;
  EXPECT_EQ(binder->command(34), 34);
  EXPECT_EQ(vars.xcursor, 1);

  // Check marks follow the variables when the pop-up opens.
  vars.grid = 1, vars.xcursor = 0, vars.snap = 2, vars.zoom = 200;
  // Snap at 2 marks item 35 + 2 * 4096 = 8227 and clears item 35, whose value is 0. Zoom at 200
  // marks item 33 and not 4129.
  binder->update_popup(popup(1));
  EXPECT_TRUE(checked(bar, 36));
  EXPECT_FALSE(checked(bar, 34));
  EXPECT_TRUE(checked(bar, 8227));
  EXPECT_FALSE(checked(bar, 35));
  EXPECT_TRUE(checked(bar, 33));  // the Zoom group is its own: the separator ended Snap's
  EXPECT_FALSE(checked(bar, 4129));
}

TEST_F(MENUBINDER_TEST, AVariableOfTheWrongKindIsLoggedAndLeftUnbound)
{
  std::vector<BINDVAR> list = vars.list();
  // A mismatched entry still uses up its place in the list, so the variables after it stay paired
  // with their own items, as Zoom shows below.
  list[2] = BINDVAR{BINDKIND::flag, &vars.grid};  // the Snap group given a flag
  list.pop_back();                                // the Wire toggle given nothing
  make_binder(4, list);
  EXPECT_NE(logged.find("\"G0,Snap 10th\" is given a variable of another kind"), std::string::npos) << logged;
  EXPECT_NE(logged.find("\"T,&Wire Auto Router\tW\" has no variable"), std::string::npos) << logged;
  // A bound Snap item would give 35 and store its value. Unbound, the id comes back whole, 35 +
  // 4096, and snap is untouched.
  EXPECT_EQ(binder->command(4131), 4131);  // unbound: the item's own id
  EXPECT_EQ(vars.snap, 0);
  EXPECT_EQ(binder->command(4129), 33);  // the rest still bound
  EXPECT_EQ(vars.zoom, 100);
  EXPECT_EQ(text(bar, 49), "&Wire Auto Router\tW");  // the prefix goes anyway
}

TEST_F(MENUBINDER_TEST, KeysFindTheirCommandsThroughTheSortedTable)
{
  make_binder();
  HRSRC keys = FindResource(test_instance, "APPLNKEYS", MAKEINTRESOURCE(10));
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(SizeofResource(test_instance, keys), 156u);
  // Each entry takes 4 bytes, so 156 bytes make 39 keys. A table that is not found keeps the
  // loaded one and returns its count.
  EXPECT_EQ(binder->load_keys("APPLNKEYS"), 39);
  EXPECT_EQ(binder->load_keys("NOSUCHKEYS"), 39);  // unchanged
  // Strictly rising order also rules out a key that appears twice, for which a search could give
  // either command.
  for (std::size_t i = 1; i < binder->keys.size(); ++i) EXPECT_LT(binder->keys[i - 1].first, binder->keys[i].first);

  struct CASE {
    const char* what;
    WORD key;
    int command;
  };
  // The high bits of a key word are modifiers, 0x8000 Shift, 0x4000 Alt and 0x2000 Ctrl, and the
  // low byte is the virtual key. Shift+G ends at the command of plain G. A greyed item blocks its
  // key, but a command that is in no menu, such as 0xFF8, still comes through.
  const CASE cases[] = {
      {"Shift+G finds G", 0x8047, 36},
      {"Shift+F5 is not bound", 0x8074, 0},
      {"A is bound to a greyed item", 0x0041, 0},
      {"Ctrl+D is in no menu", 0x2044, 0xFF8},
      {"F6 chooses Zoom 100%", 0x0075, 33},
      {"X is show-only", 0x0058, 34},
      {"Alt+A", 0x4041, 62},
      {"no key", 0, 0},
  };
  for (const CASE& c : cases) {
    last_key = c.key;
    EXPECT_EQ(binder->translate_key(), c.command) << c.what;
  }
  // Keys act on the variables as a menu choice does: Shift+G flipped grid once and F6 stored 100.
  EXPECT_EQ(vars.grid, 1);
  EXPECT_EQ(vars.zoom, 100);
  // A pending command goes first and only once.
  last_key = 0x0052;  // R
  binder->command(15);
  EXPECT_EQ(binder->translate_key(), 15);
  EXPECT_EQ(binder->translate_key(), 32);
  last_key = 0;
}

TEST_F(MENUBINDER_TEST, MenuPathsNameEachLevelsMnemonicAndPlace)
{
  make_binder();
  struct CASE {
    int id;
    std::vector<BYTE> path;
  };
  // A path is a pair of bytes for each level, from the bar down: the mnemonic letter, or 0 if
  // there is none, then the zero-based place with separators left out. The result is the number of
  // bytes written, and 0 for an id in no menu.
  const CASE cases[] = {
      {1, {'F', 0, 'N', 0}},
      {15, {'F', 0, 'X', 3}},         // after two separators: index 5, place 3
      {8, {'F', 0, 'G', 2, 'B', 0}},  // in a sub-menu of a sub-menu: three pairs
      {7, {'F', 0, 'G', 2, 'M', 1, 'D', 0}},
      {4129, {'D', 1, 0, 8}},  // "Zoom 100%" has no mnemonic; two separators before it
      {58, {'T', 3, 'B', 3, 0, 0}},
  };
  for (const CASE& c : cases) {
    BYTE path[32] = {};
    int n = binder->menu_path(c.id, path, sizeof path);
    EXPECT_EQ(std::vector<BYTE>(path, path + n), c.path) << c.id;
  }
  BYTE path[8];
  EXPECT_EQ(binder->menu_path(999, path, sizeof path), 0);
  // Three answers: 0 for a greyed item, 1 for an enabled one, -1 for an id in no menu.
  EXPECT_EQ(binder->is_enabled(50), 0);
  EXPECT_EQ(binder->is_enabled(36), 1);
  EXPECT_EQ(binder->is_enabled(999), -1);
}

TEST_F(MENUBINDER_TEST, EnableOnlyGreysAllThenEnablesTheListed)
{
  make_binder();
  binder->enable_only(nullptr, 0);
  for (UINT id : {1u, 8u, 7u, 36u, 4129u, 62u}) EXPECT_EQ(binder->is_enabled(static_cast<int>(id)), 0) << id;
  // The list names commands, not single items: 33 also enables 4129 and 28705, whose low 12 bits
  // are 33. Command 7 is reached two pop-ups down.
  const int ids[] = {36, 33, 7, 0};
  binder->enable_only(ids, 0);  // counted up to the 0
  for (UINT id : {36u, 33u, 4129u, 28705u, 7u}) EXPECT_EQ(binder->is_enabled(static_cast<int>(id)), 1) << id;
  for (UINT id : {1u, 8u, 35u}) EXPECT_EQ(binder->is_enabled(static_cast<int>(id)), 0) << id;
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, 0u);  // pop-ups themselves stay
}

TEST_F(MENUBINDER_TEST, ListsReplaceTheirOldEntriesAndStopAtSixteen)
{
  make_binder(0);
  // The lower-case name shows that the search ignores case.
  std::unique_ptr<SUBMENU> bom = binder->find_submenu("bill of materials");
  ASSERT_NE(bom, nullptr);
  EXPECT_EQ(bom->parent_position, 3);
  EXPECT_EQ(binder->find_submenu("Nothing"), nullptr);
  const char* three[] = {"PARTS", nullptr, "WIRES"};
  // A null entry is skipped but keeps its number, so WIRES is item 2 with id 58 + 2 * 4096 = 8250,
  // although it stands second in the menu.
  binder->set_list("Bill of Materials", 0, 58, three, 3);
  ASSERT_EQ(GetMenuItemCount(bom->menu), 2);
  EXPECT_EQ(GetMenuItemID(bom->menu, 0), 58u);
  EXPECT_EQ(GetMenuItemID(bom->menu, 1), 58u + 2 * 4096);
  EXPECT_EQ(text(bom->menu, 1, MF_BYPOSITION), "WIRES");
  std::vector<std::string> names;
  std::vector<const char*> twenty;
  for (int i = 0; i < 20; ++i) names.push_back("BOM" + std::to_string(i));
  // The pointers are taken in a second pass, once names has stopped growing; a reallocation would
  // move the strings and leave earlier pointers dangling.
  for (const std::string& n : names) twenty.push_back(n.c_str());
  binder->set_list("Bill of Materials", 0, 58, twenty.data(), 20);
  binder->set_list("Bill of Materials", 0, 58, twenty.data(), 20);
  EXPECT_EQ(GetMenuItemCount(bom->menu), 16);
  // Sixteen is what a 16-bit command id can hold: the last entry is 58 + 15 * 4096 = 61498, and
  // one more would be 65594, past 65535.
  EXPECT_EQ(GetMenuItemID(bom->menu, 15), 58u + 15 * 4096);
  EXPECT_EQ(logged, "Menu list 58 cut at 16 of its 20 entries.\n");  // once

  // The text DIVIDER makes a separator. The next insert at position 0 pushes it down to 1, and
  // remove_range, whose end is included, takes both away again.
  bom->insert("DIVIDER", 0, 0, nullptr);
  std::int16_t on = 1;
  bom->insert("Checked", 90, 0, &on);
  EXPECT_TRUE(bom->is_separator(1));
  EXPECT_TRUE(checked(bom->menu, 90));
  bom->remove_range(0, 1);
  EXPECT_EQ(GetMenuItemID(bom->menu, 0), 58u);
}

TEST_F(MENUBINDER_TEST, InsertingAndRemovingKeepsTheBindersOnTheirItems)
{
  make_binder();
  std::unique_ptr<SUBMENU> display = binder->find_submenu("Display");
  ASSERT_NE(display, nullptr);
  // Everything below moves down one place. Bindings that did not move along would act on the
  // neighbouring item, so Zoom is tried next.
  display->insert("New first", 77, 0, nullptr);
  EXPECT_EQ(binder->command(4129), 33);
  EXPECT_EQ(vars.zoom, 100);
  display->remove_range(2, 2);  // the Grid toggle goes with its item
  EXPECT_EQ(binder->command(34), 34);
  // Snap stands below both changes, so its mark on 35 + 4096 = 4131 shows that the binding
  // followed its item up as well as down.
  vars.snap = 1;
  binder->update_popup(display->menu);
  EXPECT_TRUE(checked(bar, 4131));
}

TEST_F(MENUBINDER_TEST, RecentFilesStandBeforeExitAndLastInTheSettings)
{
  make_binder(4);
  EXPECT_EQ(file_items(),
            (std::vector<std::string>{"&New Design", "&Load Design...\tL", "-", "Export &Graphics", "-", "E&xit\tQ"}));
  // The menu shows a path without its extension, while mru() returns it in full.
  binder->add_mru("/d/one.dsn");
  binder->add_mru("/d/two.dsn");
  binder->add_mru("/d/three.dsn");
  EXPECT_EQ(file_items(), (std::vector<std::string>{"&New Design", "&Load Design...\tL", "-", "Export &Graphics", "-",
                                                    "&1 /d/three", "&2 /d/two", "&3 /d/one", "-", "E&xit\tQ"}));
  EXPECT_EQ(GetMenuItemID(popup(0), 6), 146u + 4096);
  binder->add_mru("/d/one.dsn");  // from the third slot to the top, nothing lost
  EXPECT_EQ(binder->mru(0), "/d/one.dsn");
  EXPECT_EQ(binder->mru(1), "/d/three.dsn");
  EXPECT_EQ(binder->mru(2), "/d/two.dsn");
  // ONE and one are two entries, giving ONE, one, three, two. With five on top the four slots are
  // full and two falls off, which leaves three in slot 3 and nothing in slot 4.
  binder->add_mru("/d/ONE.dsn");   // paths compare exactly
  binder->add_mru("/d/five.dsn");  // a full list drops its last
  EXPECT_EQ(binder->mru(0), "/d/five.dsn");
  EXPECT_EQ(binder->mru(1), "/d/ONE.dsn");
  EXPECT_EQ(binder->mru(3), "/d/three.dsn");
  EXPECT_EQ(binder->mru(4), "");

  // The title takes the bare file name and drops the extension in either case. Both set_title
  // calls pass 4, so it is the name Untitled that keeps this one out of the recent files.
  binder->set_title("/d/Untitled.DSN", 4);
  EXPECT_EQ(binder->mru(0), "/d/five.dsn");
  char title[128];
  GetWindowText(app->hwnd, title, sizeof title);
  EXPECT_STREQ(title, "TALO for Windows - Untitled");
  binder->set_title("/d/amp.dsn", 1 | 2 | 4);
  GetWindowText(app->hwnd, title, sizeof title);
  EXPECT_STREQ(title, "TALO for Windows - amp (Locked) (Read Only)");
  EXPECT_EQ(binder->mru(0), "/d/amp.dsn");

  // The destructor saves; the next binder loads them back.
  binder.reset();
  make_binder(4);
  EXPECT_EQ(binder->mru(0), "/d/amp.dsn");
  EXPECT_EQ(binder->mru(3), "/d/one.dsn");
  // Size 0 takes the entries and their separator off the menu but keeps the stored list, so slot 0
  // still reads amp.
  binder->set_mru_size(0);
  EXPECT_EQ(file_items(),
            (std::vector<std::string>{"&New Design", "&Load Design...\tL", "-", "Export &Graphics", "-", "E&xit\tQ"}));
  binder->add_mru("/d/six.dsn");  // nothing shown, nothing added
  EXPECT_EQ(binder->mru(0), "/d/amp.dsn");
}

TEST_F(MENUBINDER_TEST, NumberedEntriesCountOneToNineThenZeroThenLetters)
{
  EXPECT_EQ(numbered_entry(0, "a"), "&1 a");
  EXPECT_EQ(numbered_entry(8, "a"), "&9 a");
  // Index 9 wraps to the digit 0 and index 10 starts the letters at A, so each entry tried here
  // has a one-character mnemonic.
  EXPECT_EQ(numbered_entry(9, "a"), "&0 a");
  EXPECT_EQ(numbered_entry(10, "a"), "&A a");
  EXPECT_EQ(numbered_entry(11, "a"), "&B a");
}

TEST_F(MENUBINDER_TEST, TooManySubMenusAlertOnceEach)
{
  make_binder(0);
  HMENU big = CreateMenu();
  // With 33 pop-ups, a search for a name that is not there has to look inside them, and this many
  // raises the alert. It goes to stderr, hence the capture.
  for (int i = 0; i < 33; ++i) {
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, static_cast<UINT_PTR>(500 + i), "x");
    AppendMenu(big, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), ("Sub" + std::to_string(i)).c_str());
  }
  HMENU old = GetMenu(app->hwnd);
  SetMenu(app->hwnd, big);
  testing::internal::CaptureStderr();
  EXPECT_EQ(binder->find_submenu("Nowhere"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Internal error: menu 671"), std::string::npos) << err;
  EXPECT_NE(binder->find_submenu("Sub32"), nullptr);  // the bar's own items are all looked at
  // The frame gets its own menu back before the big one is destroyed, along with its pop-ups;
  // SetMenu itself destroys neither.
  SetMenu(app->hwnd, old);
  DestroyMenu(big);
}

TEST_F(MENUBINDER_TEST, TheFrameSavesItsPositionFromItsSystemMenu)
{
  HMENU system = GetSystemMenu(app->hwnd, FALSE);
  EXPECT_EQ(text(system, static_cast<UINT>(SC_SAVE_WINDOW_POSITION)), "&Save Window Position");
  // Keyboard input goes to the focused window of the active frame, so the frame is shown,
  // activated and focused before any key is sent.
  ShowWindow(app->hwnd, SW_SHOW);
  SetActiveWindow(app->hwnd);
  SetFocus(app->hwnd);
  drain_all();
  EXPECT_EQ(config_value_size("Window Positions", "AppWindowPosn"), -1);
  // Alt+Space opens the system menu and S then picks the item by its mnemonic. The keys take
  // effect when the queue is drained; the value's size then goes from -1, absent, to 16 bytes.
  for (UINT vk : {VK_MENU, VK_SPACE}) headless_key(vk, true);
  for (UINT vk : {VK_SPACE, VK_MENU}) headless_key(vk, false);
  headless_key('S', true);
  headless_key('S', false);
  drain_all();
  EXPECT_EQ(config_value_size("Window Positions", "AppWindowPosn"), 16);
}
}  // namespace

namespace {
TEST_F(MENUBINDER_TEST, SizeableFormsOfferToSaveTheirWindow)
{
  // Forms find their templates in the program's own module.
  register_resources(nullptr, talo_res_test_winframe_menubinder, talo_res_test_winframe_menubinder_size);
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  struct CASE {
    const char* form;
    const char* item;  // null: no item
  };
  const CASE cases[] = {
      {"SIZED", "&Save Window Size"},
      {"PLACED", "&Save Window Position"},
      {"STEADY", nullptr},
  };
  for (const CASE& c : cases) {
    FORM f(app->hwnd, c.form, false, nullptr, nullptr);
    ASSERT_TRUE(f.start(0)) << c.form;
    // Both texts share the id 0xF800. For a form without the item the lookup leaves the zeroed
    // buffer alone and yields an empty string, which is what a null item is compared with.
    std::string item = text(GetSystemMenu(f.hwnd, FALSE), 0xF800);
    EXPECT_EQ(item, c.item ? c.item : "") << c.form;
    f.end();
  }
  done_controls();
  unregister_resources(nullptr);
}
}  // namespace

// Menus: a windres-built test menu through the menu calls, building and
// changing menus by position and command, refused templates, the bar of a
// top-level window and the system menu by style.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "tests/platform/wm_fixture.h"

// Drives the menu calls against registered resources, hand-packed templates and live windows, then
// reads the result back through handles, states, IDs and item text. The fixture registers the
// resource block before a test body runs and unregisters it afterwards, which is what lets
// LoadMenu find its templates by test_instance. Templates packed by words go straight to
// load_menu_template and need no registration. Much of the checking is about lifetime: destroying
// a menu takes its popups, destroying a window takes its bar and system menu, while a removed or
// detached menu lives on and has to be destroyed separately.
extern const unsigned char talo_res_test_platform_menu[];
extern const std::size_t talo_res_test_platform_menu_size;

namespace {
// An arbitrary non-null key that nothing here dereferences. Registering, loading and unregistering
// must use the same value.
HINSTANCE const test_instance = reinterpret_cast<HINSTANCE>(0x3E4B);

class Menu : public WM_TEST {
 protected:
  void SetUp() override
  {
    // The window fixture comes up before the resources are added, and TearDown undoes the two in
    // reverse.
    WM_TEST::SetUp();
    std::string error;
    // A fatal failure here makes the test framework skip the test body but still run TearDown.
    ASSERT_TRUE(
        register_resources(test_instance, talo_res_test_platform_menu, talo_res_test_platform_menu_size, &error))
        << error;
  }
  void TearDown() override
  {
    unregister_resources(test_instance);
    WM_TEST::TearDown();
  }
};

// Reads one item's text and also checks that the returned count leaves out the terminator: "&File"
// must give 5. Ask for an existing item whose text fits in 63 characters plus the terminator.
std::string text_of(HMENU menu, UINT item, UINT flags)
{
  char buffer[64];
  int n = GetMenuString(menu, item, buffer, sizeof buffer, flags);
  EXPECT_EQ(n, static_cast<int>(std::string(buffer).size()));
  return buffer;
}

// Packs 16-bit values low byte first, as menu templates store them: 0x8080 becomes 80 80 and 7
// becomes 07 00. Bits above the sixteenth are dropped.
std::vector<BYTE> words(std::initializer_list<unsigned> ws)
{
  std::vector<BYTE> out;
  for (unsigned w : ws) out.push_back(w & 0xFF), out.push_back(w >> 8 & 0xFF);
  return out;
}
}  // namespace

TEST_F(Menu, LoadsTheResourceMenuWithItsItemsAndStates)
{
  // The name is in lower case here and in upper case in the other tests, so this also shows that
  // resource names match without regard to case.
  HMENU bar = LoadMenu(test_instance, "testmenu");
  ASSERT_TRUE(IsMenu(bar));
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(text_of(bar, 0, MF_BYPOSITION), "&File");
  // A popup has no command of its own and reports 0xFFFFFFFF, whereas a separator reports 0
  // further down.
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemID(bar, 2), 112u);
  EXPECT_EQ(GetSubMenu(bar, 2), nullptr);

  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 6);
  // For a popup the item count sits in the high byte above the flags: six items give 0x600, and
  // with MF_POPUP 0x610.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (6u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuItemID(file, 0), 1u);
  // The command lives in the File popup, yet the search starts at the bar: lookup by command
  // descends into popups, lookup by position does not.
  EXPECT_EQ(text_of(bar, 2, MF_BYCOMMAND), "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);
  EXPECT_EQ(GetMenuState(bar, 9, MF_BYCOMMAND), MF_GRAYED);  // found two levels down
  EXPECT_EQ(GetMenuState(bar, 8, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(bar, 35, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(text_of(bar, 4131, MF_BYCOMMAND), "G1,Snap 50th\tF2");
  EXPECT_EQ(text_of(bar, 36, MF_BYCOMMAND), "Caf\xE9 ?");  // Latin-1 kept, the euro sign is not Latin-1
  // A missing command must differ from a plain enabled item, whose state is 0.
  EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
  // With no buffer the call still returns the length: 8 characters for "&Open...", one tab and 6
  // for "Ctrl+O" make 15.
  EXPECT_EQ(GetMenuString(bar, 2, nullptr, 0, MF_BYCOMMAND), 15);

  HMENU numbered = LoadMenu(test_instance, MAKEINTRESOURCE(7));
  ASSERT_TRUE(IsMenu(numbered));
  // 40000 does not fit a signed 16-bit value, so a sign-extended ID would show up here.
  EXPECT_EQ(GetMenuItemID(numbered, 0), 40000u);
  EXPECT_EQ(LoadMenu(test_instance, "NOSUCHMENU"), nullptr);

  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // popups go with their menu
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_FALSE(DestroyMenu(bar));
  DestroyMenu(numbered);
}

TEST_F(Menu, ChecksAndEnablesByPositionAndCommand)
{
  HMENU bar = LoadMenu(test_instance, "TESTMENU");
  HMENU file = GetSubMenu(bar, 0);
  // The rows run in order on one shared menu and build on each other: the first checks command 1,
  // the second expects to find it checked, and the third unchecks it. Moving a row changes the
  // expected "before" values.
  struct CASE {
    const char* what;
    DWORD (*call)(HMENU, UINT, UINT);
    HMENU menu;
    UINT item, flags;
    // The state the call returns, which is the one from before the change, or 0xFFFFFFFF when
    // there is no such item.
    DWORD before;
    UINT target;  // the command whose state changes
    UINT after;
  };
  auto check = [](HMENU m, UINT i, UINT f) { return CheckMenuItem(m, i, f); };
  // The cast gives both calls one function type and turns a result of -1 into 0xFFFFFFFF.
  auto enable = [](HMENU m, UINT i, UINT f) { return static_cast<DWORD>(EnableMenuItem(m, i, f)); };
  // In the File popup, positions 0 and 1 hold commands 1 and 2. It has six items, so position 6 is
  // the first one past the end.
  const CASE cases[] = {
      {"check by command", check, bar, 1, MF_CHECKED, 0, 1, MF_CHECKED},
      {"check again", check, bar, 1, MF_CHECKED, MF_CHECKED, 1, MF_CHECKED},
      {"uncheck by position", check, file, 0, MF_BYPOSITION | MF_UNCHECKED, MF_CHECKED, 1, 0},
      {"uncheck a resource check", check, bar, 35, MF_UNCHECKED, MF_CHECKED, 35, 0},
      {"grey by command", enable, bar, 15, MF_GRAYED, 0, 15, MF_GRAYED},
      {"enable a greyed one", enable, bar, 9, MF_ENABLED, MF_GRAYED, 9, 0},
      {"disable by position", enable, file, 1, MF_BYPOSITION | MF_DISABLED, 0, 2, MF_DISABLED},
      {"no such command", check, bar, 77, MF_CHECKED, 0xFFFFFFFF, 0, 0},
      {"no such position", enable, file, 6, MF_BYPOSITION | MF_GRAYED, 0xFFFFFFFF, 0, 0},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(c.call(c.menu, c.item, c.flags), c.before) << c.what;
    // A target of 0 marks the rows that expect a failed lookup, where there is no state to
    // compare.
    if (c.target) {
      EXPECT_EQ(GetMenuState(bar, c.target, MF_BYCOMMAND), c.after) << c.what;
    }
  }
  // A popup's own state changes by position, keeping its count.
  EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), 0u);
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (3u << 8) | MF_POPUP | MF_GRAYED);
  DestroyMenu(bar);
}

TEST_F(Menu, BuildsAndChangesItems)
{
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(popup, MF_STRING, 10, "&Ten"));
  ASSERT_TRUE(AppendMenu(popup, MF_STRING, 30, "&Thirty"));
  // The position argument is a command here, and the new item goes in front of it.
  ASSERT_TRUE(InsertMenu(popup, 30, MF_BYCOMMAND, 20, "T&wenty"));  // before 30
  ASSERT_TRUE(InsertMenu(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  // With MF_POPUP the ID argument carries the popup's handle, and from here on the bar owns the
  // popup.
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Edit"));
  // By command the insert lands in the popup holding the command.
  ASSERT_TRUE(InsertMenu(bar, 10, MF_BYCOMMAND, 5, "&Five"));
  // The popup grows from 10, 30 to 10, 20, 30, then gets the separator (ID 0) in front, and last 5
  // before 10.
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) ids.push_back(GetMenuItemID(popup, i));
  EXPECT_EQ(ids, (std::vector<UINT>{0, 5, 10, 20, 30}));
  EXPECT_EQ(GetMenuItemCount(bar), 1);

  // Modifying replaces ID, text and flags together, so command 20 can no longer be found
  // afterwards.
  ASSERT_TRUE(ModifyMenu(bar, 20, MF_BYCOMMAND | MF_CHECKED, 21, "Twenty-&one"));
  EXPECT_EQ(text_of(popup, 21, MF_BYCOMMAND), "Twenty-&one");
  EXPECT_EQ(GetMenuState(popup, 21, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(popup, 20, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_FALSE(ModifyMenu(bar, 99, MF_BYCOMMAND, 1, "x"));
  // A popup handle is checked before it is attached, so a number that is no menu is refused.
  EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 0x1234, "not a menu"));

  ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));  // the popup stays
  EXPECT_TRUE(IsMenu(popup));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Edit"));
  // Called on the bar, this deletes inside the popup and leaves four of its five items.
  ASSERT_TRUE(DeleteMenu(bar, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));  // the popup goes
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_FALSE(DeleteMenu(bar, 0, MF_BYPOSITION));
  DestroyMenu(bar);
}

TEST_F(Menu, RefusesBadTemplatesNamingTheOffset)
{
  struct CASE {
    const char* what;
    std::vector<BYTE> bytes;
    const char* error;
  };
  // Nests twenty popups, more than the limit, so that the depth check fires before the data runs
  // out. The header takes 4 bytes and a popup 6 (flags, one letter, terminator), so the error
  // comes after seventeen popups, at 4 + 17 * 6 = 106.
  std::vector<BYTE> deep = words({0, 0});
  for (int i = 0; i < 20; ++i) {
    auto popup = words({MF_POPUP | MF_END, 'p', 0});
    deep.insert(deep.end(), popup.begin(), popup.end());
  }
  // A template is a version word and a header size, then items of flags, an ID unless the item is
  // a popup, and zero-terminated text. An item error names the item's start (4), while an unclosed
  // level names the end of the data (12 or 10). The unknown flags are printed as the whole word:
  // 0x8000 with MF_END is 0x8080, or 32896.
  const CASE cases[] = {
      {"empty", {}, "header runs past the end"},
      {"extended", words({1, 4, 0, 0}), "menu template version 1 is not read"},
      {"header past the end", words({0, 8}), "header size 8 runs past the end"},
      {"no last item", words({0, 0, 0, 1, 'a', 0}), "level not closed by its last item at offset 12"},
      {"text past the end", words({0, 0, MF_END, 1, 'a'}), "item runs past the end at offset 4"},
      {"popup never closed", words({0, 0, MF_POPUP | MF_END, 'p', 0}),
       "level not closed by its last item at offset 10"},
      {"unknown flags", words({0, 0, 0x8000 | MF_END, 1, 0}), "unknown item flags 32896 at offset 4"},
      {"nested too deep", deep, "popups nested deeper than 16 at offset 106"},
  };
  for (const CASE& c : cases) {
    std::string error;
    EXPECT_EQ(load_menu_template(c.bytes.data(), c.bytes.size(), &error), nullptr) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  std::vector<BYTE> good = words({0, 0, MF_END | MF_GRAYED, 7, 'o', 'k', 0});
  HMENU m = load_menu_template(good.data(), good.size());
  ASSERT_NE(m, nullptr);
  // MF_END only shapes the template, so it must not appear in the item's state.
  EXPECT_EQ(GetMenuState(m, 7, MF_BYCOMMAND), MF_GRAYED);
  DestroyMenu(m);
}

TEST_F(Menu, TheBarTakesItsStripFromTheClientArea)
{
  HWND w = top("PLAIN", 50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  RECT before{};
  GetClientRect(w, &before);
  HMENU bar = LoadMenu(test_instance, "TESTMENU");
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  RECT with{};
  GetClientRect(w, &with);
  // The strip comes off the client height, since the outer window keeps its size.
  EXPECT_EQ(with.bottom, before.bottom - GetSystemMetrics(SM_CYMENU));
  EXPECT_TRUE(DrawMenuBar(w));

  HWND c = child(w, 3, 0, 0, 10, 10);
  // A child window cannot carry a menu bar, and the refusal must leave its menu null.
  EXPECT_FALSE(SetMenu(c, bar));
  EXPECT_EQ(GetMenu(c), nullptr);

  ASSERT_TRUE(SetMenu(w, nullptr));
  RECT without{};
  GetClientRect(w, &without);
  EXPECT_EQ(without.bottom, before.bottom);
  EXPECT_TRUE(IsMenu(bar));  // taking a menu off a window keeps it
  // The bar was taken off the window, so destroying the window would not free it.
  DestroyMenu(bar);
  DestroyWindow(w);
}

TEST_F(Menu, SystemMenuFollowsTheStyle)
{
  struct CASE {
    DWORD style;
    std::vector<UINT> ids;
  };
  // The boxes in the style decide the entries, and 0 stands for the separator. Without a maximize
  // box only that entry goes; with neither box, Restore and the separator go too.
  const CASE cases[] = {
      {WS_OVERLAPPEDWINDOW, {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}},
      {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, {SC_RESTORE, SC_MINIMIZE, 0, SC_CLOSE}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, {SC_CLOSE}},
  };
  for (const CASE& c : cases) {
    HWND w = top("PLAIN", 10, 10, 200, 100, c.style);
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(IsMenu(sys));
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys);  // one copy per window
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(sys); ++i) ids.push_back(GetMenuItemID(sys, i));
    EXPECT_EQ(ids, c.ids) << c.style;
    EXPECT_EQ(text_of(sys, SC_CLOSE, MF_BYCOMMAND), "&Close\tAlt+F4");
    // TRUE throws the window's copy away and returns null, so the old handle is dead.
    EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    DestroyWindow(w);
  }
}

TEST_F(Menu, TheBarIsDrawnInItsStrip)
{
  HWND w = top("PLAIN", 40, 40, 400, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = LoadMenu(test_instance, "TESTMENU");
  EnableMenuItem(bar, 2, MF_BYPOSITION | MF_GRAYED);
  ASSERT_TRUE(SetMenu(w, bar));
  UpdateWindow(w);

  // The layout is in window coordinates, while menu_bar_item_at takes screen points, hence the
  // frame's corner added below.
  std::vector<RECT> items = menu_bar_layout(w);
  ASSERT_EQ(items.size(), 3u);
  RECT client{};
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  RECT frame{};
  GetWindowRect(w, &frame);
  int client_top = origin.y - frame.top;  // the client's top in window coordinates
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].bottom, client_top) << i;
    EXPECT_EQ(items[i].top, client_top - GetSystemMetrics(SM_CYMENU)) << i;
    EXPECT_GT(items[i].right, items[i].left) << i;
    // Neighbouring items share an edge, so no point between them misses both.
    if (i) {
      EXPECT_EQ(items[i].left, items[i - 1].right) << i;
    }
    POINT middle{frame.left + (items[i].left + items[i].right) / 2, frame.top + (items[i].top + items[i].bottom) / 2};
    EXPECT_EQ(menu_bar_item_at(w, middle), static_cast<int>(i));
  }
  // Five pixels past the last item is still inside the strip but on no item.
  EXPECT_EQ(menu_bar_item_at(w, POINT{frame.left + items[2].right + 5, frame.top + items[2].top + 2}), -1);
  EXPECT_EQ(menu_bar_item_at(w, origin), -1);  // the client area

  // Ink per item: the menu text colour, grey for the greyed "&Help", and the
  // menu colour past the last item.
  HDC dc = GetWindowDC(w);
  // Collects the pixels that differ from the menu's background. The window DC starts at the
  // window's corner, so layout rectangles fit without shifting.
  auto inks = [&](const RECT& r) {
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (COLORREF c = GetPixel(dc, x, y); c != GetSysColor(COLOR_MENU)) out.push_back(c);
    return out;
  };
  for (int i : {0, 1}) {
    std::vector<COLORREF> ink = inks(items[i]);
    ASSERT_FALSE(ink.empty()) << i;
    EXPECT_NE(std::find(ink.begin(), ink.end(), GetSysColor(COLOR_MENUTEXT)), ink.end()) << i;
  }
  std::vector<COLORREF> grey = inks(items[2]);
  ASSERT_FALSE(grey.empty());
  // Greyed text must leave ink, but none of it in the normal text colour.
  EXPECT_EQ(std::find(grey.begin(), grey.end(), GetSysColor(COLOR_MENUTEXT)), grey.end());
  RECT rest{items[2].right, items[2].top, items[2].right + 40, items[2].bottom};
  EXPECT_TRUE(inks(rest).empty());
  ReleaseDC(w, dc);
  DestroyWindow(w);
  DestroyMenu(bar);
}

TEST_F(Menu, AGreyedCloseRefusesEveryWayOfClosing)
{
  struct CASE {
    const char* how;
    void (*close)(HWND);
  };
  // The Alt+F4 row sets bit 29 of the key message, which says that Alt is held.
  const CASE cases[] = {
      {"system command", [](HWND w) { SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND w) { SendMessage(w, WM_SYSKEYDOWN, VK_F4, 1 << 29); }},
      {"window manager", [](HWND w) { display_close_requested(w); }},
  };
  for (const CASE& c : cases) {
    // The enabled run is the control: it proves that the route really closes a window, so
    // surviving when greyed means something.
    for (bool greyed : {true, false}) {
      HWND w = top("PLAIN", 10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      HMENU sys = GetSystemMenu(w, FALSE);
      if (greyed) EnableMenuItem(sys, SC_CLOSE, MF_GRAYED);
      c.close(w);
      // Runs the queue before the check, so that a close arriving as a posted message has taken
      // effect.
      pump();
      EXPECT_EQ(IsWindow(w) != FALSE, greyed) << c.how << (greyed ? ", greyed" : ", enabled");
      if (IsWindow(w)) DestroyWindow(w);
    }
  }
}

TEST_F(Menu, AWindowTakesItsMenusWithItAndAResetTakesThemAll)
{
  HWND w = top("PLAIN", 10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = LoadMenu(test_instance, "TESTMENU");
  // A popup of the bar, watched to show that destruction reaches below the bar itself.
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(SetMenu(w, bar));
  HMENU sys = GetSystemMenu(w, FALSE);
  HMENU kept = CreatePopupMenu();
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_TRUE(IsMenu(kept));  // no window's: it stays until the reset
  reset_window_manager();
  EXPECT_FALSE(IsMenu(kept));
  EXPECT_NE(CreatePopupMenu(), kept);  // a handle is never given twice
}

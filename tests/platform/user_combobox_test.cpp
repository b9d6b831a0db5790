// The COMBOBOX class: drop-down lists and editable combo boxes through their
// messages, injected clicks and keys, and pixels.
#include <cctype>

#include "platform/gdi/gdi.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Drives a combo box inside a plain frame window with messages, injected clicks and keys, and
// checks its state, notices and pixels. combo() fills the box, then puts subclassed in front of
// the stock window procedure, so combo_commands holds the commands the box receives while the
// fixture's message log holds those its parent receives. A window procedure carries no test
// object, so the record and the stock procedure are globals, and SetUp empties the record before a
// test.
constexpr int combo_id = 41;
WNDPROC stock_combo = nullptr;
std::vector<std::pair<WORD, HWND>> combo_commands;  // what the combo box itself received

// Records the command before passing it on, so the entry exists before the box acts on it. For
// WM_COMMAND from a control, the high word of w is the notice code and l is the sender's handle.
LRESULT subclassed(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_COMMAND) combo_commands.emplace_back(HIWORD(w), reinterpret_cast<HWND>(l));
  return CallWindowProc(stock_combo, h, m, w, l);
}

class COMBOBOX_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    combo_commands.clear();
    frame = top("PLAIN", 100, 100, 400, 300);
    pump();
  }
  HWND combo(DWORD style, std::initializer_list<const char*> items = {"alpha", "beta", "gamma", "delta"})
  {
    // For a child window the menu argument carries the control id, which notices() later filters
    // by. The 120 is the height with the list down, not that of the visible field.
    HWND c = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 20, 20, 150, 120, frame,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(combo_id)), nullptr, nullptr);
    for (const char* t : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The stock procedure has to be saved before the swap, because subclassed calls through it
    // from its first message on.
    stock_combo = reinterpret_cast<WNDPROC>(GetWindowLongPtr(c, GWLP_WNDPROC));
    SetWindowLongPtr(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassed));
    // Creation messages are pumped out and then dropped from the log, so count() starts from zero
    // for the test's own actions.
    pump();
    message_log().clear();
    return c;
  }
  static void click(POINT screen)
  {
    headless_button(MOUSE_BUTTON::left, true, screen);
    headless_button(MOUSE_BUTTON::left, false, screen);
    pump();
  }
  static POINT at(HWND h, int x, int y)
  {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // The centre of list item i while the list is down under the combo box.
  static POINT list_item(HWND c, int i)
  {
    RECT w;
    GetWindowRect(c, &w);
    // With an item height of 16, item 2 lies at w.bottom + 1 + 32 + 8, which is w.bottom + 41.
    // This holds only while the list is scrolled to its top.
    int ih = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
    return POINT{w.left + 30, w.bottom + 1 + i * ih + ih / 2};
  }
  std::vector<int> notices() const { return notices_from(frame, combo_id); }
  int count(int code) const
  {
    int n = 0;
    // The comparison adds 1 or 0. The log is read afresh on each call, so counts run on from the
    // last clear.
    for (int c : notices()) n += c == code;
    return n;
  }
  static std::string text(HWND h)
  {
    char buf[128];
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
  HWND frame = nullptr;
};

TEST_F(COMBOBOX_TEST, TheWindowKeepsTheFieldHeightAndTheGivenHeightIsTheDroppedOne)
{
  HWND c = combo(CBS_DROPDOWNLIST);
  RECT w, d;
  GetWindowRect(c, &w);
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d));
  EXPECT_EQ(d.top, w.top);
  EXPECT_EQ(d.bottom - d.top, 120);
  EXPECT_LT(w.bottom - w.top, 40);
  // The window is 8 pixels taller than its field item, so setting the field to 30 below must give
  // 38. An index of -1 addresses the field, not a list item.
  EXPECT_EQ(w.bottom - w.top, SendMessage(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 8);
  SendMessage(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30);
  GetWindowRect(c, &w);
  EXPECT_EQ(w.bottom - w.top, 38);
  // The new height of 200 goes to the dropped size alone, and the window stays at 38.
  MoveWindow(c, 20, 20, 150, 200, TRUE);
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d));
  EXPECT_EQ(d.bottom - d.top, 200);
  GetWindowRect(c, &w);
  EXPECT_EQ(w.bottom - w.top, 38);
}

TEST_F(COMBOBOX_TEST, AChoiceInTheListReachesTheComboBoxFirstThenItsParent)
{
  HWND c = combo(CBS_DROPDOWNLIST);
  // The point is in the field, left of the button: in a drop-down list the field opens the list
  // too.
  click(at(c, 40, 8));
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(count(CBN_DROPDOWN), 1);
  EXPECT_EQ(GetFocus(), c);
  click(list_item(c, 2));
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(text(c), "gamma");
  ASSERT_FALSE(combo_commands.empty());
  EXPECT_EQ(combo_commands.front().first, LBN_SELCHANGE);
  EXPECT_EQ(count(CBN_SELCHANGE), 1);
  EXPECT_EQ(count(CBN_CLOSEUP), 1);
  // A press outside closes the list and changes nothing.
  click(at(c, 40, 8));
  // The dropped box covers x 20 to 170 and y 20 to 140 in the frame, so this point is clear of it.
  click(at(frame, 300, 250));
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(count(CBN_SELCHANGE), 1);
}

TEST_F(COMBOBOX_TEST, KeysChooseWithoutOpeningAndEscapeTakesBackAnOpenChoice)
{
  HWND c = combo(CBS_DROPDOWNLIST);
  SendMessage(c, CB_SETCURSEL, 0, 0);
  SetFocus(c);
  pump();
  message_log().clear();
  // With the list closed, Down moves the selection from 0 to 1 at once and sends the notice.
  tap(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(count(CBN_SELCHANGE), 1);
  tap(VK_F4);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  tap(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  // Escape returns to item 1, the choice held when F4 opened the list, although Down had already
  // moved to 2.
  tap(VK_ESCAPE);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  // Alt+Down opens the list without moving the selection, so the plain Down after it goes from 1
  // to 2 and Enter keeps that.
  tap(VK_DOWN, VK_MENU);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  tap(VK_DOWN);
  tap(VK_RETURN);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  headless_key('D', true);
  headless_key('D', false);
  pump();
  EXPECT_EQ(text(c), "delta") << "a letter picks the next item with that initial";
  // The query carries the key message as a dialog manager would send it. The box claims Enter only
  // while its list is down; otherwise the key is left for the dialog's default button.
  MSG enter{c, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)), DLGC_WANTARROWS | DLGC_WANTCHARS);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)),
            DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE);
}

TEST_F(COMBOBOX_TEST, AnEditableComboBoxTypesIntoItsEditChild)
{
  HWND c = combo(CBS_DROPDOWN);
  HWND e = GetWindow(c, GW_CHILD);
  ASSERT_NE(e, nullptr);
  char cls[16];
  GetClassName(e, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  SetFocus(c);
  EXPECT_EQ(GetFocus(), e);
  // Virtual key codes of letters are the upper-case characters; with no Shift held they arrive as
  // lower-case text.
  for (char ch : std::string("zeta")) {
    headless_key(static_cast<UINT>(std::toupper(ch)), true);
    headless_key(static_cast<UINT>(std::toupper(ch)), false);
  }
  pump();
  EXPECT_EQ(text(c), "zeta");
  EXPECT_EQ(count(CBN_EDITCHANGE), 4);
  int edit_changes = 0;
  // Checking the sender as well as the code keeps commands from the list out of the sum.
  for (auto& [code, from] : combo_commands) edit_changes += code == EN_CHANGE && from == e;
  EXPECT_EQ(edit_changes, 4) << "the edit child tells the combo box first";
  tap(VK_DOWN);
  EXPECT_EQ(text(c), "alpha") << "the arrow chooses from the list";
  EXPECT_EQ(count(CBN_EDITCHANGE), 4);
  SendMessage(c, CB_LIMITTEXT, 5, 0);
  // Emptying the field first gives the limit a known start: of seven letters typed, five fit.
  SetWindowText(c, "");
  for (int i = 0; i < 7; ++i) {
    headless_key('Q', true);
    headless_key('Q', false);
  }
  pump();
  EXPECT_EQ(text(c), "qqqqq");
}

TEST_F(COMBOBOX_TEST, OwnerDrawnFieldIsDrawnAsTheComboBoxEditItem)
{
  std::vector<DRAWITEMSTRUCT> drawn;
  // Set before the box exists, so its first drawing is answered too. The structure is copied
  // because the pointer is good only while the message is handled.
  message_override() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    *r = TRUE;
    return true;
  };
  HWND c = combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  SendMessage(c, CB_SETCURSEL, 3, 0);
  // Only what the pump below draws is judged, not drawing done before item 3 was selected.
  drawn.clear();
  pump();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, ODT_COMBOBOX);
  EXPECT_EQ(drawn.back().itemID, 3u);
  // This state bit tells the field from the same item drawn in the list.
  EXPECT_TRUE(drawn.back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(drawn.back().hwndItem, c);
  char buf[16];
  SendMessage(c, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "delta");
}

TEST_F(COMBOBOX_TEST, TheButtonFillsTheRightScrollBarWidth)
{
  HWND c = combo(CBS_DROPDOWNLIST);
  RECT r;
  GetClientRect(c, &r);
  // The button's left edge: with a client width of 150 and a bar 16 wide, bx is 132 and the
  // button's last column is 147, which is r.right - 3.
  int bx = r.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(pixel(c, bx, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(pixel(c, r.right - 3, 2), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(pixel(c, bx + 8, r.bottom / 2), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(pixel(c, bx - 2, r.bottom / 2), GetSysColor(COLOR_WINDOW));
}
TEST_F(COMBOBOX_TEST, TheScrollStylesGoToTheListAndTheBoxKeepsItsWholeWidth)
{
  // WS_VSCROLL would normally take a strip off the window's own client area, so equal widths show
  // that the style was passed on.
  HWND c = combo(CBS_DROPDOWNLIST | WS_VSCROLL);
  RECT w, r;
  GetWindowRect(c, &w);
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, w.right - w.left) << "no bar space of its own";
  int bx = r.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(pixel(c, bx + 8, r.bottom / 2), GetSysColor(COLOR_BTNTEXT)) << "the button's arrow at the right";
}

}  // namespace

// The text, list and combo controls inside a dialog: what their dialog codes
// leave to the dialog manager's keys, and what they keep.
#include <cctype>
#include <string>
#include <vector>

#include "platform/res/dlgtemplate.h"
#include "platform/user/dialog.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Builds a dialog from a template in memory and feeds it keys to see whether the dialog manager or
// the focused control takes them. drain() offers each message to IsDialogMessage before ordinary
// dispatch, and tap() and focus() go through it. The dialog procedure, probe, notes button presses
// and colour requests through two global pointers into the running test's vectors. SetUp must set
// these before it creates the dialog, since messages arrive during creation.
constexpr WORD ORD_BUTTON = 0x80, ORD_EDIT = 0x81, ORD_LISTBOX = 0x83, ORD_SCROLLBAR = 0x84, ORD_COMBOBOX = 0x85;
constexpr int NAME = 100, NOTES = 101, LIST = 102, CHOICE = 103, BAR = 104;

std::vector<BYTE> controls_template()
{
  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 220, 150, "Controls", 8, "MS Sans Serif");
  // Item order is the tab order: from Cancel, the last item, Tab wraps round to NAME. BAR has no
  // WS_TABSTOP and is passed over.
  t.item(WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 4, 4, 100, 12, NAME, ORD_EDIT, nullptr, "abc");
  // There is no ES_WANTRETURN here, so a plain Enter is left to the default button.
  t.item(WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 0, 4, 20, 100, 30, NOTES, ORD_EDIT, nullptr, "");
  t.item(WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, 0, 110, 4, 100, 40, LIST, ORD_LISTBOX, nullptr, "");
  t.item(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 4, 56, 100, 60, CHOICE, ORD_COMBOBOX, nullptr, "");
  t.item(WS_VISIBLE | SBS_HORZ, 0, 110, 56, 100, 10, BAR, ORD_SCROLLBAR, nullptr, "");
  t.item(WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 40, 130, 40, 14, IDOK, ORD_BUTTON, nullptr, "OK");
  t.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 130, 40, 14, IDCANCEL, ORD_BUTTON, nullptr, "Cancel");
  return t.bytes();
}

std::vector<int>* pressed = nullptr;
std::vector<UINT>* colours = nullptr;

// Needs both pointers set. It does not close the dialog on OK or Cancel, so a test can go on
// pressing keys afterwards. Returning TRUE for WM_INITDIALOG lets the dialog manager set the first
// focus, and FALSE elsewhere asks for default handling.
INT_PTR probe(HWND, UINT m, WPARAM w, LPARAM)
{
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) pressed->push_back(LOWORD(w));
  if (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) colours->push_back(m);
  return m == WM_INITDIALOG;
}

class DIALOG_CONTROLS_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    pressed = &presses;
    colours = &asked;
    bytes = controls_template();
    dlg = CreateDialogIndirectParamSized(nullptr, bytes.data(), bytes.size(), nullptr, probe, 0);
    // A fatal failure in SetUp makes the test framework skip the test body, which would otherwise
    // use a null dialog.
    ASSERT_NE(dlg, nullptr);
    for (const char* t : {"one", "two", "three"}) {
      SendDlgItemMessage(dlg, LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendDlgItemMessage(dlg, CHOICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    ShowWindow(dlg, SW_SHOW);
    drain();
  }
  void TearDown() override
  {
    pressed = nullptr;
    colours = nullptr;
    WM_TEST::TearDown();
  }
  void drain()
  {
    MSG m;
    // The guard ends the loop should messages keep producing new ones. A message that
    // IsDialogMessage takes is already dispatched, so it must not be dispatched again.
    for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
      if (IsDialogMessage(dlg, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  void tap(UINT vk, UINT modifier = 0)
  {
    press_key(vk, modifier);
    drain();
  }
  void focus(int id)
  {
    // Setting the focus directly does not select a field's text as Tab does, so typing after it
    // adds to the text.
    SetFocus(GetDlgItem(dlg, id));
    drain();
  }
  std::string text(int id)
  {
    char buf[128];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
  }
  std::vector<BYTE> bytes;
  HWND dlg = nullptr;
  std::vector<int> presses;
  std::vector<UINT> asked;
};

TEST_F(DIALOG_CONTROLS_TEST, TabIntoAFieldSelectsItsTextAndEnterPressesTheDefault)
{
  focus(IDCANCEL);
  tap(VK_TAB);
  ASSERT_EQ(GetFocus(), GetDlgItem(dlg, NAME));
  // Starting at 9 makes an unanswered query fail, as neither expected value is 9.
  DWORD a = 9, b = 9;
  SendDlgItemMessage(dlg, NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 3u);
  // All of "abc" is selected, so the typed letter replaces it and leaves just "x".
  tap('X');
  EXPECT_EQ(text(NAME), "x");
  tap(VK_LEFT);
  tap(VK_RETURN);
  EXPECT_EQ(presses, (std::vector<int>{IDOK}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, NAME)) << "the arrow stayed in the field";
}

TEST_F(DIALOG_CONTROLS_TEST, AMultiLineFieldTakesCtrlEnterAndLeavesEnterTabAndEscape)
{
  focus(NOTES);
  tap('A');
  tap(VK_RETURN, VK_CONTROL);
  tap('B');
  EXPECT_EQ(text(NOTES), "a\r\nb");
  EXPECT_TRUE(presses.empty());
  // Neither key may reach the text, and both presses must be reported in this order.
  tap(VK_RETURN);
  tap(VK_ESCAPE);
  EXPECT_EQ(presses, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_EQ(text(NOTES), "a\r\nb");
  tap(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, LIST));
}

TEST_F(DIALOG_CONTROLS_TEST, ArrowsMoveInAListAndAnOpenComboListTakesEnterAndEscape)
{
  focus(LIST);
  // Nothing is selected at first: the first Down picks item 0, the second item 1.
  tap(VK_DOWN);
  tap(VK_DOWN);
  EXPECT_EQ(SendDlgItemMessage(dlg, LIST, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, LIST));
  focus(CHOICE);
  tap(VK_F4);
  EXPECT_TRUE(SendDlgItemMessage(dlg, CHOICE, CB_GETDROPPEDSTATE, 0, 0));
  // From no selection, Down picks "one". Enter keeps it and closes the list, and the later F4 and
  // Escape leave it alone.
  tap(VK_DOWN);
  tap(VK_RETURN);
  EXPECT_FALSE(SendDlgItemMessage(dlg, CHOICE, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(presses.empty()) << "Enter closed the list, not the dialog";
  tap(VK_F4);
  tap(VK_ESCAPE);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(text(CHOICE), "one");
  // With the list closed the combo box no longer claims Enter, so this one presses OK.
  tap(VK_RETURN);
  EXPECT_EQ(presses, (std::vector<int>{IDOK}));
}

TEST_F(DIALOG_CONTROLS_TEST, ControlsAskTheDialogForTheirColours)
{
  InvalidateRect(dlg, nullptr, TRUE);
  drain();
  // The record runs from the dialog's creation, so this shows that a request came at least once,
  // not how often.
  auto has = [&](UINT m) { return std::find(asked.begin(), asked.end(), m) != asked.end(); };
  EXPECT_TRUE(has(WM_CTLCOLOREDIT));
  EXPECT_TRUE(has(WM_CTLCOLORLISTBOX));
  EXPECT_TRUE(has(WM_CTLCOLORSCROLLBAR));
}
}  // namespace

// The dialog manager: dialogs made from templates, the DLGPROC protocol,
// keyboard navigation, the stock BUTTON and STATIC classes, and carets.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/res/dlgtemplate.h"
#include "platform/user/dialog.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Builds dialogs from a template in memory and checks their layout, keyboard navigation, buttons
// and default button, then the caret on a plain window. make() creates the dialog with probe_proc,
// which records commands in the PROBE that the global `probe` points to; the fixture sets that
// pointer before any dialog exists. key() and click() only queue input, and nothing acts on it
// until drain() passes it through IsDialogMessage. The two constants are the ordinals by which a
// template names the stock classes.
constexpr WORD ORD_BUTTON = 0x80, ORD_STATIC = 0x82;

// A label, three radio buttons, a check box, a disabled check box, OK and Cancel.
std::vector<BYTE> sample_template()
{
  // Positions and sizes are in dialog units, which the dialog's font turns into pixels.
  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 10, 10, 200, 100, "Sample", 8,
                       "MS Sans Serif");
  // A label takes no focus, so its mnemonic serves the next tab stop, here button 200.
  t.item(WS_VISIBLE | SS_LEFT, 0, 4, 4, 40, 8, 100, ORD_STATIC, nullptr, "&Name:");
  // WS_GROUP opens a group that runs to the next WS_GROUP, so the arrow keys stay within 200 to
  // 202. Only this one starts as a tab stop, so Tab enters the group once.
  t.item(WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 4, 16, 60, 10, 200, ORD_BUTTON, nullptr, "&Left");
  t.item(WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 28, 60, 10, 201, ORD_BUTTON, nullptr, "&Centre");
  t.item(WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 40, 60, 10, 202, ORD_BUTTON, nullptr, "&Right");
  t.item(WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 80, 16, 60, 10, 300, ORD_BUTTON, nullptr, "&Bold");
  t.item(WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 80, 28, 60, 10, 301, ORD_BUTTON, nullptr,
         "&Italic");
  // The default button: Enter presses it unless the focus is on another push button.
  t.item(WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 40, 80, 40, 14, IDOK, ORD_BUTTON, nullptr, "OK");
  t.item(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 80, 40, 14, IDCANCEL, ORD_BUTTON, "", "Cancel");
  return t.bytes();
}

struct PROBE {
  std::vector<std::pair<int, int>> commands;  // id, notification
  // The control that WM_INITDIALOG proposes for the focus.
  HWND init_focus = nullptr;
  // TRUE lets the dialog manager focus that control; FALSE would mean that the procedure has set
  // the focus itself.
  INT_PTR init_answer = TRUE;
};
// The dialog procedure is a plain function and finds the running test's record through this.
// WM_INITDIALOG arrives while the dialog is being created, so it must be set before make().
PROBE* probe = nullptr;

INT_PTR probe_proc(HWND h, UINT m, WPARAM w, LPARAM)
{
  switch (m) {
    case WM_INITDIALOG:
      probe->init_focus = reinterpret_cast<HWND>(w);
      return probe->init_answer;
    case WM_COMMAND:
      probe->commands.emplace_back(LOWORD(w), HIWORD(w));
      return TRUE;
    case WM_USER + 50:
      // TRUE only says that the message was handled; the sender gets the value stored here.
      SetWindowLongPtr(h, DWLP_MSGRESULT, 4242);
      return TRUE;
    case WM_CTLCOLORBTN:
      return 77;  // answered directly, not through DWLP_MSGRESULT
    default:
      return FALSE;
  }
}

class DIALOG_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    probe = &p;
  }
  void TearDown() override
  {
    probe = nullptr;
    WM_TEST::TearDown();
  }
  HWND make()
  {
    // Kept in a member, so the template bytes outlive the call that reads them.
    bytes = sample_template();
    HWND h = CreateDialogIndirectParamSized(nullptr, bytes.data(), bytes.size(), owner, probe_proc, 0);
    if (h) ShowWindow(h, SW_SHOW);
    // Works off what creating and showing the dialog queued, so a test starts from a settled
    // state.
    drain(h);
    return h;
  }
  // Everything queued, through the dialog's navigation.
  static void drain(HWND dialog)
  {
    MSG m;
    // The bound ends the loop even if a window keeps producing messages, such as a paint request
    // that is never satisfied.
    for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
      // TRUE means that the message has been processed, dispatch included; dispatching it again
      // would deliver it twice.
      if (IsDialogMessage(dialog, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static void key(UINT vk)
  {
    headless_key(vk, true);
    headless_key(vk, false);
  }
  static void click(HWND control)
  {
    // The input carries only a screen position, so the control must be visible and uncovered at
    // its centre to be the one hit.
    RECT r;
    GetWindowRect(control, &r);
    POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    headless_button(MOUSE_BUTTON::left, true, c);
    headless_button(MOUSE_BUTTON::left, false, c);
  }
  PROBE p;
  std::vector<BYTE> bytes;
  HWND owner = nullptr;
};

TEST_F(DIALOG_TEST, ChildrenInTemplateOrderWithTheFontAndBoxesInDialogUnits)
{
  owner = top("PLAIN", 50, 60, 500, 400);
  HWND h = make();
  ASSERT_NE(h, nullptr);
  char cls[32];
  GetClassName(h, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");
  HWND c = GetWindow(h, GW_CHILD);
  std::vector<int> ids;
  // The first child is at the top of the z-order, and walking on from it gives the order of the
  // template.
  for (; c; c = GetWindow(c, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(c));
  EXPECT_EQ(ids, (std::vector<int>{100, 200, 201, 202, 300, 301, IDOK, IDCANCEL}));

  auto font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(SendDlgItemMessage(h, 300, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  LOGFONT lf{};
  GetObject(font, sizeof lf, &lf);
  // 8 points at 96 dots per inch are 10.67 pixels, rounded to 11. The minus sign asks for
  // character height rather than cell height.
  EXPECT_EQ(lf.lfHeight, -MulDiv(8, 96, 72));

  SIZE u = dialog_base_units(font);
  RECT ok;
  GetWindowRect(GetDlgItem(h, IDOK), &ok);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
  // With a base width of 6, an x of 40 lands on pixel 60.
  EXPECT_EQ(ok.left - origin.x, MulDiv(40, u.cx, 4));
  EXPECT_EQ(ok.top - origin.y, MulDiv(80, u.cy, 8));
  // The width is the distance between two scaled edges, 40 and 40 + 40 = 80; with a base width of
  // 6 that is 120 - 60 = 60.
  EXPECT_EQ(ok.right - ok.left, MulDiv(80, u.cx, 4) - MulDiv(40, u.cx, 4));
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, MulDiv(200, u.cx, 4));
  RECT du{0, 0, 200, 100};
  MapDialogRect(h, &du);
  EXPECT_EQ(du.bottom, client.bottom);
  // Placed from the owner's client area.
  POINT owner_origin{0, 0};
  ClientToScreen(owner, &owner_origin);
  RECT wr;
  GetWindowRect(h, &wr);
  // Growing an empty rectangle leaves the border widths in it: with a border of 3, left becomes
  // -3, and taking it from the window's left edge gives that of the client area.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), FALSE, 0);
  EXPECT_EQ(wr.left - frame.left, owner_origin.x + MulDiv(10, u.cx, 4));

  // WM_INITDIALOG names the first tab stop and TRUE focuses it.
  EXPECT_EQ(p.init_focus, GetDlgItem(h, 200));
  EXPECT_EQ(GetFocus(), GetDlgItem(h, 200));
  DestroyWindow(h);
}

TEST_F(DIALOG_TEST, BaseUnitsAreTheHalvedLetterAverageAndTheHeight)
{
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE sz;
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The font has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  SIZE u = dialog_base_units(f);
  // Dividing the width of 52 letters by 26 gives twice the average, and adding 1 before halving
  // rounds up. A width of 338 gives 13, then 14 / 2 = 7.
  EXPECT_EQ(u.cx, (sz.cx / 26 + 1) / 2);
  EXPECT_EQ(u.cy, tm.tmHeight);
  DeleteObject(f);
  // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
  EXPECT_EQ(MulDiv(7, 3, 2), 11);
  EXPECT_EQ(MulDiv(-7, 3, 2), -11);
  // A zero divisor gives -1 instead of a trap.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST_F(DIALOG_TEST, ADlgprocAnswersThroughItsResultSlotExceptColoursAndInit)
{
  HWND h = make();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessage(h, WM_USER + 50, 0, 0), 4242);
  EXPECT_EQ(SendMessage(h, WM_CTLCOLORBTN, 0, 0), 77);
  // The low word is the button's id; the high word says that there is a default at all.
  EXPECT_EQ(SendMessage(h, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
  SendMessage(h, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessage(h, DM_GETDEFID, 0, 0), MAKELPARAM(IDCANCEL, DC_HASDEFID));
  DestroyWindow(h);
}

TEST_F(DIALOG_TEST, ATemplateThatRunsPastItsEndMakesNoDialog)
{
  std::vector<BYTE> t = sample_template();
  // The buffer stays whole and only the stated size shrinks, so the size alone must stop the
  // reading. The cuts fall before the header, inside it, among the items and just short of the
  // end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, t.size() / 2, t.size() - 4}) {
    HWND h = CreateDialogIndirectParamSized(nullptr, t.data(), cut, nullptr, probe_proc, 0);
    EXPECT_EQ(h, nullptr) << cut;
  }
  // A rejected template leaves no half-made window behind.
  EXPECT_EQ(GetTopWindow(nullptr), nullptr);
}

TEST_F(DIALOG_TEST, KeysNavigateTheDialog)
{
  struct CASE {
    const char* name;
    std::vector<UINT> keys;  // Alt is held down around a key given as VK_MENU, then the key
    int focus;               // id that has the focus afterwards (0: not checked)
    std::vector<std::pair<int, int>> commands;
  };
  // Each case starts with the focus on 200. Tab goes to 300, passes the disabled 301 and reaches
  // OK; a third goes to Cancel and a fourth wraps to 200. The radio buttons 201 and 202 are no tab
  // stops, so Tab passes them too.
  const CASE cases[] = {
      {"tab goes to the next tab stop, skipping a disabled one", {VK_TAB, VK_TAB}, IDOK, {}},
      {"tab wraps round", {VK_TAB, VK_TAB, VK_TAB, VK_TAB}, 200, {}},
      {"shift+tab goes back and wraps", {VK_SHIFT, VK_TAB}, IDCANCEL, {}},
      // The key-up on an automatic radio button the arrows reach chooses it.
      {"down moves within the group only", {VK_DOWN, VK_DOWN}, 202, {{201, BN_CLICKED}, {202, BN_CLICKED}}},
      {"up wraps within the group", {VK_UP}, 202, {{202, BN_CLICKED}}},
      {"enter on a radio button presses the default", {VK_RETURN}, 200, {{IDOK, BN_CLICKED}}},
      {"enter on cancel presses cancel", {VK_SHIFT, VK_TAB, VK_RETURN}, IDCANCEL, {{IDCANCEL, BN_CLICKED}}},
      {"escape is cancel", {VK_ESCAPE}, 200, {{IDCANCEL, BN_CLICKED}}},
      {"alt and a mnemonic click the check box", {VK_MENU, 'B'}, 300, {{300, BN_CLICKED}}},
      {"a mnemonic of a disabled control does nothing", {VK_MENU, 'I'}, 200, {}},
      {"a label's mnemonic focuses the next tab stop", {VK_MENU, 'N'}, 200, {}},
      {"without alt a letter is a mnemonic on a button", {'C'}, 201, {{201, BN_CLICKED}}},
  };
  for (const CASE& c : cases) {
    // Windows, focus and held keys of one case must not reach the next.
    reset_window_manager();
    // Replaces the contents only, so `probe` still points to the right place.
    p = PROBE{};
    HWND h = make();
    ASSERT_NE(h, nullptr);
    bool shift = false, alt = false;
    for (UINT k : c.keys) {
      if (k == VK_SHIFT) {
        headless_key(VK_SHIFT, true);
        shift = true;
        continue;
      }
      if (k == VK_MENU) {
        headless_key(VK_MENU, true);
        alt = true;
        continue;
      }
      key(k);
    }
    // Modifiers are released after the last key, so they are down for all the keys that follow
    // them in the list.
    if (shift) {
      headless_key(VK_SHIFT, false);
    }
    if (alt) {
      headless_key(VK_MENU, false);
    }
    drain(h);
    if (c.focus) {
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus) << c.name;
    }
    EXPECT_EQ(p.commands, c.commands) << c.name;
  }
}

// A multi-line field keeps the letters typed into it, but Alt+letter is still the dialog's.
TEST_F(DIALOG_TEST, AltAndAMnemonicReachTheirControlFromAMultiLineField)
{
  struct CASE {
    const char* name;
    bool alt;
    UINT letter;
    int focus;
    std::vector<std::pair<int, int>> commands;  // the dialog's buttons only
    const char* typed;
  };
  const CASE cases[] = {
      {"alt and a check box's mnemonic click it", true, 'B', 300, {{300, BN_CLICKED}}, ""},
      {"alt and a radio button's mnemonic choose it", true, 'R', 202, {{202, BN_CLICKED}}, ""},
      {"a label's mnemonic focuses the tab stop after it", true, 'N', 200, {}, ""},
      {"a letter without alt is typed", false, 'B', 400, {}, "b"},
  };
  for (const CASE& c : cases) {
    reset_window_manager();
    p = PROBE{};
    HWND h = make();
    ASSERT_NE(h, nullptr);
    // Made after the template's controls and placed in pixels, not dialog units.
    HWND field = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, 150, 40, 100, 40, h,
                                reinterpret_cast<HMENU>(400), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    drain(h);
    if (c.alt) headless_key(VK_MENU, true);
    // The letter is a virtual key; with no Shift held it is typed as a small "b".
    key(c.letter);
    if (c.alt) headless_key(VK_MENU, false);
    drain(h);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus) << c.name;
    // The field reports its own changes by WM_COMMAND under id 400, and those are left out of the
    // comparison.
    std::vector<std::pair<int, int>> buttons;
    for (const auto& command : p.commands)
      if (command.first != 400) buttons.push_back(command);
    EXPECT_EQ(buttons, c.commands) << c.name;
    char text[16] = "";
    GetWindowText(field, text, sizeof text);
    EXPECT_STREQ(text, c.typed) << c.name;
    DestroyWindow(h);
  }
}

TEST_F(DIALOG_TEST, TheDefaultFrameFollowsTheFocusAmongPushButtons)
{
  HWND h = make();
  HWND ok = GetDlgItem(h, IDOK), cancel = GetDlgItem(h, IDCANCEL);
  // The low bits of the style hold the kind of button, and the default frame is a change of kind.
  auto type = [](HWND b) { return static_cast<DWORD>(GetWindowLong(b, GWL_STYLE)) & BS_TYPEMASK; };
  EXPECT_EQ(type(ok), BS_DEFPUSHBUTTON);
  // With TRUE the first parameter is a window handle. The message, unlike a bare SetFocus, asks
  // the dialog manager to move the default frame as well.
  SendMessage(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cancel), TRUE);
  EXPECT_EQ(type(cancel), BS_DEFPUSHBUTTON);
  EXPECT_EQ(type(ok), BS_PUSHBUTTON);
  // A check box cannot be the default, so the frame goes back to OK, the dialog's own default.
  SendMessage(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, 300)), TRUE);
  EXPECT_EQ(type(cancel), BS_PUSHBUTTON);
  EXPECT_EQ(type(ok), BS_DEFPUSHBUTTON);
  DestroyWindow(h);
}

TEST_F(DIALOG_TEST, ButtonsCheckThemselvesAndNotifyOnlyForInputTheyTake)
{
  HWND h = make();
  HWND left = GetDlgItem(h, 200), centre = GetDlgItem(h, 201), bold = GetDlgItem(h, 300), italic = GetDlgItem(h, 301);
  click(centre);
  drain(h);
  EXPECT_EQ(SendMessage(centre, BM_GETCHECK, 0, 0), BST_CHECKED);
  click(left);
  drain(h);
  EXPECT_EQ(SendMessage(left, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(centre, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The tab stop moves with the check mark, so Tab enters the group at the chosen button.
  EXPECT_TRUE(GetWindowLong(left, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(centre, GWL_STYLE) & WS_TABSTOP);
  click(bold);
  drain(h);
  EXPECT_EQ(IsDlgButtonChecked(h, 300), BST_CHECKED);
  click(bold);
  drain(h);
  EXPECT_EQ(IsDlgButtonChecked(h, 300), BST_UNCHECKED);
  click(italic);  // disabled: no input, no notice
  SendMessage(italic, BM_CLICK, 0, 0);
  drain(h);
  EXPECT_EQ(IsDlgButtonChecked(h, 301), BST_UNCHECKED);
  // A press released outside is no press.
  RECT r;
  GetWindowRect(bold, &r);
  headless_button(MOUSE_BUTTON::left, true, POINT{r.left + 2, r.top + 2});
  headless_button(MOUSE_BUTTON::left, false, POINT{r.right + 40, r.bottom + 40});
  drain(h);
  EXPECT_EQ(IsDlgButtonChecked(h, 300), BST_UNCHECKED);
  // Four notices for all the input so far: the clicks on the disabled box and the press released
  // outside add none.
  std::vector<std::pair<int, int>> expected{{201, BN_CLICKED}, {200, BN_CLICKED}, {300, BN_CLICKED}, {300, BN_CLICKED}};
  EXPECT_EQ(p.commands, expected);
  // BM_SETCHECK is no input: no notice.
  CheckDlgButton(h, 300, BST_CHECKED);
  drain(h);
  EXPECT_EQ(p.commands.size(), expected.size());
  // A three-state box steps through its states.
  HWND three = CreateWindowEx(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, 0, 0, 50, 12, h,
                              reinterpret_cast<HMENU>(400), nullptr, nullptr);
  std::vector<LRESULT> states;
  for (int i = 0; i < 3; ++i) {
    SendMessage(three, BM_CLICK, 0, 0);
    states.push_back(SendMessage(three, BM_GETCHECK, 0, 0));
  }
  // Checked, then undetermined, then back to unchecked.
  EXPECT_EQ(states, (std::vector<LRESULT>{1, 2, 0}));
  // From these codes the dialog manager learns what a control is, for instance which button Enter
  // presses.
  EXPECT_EQ(SendMessage(three, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
  EXPECT_EQ(SendMessage(left, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
  EXPECT_EQ(SendDlgItemMessage(h, IDOK, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendDlgItemMessage(h, 100, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  DestroyWindow(h);
}

TEST_F(DIALOG_TEST, ADisabledOwnerTakesNoClickAndHandsActivationToItsPopup)
{
  owner = top("PLAIN", 50, 60, 500, 400);
  HWND h = make();
  // The state in which a modal dialog keeps its owner.
  EnableWindow(owner, FALSE);
  SetActiveWindow(owner);
  // Only messages caused by the click below may count.
  message_log().clear();
  RECT r;
  GetWindowRect(owner, &r);
  // The owner's lower right corner, away from the dialog, which sits near the upper left.
  headless_button(MOUSE_BUTTON::left, true, POINT{r.right - 5, r.bottom - 5});
  headless_button(MOUSE_BUTTON::left, false, POINT{r.right - 5, r.bottom - 5});
  drain(h);
  EXPECT_TRUE(logged(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(GetActiveWindow(), h);
  DestroyWindow(h);
}

TEST_F(DIALOG_TEST, TheCaretBlinksByXorOnTheClockAndHidesWhileItsWindowPaints)
{
  HWND w = top("PLAIN", 10, 10, 100, 60);
  HDC dc = GetDC(w);
  RECT all{0, 0, 100, 60};
  // A known white ground: inverting it gives black, so a single pixel shows whether the caret is
  // drawn.
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(w, dc);
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 12));
  SetCaretPos(5, 6);
  auto pixel = [&]() {
    HDC d = GetDC(w);
    COLORREF c = GetPixel(d, 5, 6);
    ReleaseDC(w, d);
    return c;
  };
  // A new caret is hidden until ShowCaret.
  EXPECT_EQ(pixel(), RGB(255, 255, 255));
  ShowCaret(w);
  EXPECT_TRUE(caret_drawn());
  EXPECT_EQ(pixel(), RGB(0, 0, 0));
  // Blinking: the caret goes and comes back on the program clock.
  SetCaretBlinkTime(100);
  bool went = false, came_back = false;
  // At most 50 steps of 20 ms, or 1000 ms: ten blink intervals of 100 ms.
  for (int t = 0; t < 50 && !(went && came_back); ++t) {
    advance_test_clock(20);
    pump();
    if (!caret_drawn()) went = true;
    // Counts only after the caret has gone once, so its first showing is not taken for a return.
    if (went && caret_drawn()) came_back = true;
  }
  EXPECT_TRUE(went);
  EXPECT_TRUE(came_back);
  // Painting takes it away for the paint and puts it back.
  InvalidateRect(w, nullptr, FALSE);
  static bool drawn_in_paint;
  // Starts as true, so the check below fails if no WM_PAINT arrives.
  drawn_in_paint = true;
  message_override() = [](HWND hw, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // The caret has to go here: a later XOR over freshly painted pixels would leave a mark instead
    // of removing it.
    BeginPaint(hw, &ps);
    drawn_in_paint = caret_drawn();
    EndPaint(hw, &ps);
    *r = 0;
    return true;
  };
  bool before = caret_drawn();
  // Sends WM_PAINT at once instead of waiting for the queue.
  UpdateWindow(w);
  EXPECT_FALSE(drawn_in_paint);
  EXPECT_EQ(caret_drawn(), before);
  HideCaret(w);
  EXPECT_FALSE(caret_drawn());
  // A second XOR brings back the exact pixels, with no repaint.
  EXPECT_EQ(pixel(), RGB(255, 255, 255));
  DestroyCaret();
}
}  // namespace

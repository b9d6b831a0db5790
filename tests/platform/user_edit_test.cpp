// The EDIT class through its messages and injected keys, clicks and pixels.
#include <cctype>

#include "platform/gdi/gdi.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Runs edit controls through typing, selection, clipboard, limits, line handling, dialog codes and
// painting. edit() creates a field in the frame, gives it the focus and clears the message log, so
// injected keys go to the newest field and notices count from its creation. Results are read back
// through window text, EM_GETSEL, the parent's logged notices and single pixels. Fields in a test
// share one id and one position, so notices from two fields mix, and a later field covers an
// earlier one unless it is moved.
constexpr int edit_id = 31;

class EDIT_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    frame = top("PLAIN", 100, 100, 400, 300);
    pump();
  }
  HWND edit(DWORD style, const char* text = "", int w = 200, int h = 24)
  {
    HWND e = CreateWindowEx(0, "Edit", text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, frame,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(edit_id)), nullptr, nullptr);
    // Without the focus, injected keys would not reach the field. The pump and the clear then
    // remove the notices that creation and focus caused.
    SetFocus(e);
    pump();
    message_log().clear();
    return e;
  }
  // Types each character as the keyboard would make it.
  static void type(const std::string& s)
  {
    queue_typing(s);
    pump();
  }
  static std::string text(HWND e)
  {
    char buf[512];
    GetWindowText(e, buf, sizeof buf);
    return buf;
  }
  static std::pair<DWORD, DWORD> selection(HWND e)
  {
    DWORD a = 0, b = 0;
    // The pointers return full 32-bit positions; the message's own result packs each into 16 bits.
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  std::vector<int> notices() const { return notices_from(frame, edit_id); }
  int changes() const
  {
    int n = 0;
    for (int c : notices()) n += c == EN_CHANGE;
    return n;
  }
  HWND frame = nullptr;
};

TEST_F(EDIT_TEST, TypingInsertsAtTheCaretAndTellsTheParentOfEachChange)
{
  HWND e = edit(ES_AUTOHSCROLL);
  type("ab1");
  EXPECT_EQ(text(e), "ab1");
  EXPECT_EQ(changes(), 3);
  // Two Lefts bring the caret from 3 to 1, so "x" lands after "a". Backspace then removes that "x"
  // and Delete the "b" behind the caret.
  tap(VK_LEFT);
  tap(VK_LEFT);
  type("x");
  EXPECT_EQ(text(e), "axb1");
  tap(VK_BACK);
  tap(VK_DELETE);
  EXPECT_EQ(text(e), "a1");
  tap(VK_HOME);
  headless_key(VK_SHIFT, true);
  tap(VK_END);
  headless_key(VK_SHIFT, false);
  pump();
  EXPECT_EQ(selection(e), std::make_pair(DWORD{0}, DWORD{2}));
  type("z");
  EXPECT_EQ(text(e), "z");
  // Three letters, the "x", Backspace, Delete and the "z" make seven: replacing a selection by
  // typing counts as one change.
  EXPECT_EQ(changes(), 7);
}

TEST_F(EDIT_TEST, CtrlArrowsJumpWordsAndShiftExtends)
{
  HWND e = edit(ES_AUTOHSCROLL, "one two three");
  // The words start at 0, 4 and 8 and the text ends at 13. Ctrl+Left goes from 13 to 8, and with
  // Shift on to 4 while 8 stays as the anchor.
  SendMessage(e, EM_SETSEL, 13, 13);
  tap(VK_LEFT, VK_CONTROL);
  EXPECT_EQ(selection(e), std::make_pair(DWORD{8}, DWORD{8}));
  headless_key(VK_SHIFT, true);
  tap(VK_LEFT, VK_CONTROL);
  headless_key(VK_SHIFT, false);
  pump();
  EXPECT_EQ(selection(e), std::make_pair(DWORD{4}, DWORD{8}));
  // Home drops the selection and goes to 0, from where Ctrl+Right reaches the second word at 4.
  tap(VK_HOME);
  tap(VK_RIGHT, VK_CONTROL);
  EXPECT_EQ(selection(e), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(EDIT_TEST, ClipboardKeysCopyCutAndPasteText)
{
  HWND e = edit(ES_AUTOHSCROLL, "abc");
  SendMessage(e, EM_SETSEL, 0, -1);
  tap('C', VK_CONTROL);
  // End drops the selection, so the paste adds to the text instead of replacing it.
  tap(VK_END);
  tap('V', VK_CONTROL);
  EXPECT_EQ(text(e), "abcabc");
  // Positions 1 to 3 of "abcabc" are "bc"; cutting them leaves "aabc".
  SendMessage(e, EM_SETSEL, 1, 3);
  tap('X', VK_CONTROL);
  EXPECT_EQ(text(e), "aabc");
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* p = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "bc");
  // The memory belongs to the clipboard, so it is unlocked but not freed.
  GlobalUnlock(GetClipboardData(CF_TEXT));
  CloseClipboard();
  tap('Z', VK_CONTROL);
  EXPECT_EQ(text(e), "abcabc");
}

TEST_F(EDIT_TEST, TheLimitStopsTypingAndPastingWithANotice)
{
  HWND e = edit(ES_AUTOHSCROLL);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  type("abcde");
  EXPECT_EQ(text(e), "abc");
  int maxed = 0;
  for (int c : notices()) maxed += c == EN_MAXTEXT;
  // One notice for each refused letter, "d" and "e".
  EXPECT_EQ(maxed, 2);
  // Replacing the one selected letter leaves room for one under the limit of 3, so only "X" of
  // "XYZ" goes in.
  SendMessage(e, EM_SETSEL, 1, 2);
  SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XYZ"));
  EXPECT_EQ(text(e), "aXc") << "only what fits";
}

TEST_F(EDIT_TEST, UppercaseSetLaterStillApplies)
{
  HWND e = edit(ES_AUTOHSCROLL);
  type("ab");
  // The style is changed on the live window: letters typed from now on are raised, and those
  // already there stay as they were.
  SetWindowLong(e, GWL_STYLE, GetWindowLong(e, GWL_STYLE) | static_cast<LONG>(ES_UPPERCASE));
  type("cd");
  EXPECT_EQ(text(e), "abCD");
}

TEST_F(EDIT_TEST, SelectionIsClampedAndMinusOneDeselects)
{
  HWND e = edit(ES_AUTOHSCROLL, "hello");
  SendMessage(e, EM_SETSEL, 0, 0x7FFF);
  EXPECT_EQ(selection(e), std::make_pair(DWORD{0}, DWORD{5}));
  // With no pointers given, the answer is in the result: start in the low word, end in the high
  // word.
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELPARAM(0, 5));
  SendMessage(e, EM_SETSEL, 0x7FFF, 0x7FFF);
  EXPECT_EQ(selection(e), std::make_pair(DWORD{5}, DWORD{5}));
  SendMessage(e, EM_SETSEL, 1, 3);
  // A start of -1 drops the selection and leaves the caret at its end, here 3.
  SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(selection(e), std::make_pair(DWORD{3}, DWORD{3}));
}

TEST_F(EDIT_TEST, SetTextNotifiesOnlySingleLineFieldsAndReplaceSelAlways)
{
  HWND single = edit(ES_AUTOHSCROLL);
  SetWindowText(single, "x");
  EXPECT_EQ(changes(), 1);
  HWND multi = edit(ES_MULTILINE | ES_AUTOVSCROLL, "", 200, 80);
  SetWindowText(multi, "x");
  // The log was cleared when this field was made, so the single-line field's notice is not counted
  // here.
  EXPECT_EQ(changes(), 0);
  SendMessage(multi, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("y"));
  EXPECT_EQ(changes(), 1);
  // Setting the text leaves the caret at 0, so "y" goes in front of "x".
  EXPECT_EQ(text(multi), "yx");
}

TEST_F(EDIT_TEST, MultiLineKeepsCrLfAsGivenAndEnterMakesThem)
{
  HWND e = edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, "one\r\ntwo", 200, 80);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(text(e), "one\r\ntwo");
  SendMessage(e, EM_SETSEL, 3, 3);
  tap(VK_RETURN);
  EXPECT_EQ(text(e), "one\r\n\r\ntwo");
  tap(VK_RETURN, VK_CONTROL);  // Ctrl+Enter is character 0x0A
  EXPECT_EQ(text(e), "one\r\n\r\n\r\ntwo");
  tap(VK_BACK);
  EXPECT_EQ(text(e), "one\r\n\r\ntwo") << "a CR LF goes as one";
  tap(VK_DOWN);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
}

TEST_F(EDIT_TEST, DialogCodesByKindAndKey)
{
  HWND single = edit(ES_AUTOHSCROLL);
  HWND multi = edit(ES_MULTILINE, "", 200, 80);
  HWND wants = edit(ES_MULTILINE | ES_WANTRETURN, "", 200, 80);
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // The Enter message goes to all three fields although it names multi as its window; what decides
  // is the field's style and the key.
  MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  MSG tab{multi, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  MSG letter{multi, WM_KEYDOWN, 'A', 0, 0, {}};
  struct CASE {
    HWND e;
    const MSG* m;
    LRESULT code;
  } cases[] = {
      {single, nullptr, base},
      {single, &enter, base},
      {multi, nullptr, base | DLGC_WANTALLKEYS},
      {multi, &letter, base | DLGC_WANTALLKEYS},
      {multi, &enter, base},
      {multi, &tab, base},
      {wants, &enter, base | DLGC_WANTALLKEYS},
  };
  // A null message asks for the code in general. A multi-line field then claims all keys, but
  // gives up Tab, and Enter too unless it has ES_WANTRETURN.
  for (const CASE& c : cases)
    EXPECT_EQ(SendMessage(c.e, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(c.m)), c.code) << (c.m ? c.m->wParam : 0);
}

TEST_F(EDIT_TEST, ReadOnlyAndDisabledFieldsAskForStaticColours)
{
  HWND e = edit(ES_READONLY | ES_AUTOHSCROLL, "keep");
  type("x");
  EXPECT_EQ(text(e), "keep");
  InvalidateRect(e, nullptr, TRUE);
  pump();
  std::vector<UINT> asked;
  for (const LOGGED& l : message_log())
    if (l.hwnd == frame && (l.message == WM_CTLCOLOREDIT || l.message == WM_CTLCOLORSTATIC)) asked.push_back(l.message);
  ASSERT_FALSE(asked.empty());
  // The log may hold several requests, so the latest one is judged.
  EXPECT_EQ(asked.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));
  HWND off = edit(ES_AUTOHSCROLL, "");
  EnableWindow(off, FALSE);
  pump();
  // The field is empty, so its middle shows plain background: the button face colour while
  // disabled, the window colour once enabled.
  EXPECT_EQ(pixel(off, 100, 12), GetSysColor(COLOR_BTNFACE));
  EnableWindow(off, TRUE);
  pump();
  EXPECT_EQ(pixel(off, 100, 12), GetSysColor(COLOR_WINDOW));
}

TEST_F(EDIT_TEST, ClicksPlaceTheCaretAndShiftClicksSelect)
{
  HWND e = edit(ES_AUTOHSCROLL, "abcdefgh");
  HDC dc = GetDC(e);
  SIZE three{};
  GetTextExtentPoint32(dc, "abc", 3, &three);
  ReleaseDC(e, dc);
  // Measuring "abc" puts the click between "c" and "d" whatever the font's widths; the 1 is the
  // offset at which the text starts.
  POINT p{1 + three.cx, 5};
  ClientToScreen(e, &p);
  headless_button(MOUSE_BUTTON::left, true, p);
  headless_button(MOUSE_BUTTON::left, false, p);
  pump();
  EXPECT_EQ(selection(e), std::make_pair(DWORD{3}, DWORD{3}));
  headless_key(VK_SHIFT, true);
  // Far to the right of the text the click counts as its end, 8, while the earlier click at 3 is
  // the anchor.
  POINT q{190, 5};
  ClientToScreen(e, &q);
  headless_button(MOUSE_BUTTON::left, true, q);
  headless_button(MOUSE_BUTTON::left, false, q);
  headless_key(VK_SHIFT, false);
  pump();
  EXPECT_EQ(selection(e), std::make_pair(DWORD{3}, DWORD{8}));
}

TEST_F(EDIT_TEST, AFieldThatDoesNotScrollRefusesTextPastItsWidth)
{
  HWND fixed = edit(0, "", 30);
  type("wwwwwwwwwwwwwwww");
  // How many letters fit depends on the font, so the test asks only for some but not all 16.
  int kept = GetWindowTextLength(fixed);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 16);
  HWND scrolls = edit(ES_AUTOHSCROLL, "", 30);
  type("wwwwwwwwwwwwwwww");
  EXPECT_EQ(GetWindowTextLength(scrolls), 16);
}

TEST_F(EDIT_TEST, FocusNoticesAndTheSelectionShowsHighlighted)
{
  HWND e = edit(ES_AUTOHSCROLL, "wwww");
  HWND other = edit(ES_AUTOHSCROLL, "");
  // Both fields were made in the same place, and "other" would otherwise cover the pixels read
  // from e.
  MoveWindow(other, 10, 50, 200, 24, TRUE);
  SetFocus(e);
  // The field losing the focus reports first. Both notices show up because the fields share an id.
  EXPECT_EQ(notices(), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
  SendMessage(e, EM_SETSEL, 0, -1);
  pump();
  // Letters cover part of the highlight, so this counts matching pixels among 240 near the left
  // edge instead of trusting one.
  auto highlighted = [&] {
    int n = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) n += pixel(e, x, y) == GetSysColor(COLOR_HIGHLIGHT);
    return n;
  };
  EXPECT_GT(highlighted(), 20);
  SetFocus(other);
  pump();
  EXPECT_EQ(highlighted(), 0) << "hidden without the focus";
}
}  // namespace

namespace {
WNDPROC stock_edit = nullptr;

// A field that draws its own border through its parent and keeps the stock
// painting inside it: the update region is narrowed before the default.
LRESULT bordered(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m != WM_PAINT) return CallWindowProc(stock_edit, h, m, w, l);
  RECT inner;
  GetClientRect(h, &inner);
  InflateRect(&inner, -1, -1);
  // InvalidateRect only adds to the update region. Without clearing it first, the outer ring would
  // stay in it and the stock painting would cover the border.
  ValidateRect(h, nullptr);
  InvalidateRect(h, &inner, FALSE);
  return CallWindowProc(stock_edit, h, m, w, l);
}

TEST_F(EDIT_TEST, AControlThatNarrowsItsUpdateRegionKeepsItsBorder)
{
  HWND e = edit(ES_AUTOHSCROLL, "text");
  stock_edit = reinterpret_cast<WNDPROC>(GetWindowLongPtr(e, GWLP_WNDPROC));
  SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bordered));
  // The field is painted fully before the border is drawn, so no pending paint from setup can
  // disturb it.
  InvalidateRect(e, nullptr, TRUE);
  pump();
  HDC dc = GetDC(e);
  RECT all;
  GetClientRect(e, &all);
  HBRUSH black = CreateSolidBrush(0);
  FrameRect(dc, &all, black);
  DeleteObject(black);
  ReleaseDC(e, dc);
  ASSERT_EQ(pixel(e, 0, 0), 0u);
  // Only the inside repaints: the border stays as it was drawn.
  InvalidateRect(frame, nullptr, TRUE);
  // Answers the frame's background erase in its place, so the frame does not paint while the field
  // is repainted.
  message_override() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) { return h == frame && m == WM_ERASEBKGND; };
  pump();
  EXPECT_EQ(pixel(e, 0, 0), 0u);
  // The field is 200 by 24, so this is its last corner; the next point is inside, to the right of
  // the short text.
  EXPECT_EQ(pixel(e, 199, 23), 0u);
  EXPECT_EQ(pixel(e, 150, 12), GetSysColor(COLOR_WINDOW));
}
}  // namespace

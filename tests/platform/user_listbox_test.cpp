// The LISTBOX class through its messages, injected clicks and keys, and pixels.
#include "platform/gdi/gdi.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Every list the fixture creates carries this control id, and notices() filters on it, so both
// uses must keep the same value.
constexpr int list_id = 21;

// The tests share one parent frame and build their lists with list(), which also refreshes ih.
// click() turns an item index into a pixel with ih, so call list() first; until then ih holds the
// 16 it starts with.
class LISTBOX_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    frame = top("PLAIN", 100, 100, 400, 300);
    pump();
  }
  HWND list(DWORD style, int w = 120, int h = 80, std::initializer_list<const char*> texts = {})
  {
    // For a child window the menu argument carries the control id, which is why list_id is cast to
    // HMENU.
    HWND l = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, frame,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(list_id)), nullptr, nullptr);
    for (const char* t : texts) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The item height is asked of the control, since owner drawing can change it, as the 20-pixel
    // items further down show.
    ih = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    pump();
    // Creation and filling leave messages in the log; clearing it here means notices() reports
    // only what the test does afterwards.
    message_log().clear();
    return l;
  }
  // Rows are counted from the top of the client area, so the index is right only while the list is
  // not scrolled. With 16-pixel items, item 2 gives y = 2 * 16 + 8 = 40, the middle of its row.
  void click(HWND l, int item, WPARAM keys = 0, bool twice = false)
  {
    POINT p{20, item * ih + ih / 2};
    ClientToScreen(l, &p);
    // The modifiers go down before the first press and up after the last release, so the list sees
    // them held for the whole click.
    if (keys & MK_SHIFT) headless_key(VK_SHIFT, true);
    if (keys & MK_CONTROL) headless_key(VK_CONTROL, true);
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
    if (twice) {
      headless_button(MOUSE_BUTTON::left, true, p);
      headless_button(MOUSE_BUTTON::left, false, p);
    }
    if (keys & MK_CONTROL) headless_key(VK_CONTROL, false);
    if (keys & MK_SHIFT) headless_key(VK_SHIFT, false);
    pump();
  }
  // The list's notices to the frame, in order.
  std::vector<int> notices() const { return notices_from(frame, list_id); }
  static std::vector<int> selected(HWND l)
  {
    int buf[64];
    // The limit passed equals the buffer size, so at most 64 indices come back. An LB_ERR answer
    // is negative and becomes an empty vector.
    int n = static_cast<int>(SendMessage(l, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(buf)));
    return std::vector<int>(buf, buf + std::max(n, 0));
  }
  HWND frame = nullptr;
  int ih = 16;
};

TEST_F(LISTBOX_TEST, ItemsAddInsertSortFindAndKeepPointerSizedData)
{
  HWND l = list(LBS_SORT, 120, 80, {"pear", "Apple", "fig", "apple"});
  char buf[32];
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    SendMessage(l, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    order.push_back(buf);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
  // The list is now Apple, zz, apple, fig, pear. Index 9 lies beyond its five items, so the next
  // insertion is refused.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1) << "inserting ignores the sort";
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  // A start of -1 begins at item 0. A start of 0 begins at item 1, passes zz and stops at item 2,
  // in either letter case.
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("AP")), 0);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("ap")), 2) << "searches after the start";
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("ap")), 0) << "and wraps";
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG")), 3);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")), LB_ERR);
  // The value needs more than 32 bits, so storing it in an int anywhere on the way would change
  // it.
  const LPARAM big = static_cast<LPARAM>(0x123456789ABCLL);
  SendMessage(l, LB_SETITEMDATA, 2, big);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), big);
  SendMessage(l, LB_SETCURSEL, 3, 0);
  // Removing zz leaves four items, which is the return value, and the selected fig slides from
  // index 3 to 2.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 4);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2) << "the selection follows its item";
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 3, 0), 4);
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 4, 0), LB_ERR);
}

TEST_F(LISTBOX_TEST, ClickSelectsOnTheButtonDownAndADoubleClickOnlyNotifies)
{
  HWND l = list(LBS_NOTIFY, 120, 80, {"a", "b", "c"});
  POINT p{20, ih + ih / 2};
  ClientToScreen(l, &p);
  headless_button(MOUSE_BUTTON::left, true, p);
  // The queue is pumped while the button is still down, so the selection seen next cannot come
  // from the release.
  pump();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  headless_button(MOUSE_BUTTON::left, false, p);
  pump();
  // The press first brings the focus to the list and then selects, hence this order.
  EXPECT_EQ(notices(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  message_log().clear();
  // The first press moves the selection from item 1 to 2 and gives LBN_SELCHANGE; the second finds
  // it there already and gives only LBN_DBLCLK.
  click(l, 2, 0, true);
  EXPECT_EQ(notices(), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  message_log().clear();
  click(l, 2);
  EXPECT_TRUE(notices().empty()) << "the selected item clicked again changes nothing";
}

TEST_F(LISTBOX_TEST, ExtendedSelectionWithShiftAndCtrl)
{
  // With 16-pixel items the six rows take 96 of the 120 pixels, so click() reaches item 5 without
  // scrolling.
  HWND l = list(LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 120, 120, {"a", "b", "c", "d", "e", "f"});
  click(l, 1);
  // The plain click on item 1 set the anchor, and the shifted click selects everything from there
  // to item 4.
  click(l, 4, MK_SHIFT);
  EXPECT_EQ(selected(l), (std::vector<int>{1, 2, 3, 4}));
  // Ctrl toggles item 2 alone and leaves the rest of the range selected, but the caret still moves
  // to it.
  click(l, 2, MK_CONTROL);
  EXPECT_EQ(selected(l), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2) << "a multiple-selection list answers its caret";
  click(l, 5);
  EXPECT_EQ(selected(l), (std::vector<int>{5}));
  headless_key(VK_SHIFT, true);
  // The plain click moved the anchor to item 5. Two shifted steps up take the caret to 3, so the
  // range is 3 to 5.
  tap(VK_UP);
  tap(VK_UP);
  headless_key(VK_SHIFT, false);
  EXPECT_EQ(selected(l), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(LISTBOX_TEST, MultipleSelectionKeysMoveTheCaretAndSpaceToggles)
{
  HWND l = list(LBS_MULTIPLESEL | LBS_NOTIFY, 120, 80, {"a", "b", "c"});
  click(l, 0);
  click(l, 2);
  EXPECT_EQ(selected(l), (std::vector<int>{0, 2}));
  tap(VK_UP);
  EXPECT_EQ(selected(l), (std::vector<int>{0, 2})) << "arrows move only the caret";
  EXPECT_EQ(SendMessage(l, LB_GETCARETINDEX, 0, 0), 1);
  tap(VK_SPACE);
  EXPECT_EQ(selected(l), (std::vector<int>{0, 1, 2}));
  // An index of -1 applies the change to all items at once.
  SendMessage(l, LB_SETSEL, FALSE, -1);
  EXPECT_TRUE(selected(l).empty());
}

TEST_F(LISTBOX_TEST, KeysAndLettersMoveASingleSelectionAndScrollItIntoView)
{
  // The list starts with no height because ih is known only once it exists. It is then sized to
  // exactly four rows, on which the page and scroll numbers below depend.
  HWND l = list(LBS_NOTIFY | WS_VSCROLL, 120, 0, {});
  SetWindowPos(l, nullptr, 0, 0, 120, 4 * ih, SWP_NOMOVE | SWP_NOZORDER);
  for (const char* t : {"alpha", "beta", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"})
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SetFocus(l);
  pump();
  // Taking the focus gives a notice of its own, which must not count among the five expected at
  // the end.
  message_log().clear();
  tap(VK_DOWN);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0) << "no selection yet: the first item";
  // Page down from item 0 goes to the last of the four visible rows, item 3.
  tap(VK_NEXT);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
  tap(VK_END);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 9);
  // Ten items in four rows put the last one at the bottom when the top index is 10 - 4 = 6.
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 6);
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 6);
  // The search starts after item 9 and wraps to beta at 1; the second B goes on to bravo at 2.
  headless_key('B', true);
  headless_key('B', false);
  pump();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  headless_key('B', true);
  headless_key('B', false);
  pump();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2) << "the next item with that initial";
  // Down, page down, end and the two letters each changed the selection once.
  EXPECT_EQ(notices(), (std::vector<int>(5, LBN_SELCHANGE)));
  SendMessage(l, LB_SETTOPINDEX, 5, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 5) << "at once";
  SendMessage(l, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 4);
  EXPECT_EQ(SendMessage(l, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(LISTBOX_TEST, HeightIsCutToWholeItemsUnlessAsked)
{
  HWND cut = list(0, 120, 0, {});
  SetWindowPos(cut, nullptr, 0, 0, 120, 3 * ih + 5, SWP_NOMOVE | SWP_NOZORDER);
  RECT c;
  GetClientRect(cut, &c);
  EXPECT_EQ(c.bottom, 3 * ih);
  HWND whole = list(LBS_NOINTEGRALHEIGHT, 120, 3 * ih + 5);
  GetClientRect(whole, &c);
  EXPECT_EQ(c.bottom, 3 * ih + 5);
}

TEST_F(LISTBOX_TEST, PaintsTheSelectionHighlightedAndAsksTheParentForColours)
{
  HWND l = list(LBS_NOINTEGRALHEIGHT, 120, 80, {"one", "two"});
  SendMessage(l, LB_SETCURSEL, 1, 0);
  pump();
  // At x = 110 the sample lies right of the short text, so it reads the row's background and not a
  // glyph.
  EXPECT_EQ(pixel(l, 110, ih + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pixel(l, 110, 1), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(l, 110, 3 * ih), GetSysColor(COLOR_WINDOW));
  bool asked = false;
  for (const LOGGED& m : logged(WM_CTLCOLORLISTBOX))
    if (m.hwnd == frame && reinterpret_cast<HWND>(m.lParam) == l) asked = true;
  EXPECT_TRUE(asked);
}

// The fields are copied out because the structure behind lParam need only last as long as its
// message.
struct DRAWN {
  UINT id;
  UINT action;
  UINT state;
  RECT rc;
  ULONG_PTR data;
};

TEST_F(LISTBOX_TEST, OwnerDrawnListsDrawOnlyVisibleItemsThroughTheParent)
{
  std::vector<DRAWN> drawn;
  // The override must be in place before list() runs, since the control asks for its item height
  // while it is being created.
  message_override() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
      *r = TRUE;
      return true;
    }
    if (m != WM_DRAWITEM) return false;
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    drawn.push_back(DRAWN{di->itemID, di->itemAction, di->itemState, di->rcItem, di->itemData});
    *r = TRUE;
    return true;
  };
  HWND l = list(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 120, 50);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 20);
  SetFocus(l);
  drawn.clear();
  pump();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].id, static_cast<UINT>(-1)) << "an empty focused list draws its focus";
  EXPECT_EQ(drawn[0].action, ODA_FOCUS);
  // Without LBS_HASSTRINGS the lParam itself is stored as item data, so item 1 holds 101.
  for (LPARAM v = 100; v < 110; ++v) SendMessage(l, LB_ADDSTRING, 0, v);
  SendMessage(l, LB_SETCURSEL, 1, 0);
  drawn.clear();
  pump();
  std::vector<UINT> ids;
  for (const DRAWN& d : drawn) ids.push_back(d.id);
  // At 20 pixels a row, the 50-pixel client shows items 0 and 1 whole and the top half of item 2,
  // which is drawn too.
  EXPECT_EQ(ids, (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(drawn[1].data, 101u);
  EXPECT_EQ(drawn[1].state, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(drawn[2].rc.top, 40);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), 105), 5) << "without strings, data is compared";
}

TEST_F(LISTBOX_TEST, MulticolumnItemsFlowDownThenAcross)
{
  HWND l = list(LBS_MULTICOLUMN, 200, 0);
  SetWindowPos(l, nullptr, 0, 0, 200, 3 * ih, SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(l, LB_SETCOLUMNWIDTH, 50, 0);
  for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"})
    SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  RECT r;
  // Each column holds three items, so item 4 is in column 1, row 1: 50 pixels across and one row
  // down.
  SendMessage(l, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, ih);
  // Item 15 is in column 5 and four 50-pixel columns fit in 200, so columns 2 to 5 show and the
  // top index is 2 * 3 = 6.
  SendMessage(l, LB_SETCURSEL, 15, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 6) << "whole columns scroll";
  SendMessage(l, LB_SETCURSEL, 0, 0);
  SetFocus(l);
  tap(VK_RIGHT);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(LISTBOX_TEST, TabStopsAreInDialogUnits)
{
  HWND l = list(LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 300, 40, {});
  int stop = 40;
  EXPECT_TRUE(SendMessage(l, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
  SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\tX"));
  pump();
  HDC dc = GetDC(l);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(l, dc);
  // A horizontal dialog unit is a quarter of the average character width, and text starts 2 pixels
  // in. With an average width of 8 the stop is at 2 + 40 * 8 / 4 = 82.
  int x = 2 + 40 * tm.tmAveCharWidth / 4;
  bool ink_before = false, ink_after = false;
  for (int y = 0; y < ih; ++y) {
    for (int i = 3; i < x - 1; ++i)
      if (pixel(l, i, y) != GetSysColor(COLOR_WINDOW)) ink_before = true;
    for (int i = x; i < x + tm.tmAveCharWidth + 2; ++i)
      if (pixel(l, i, y) != GetSysColor(COLOR_WINDOW)) ink_after = true;
  }
  EXPECT_FALSE(ink_before);
  EXPECT_TRUE(ink_after);
}
}  // namespace

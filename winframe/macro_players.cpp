// The players of the control classes: lists, combo boxes, the button family
// and the edit boxes turn their commands into pointer moves, clicks and keys,
// or apply them directly in direct mode.
#include <algorithm>
#include <cstring>
#include <string>

#include "winframe/button.h"
#include "winframe/combobox.h"
#include "winframe/editbox.h"
#include "winframe/graphicbtn.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/selector.h"
#include "winframe/tabform.h"

namespace {
// The button press: a move to the centre unless the pointer is there, the
// button's down, then its up.
void play_button(MACROCMD& c, HWND window)
{
  // With no window to press, the command ends at once and sets no event. CHECKGROUP and BTNARRAY
  // rely on this when a sub-id leads to no member.
  if (!window) {
    c.done = 1;
    return;
  }
  POINT centre = window_centre(window);
  bool right = c.args[0] == 2;
  // State 1 is stored before the pointer is tested. A pointer already at the centre therefore
  // falls through and the press goes out in this same call; otherwise this call yields the move
  // and the next one the press.
  if (c.state == 0) {
    c.state = 1;
    if (!pointer_at(centre)) {
      macro_event(c, WM_MOUSEMOVE, centre, 500, window);
      return;
    }
  }
  if (c.state == 1) {
    macro_event(c, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, centre, 100, window);
    c.state = 2;
    return;
  }
  // done is set in the call that fills in the last event, so a press takes two calls, or three
  // with the move.
  macro_event(c, right ? WM_RBUTTONUP : WM_LBUTTONUP, centre, 200, window);
  c.done = 1;
}

POINT client_to_screen(HWND window, POINT p)
{
  // p is a copy, so the caller's client point is unchanged; macro_event takes screen points.
  ClientToScreen(window, &p);
  return p;
}
}  // namespace

void BUTTON::macro_play(MACROCMD& c)
{
  if (c.cmd == MACRO_BUTTON)
    play_button(c, hwnd);
  else
    BASECTRL::macro_play(c);
}

void CHECKGROUP::macro_play(MACROCMD& c)
{
  if (c.cmd != MACRO_BUTTON) {
    BASECTRL::macro_play(c);
    return;
  }
  // The member whose id ends in the line's sub-id (the group's macro code).
  HWND member = nullptr;
  for (int i = 0; i < count && !member; ++i) {
    HWND w = button_window(i);
    // Only the low byte of the control id is compared: id 0x1203 answers to sub-id 3. The first
    // match wins, and without a match the sub-id is used as the member's index.
    if (w && static_cast<DWORD>(GetDlgCtrlID(w) & 0xFF) == c.sub_id) member = w;
  }
  if (!member) member = button_window(static_cast<int>(c.sub_id));
  if (c.state == 0 && member) hwnd = member;
  play_button(c, member);
}

void BTNARRAY::macro_play(MACROCMD& c)
{
  if (c.cmd != MACRO_BUTTON) {
    GRAPHICBTN::macro_play(c);
    return;
  }
  // Here the sub-id is the member's index itself, with no search by control id as in CHECKGROUP.
  HWND member = button_window(static_cast<int>(c.sub_id));
  if (c.state == 0 && member) hwnd = member;
  play_button(c, member);
}

void SELECTOR::macro_play(MACROCMD& c)
{
  if (c.cmd == MACRO_SELCHANGE) {
    macro_select(c);
  } else if (c.cmd == MACRO_SELDCLICK) {
    // Sent straight to the window instead of played as events, so the pointer stays where it is
    // and the command is over when the call returns.
    SendMessage(hwnd, WM_LBUTTONDBLCLK, 0, 0);
    c.done = 1;
  } else {
    BASECTRL::macro_play(c);
  }
}

// One event a call, by state: 0 finds the item and chooses the way, 1 presses the scroll arrow, 2
// holds it until the item shows, 3 moves to the item, 5 presses and the last state releases. An
// item already in view goes from 0 to 3.
void SELECTOR::macro_select(MACROCMD& c)
{
  int index = c.args[0];
  POINT centre{};
  switch (c.state) {
    case 0: {
      // A text in the line takes precedence over the number. The index found goes back into
      // args[0] because later calls start from there.
      if (c.strings[0][0]) c.args[0] = index = find_text(c.strings[0]);
      int current = static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
      // Selecting the current item again plays nothing and tells the parent nothing.
      if (current == index) {
        c.done = 1;
        return;
      }
      // The result is 0 for an item in view, negative for one above, positive for one below, and
      // -2 for one that does not exist.
      int where = item_position(index, &centre);
      if (where == -2) macro_error("SELECTOR::select(). Item %d does not exist!", index);
      if (c.direct) {
        set_selection(index);
        // The message packs the new index in the low word and the old one in the high word: from
        // item 2 to item 5 gives 0x00020005.
        if (flags & CF_L)
          SendMessage(
              GetParent(hwnd), MSG_LIST_SELCHANGE, static_cast<WPARAM>(get_id()),
              static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(index)) | (static_cast<DWORD>(current) << 16)));
        c.done = 1;
        return;
      }
      if (where != 0) {
        // A multi-column list scrolls sideways, so the vertical bar's arrows used below cannot
        // reach its items.
        if (GetWindowLong(hwnd, GWL_STYLE) & LBS_MULTICOLUMN)
          macro_error("Scrolling required in multi-column listbox.");
        RECT client;
        GetClientRect(hwnd, &client);
        // The scroll bar lies outside the client area, so x goes past client.right. With a client
        // 200 wide and 150 high and a bar and arrow of 16, the lower arrow is pressed at (208,
        // 142).
        int x = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
        int y = where < 0 ? client.top + GetSystemMetrics(SM_CYVSCROLL) / 2
                          : client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2;
        c.args[7] = where;  // which arrow is held
        c.args[8] = 0;      // pauses spent holding it
        macro_event(c, WM_MOUSEMOVE, client_to_screen(hwnd, POINT{x, y}), c.time * 90 / 100, hwnd);
        c.state = 1;
        return;
      }
      c.state = 3;
      // Runs state 3 in this same call, so that the call still yields an event.
      macro_select(c);
      return;
    }
    case 1: {
      POINT at;
      GetCursorPos(&at);
      macro_event(c, WM_LBUTTONDOWN, at, 10, hwnd);
      c.state = 2;
      return;
    }
    case 2:
      // Each call here adds a 200 ms pause with the button down, during which the arrow goes on
      // scrolling. A list of 10 items gives up at the thirteenth pause.
      if (item_position(index, nullptr) != 0) {
        // The held arrow scrolls; a list that cannot bring the item into view
        // ends the command rather than holding it for ever.
        if (++c.args[8] > count() + 2) macro_error("SELECTOR::select(). Item %d cannot be scrolled into view.", index);
        macro_pause(c, 200);
        return;
      }
      {
        POINT at;
        GetCursorPos(&at);
        macro_event(c, WM_LBUTTONUP, at, 0, hwnd);
      }
      c.state = 3;
      return;
    case 3:
      if (item_position(index, &centre) == 0) {
        // c.event still holds the event set before this one. After a move only a quarter of the
        // time is spent, 100 of 400 ms; after the arrow's release, all of it.
        bool was_move = c.event.message == WM_MOUSEMOVE;
        macro_event(c, WM_MOUSEMOVE, client_to_screen(hwnd, centre), was_move ? c.time / 4 : c.time, hwnd);
        c.state = 5;
      }
      // Out of view: the previous event stays and the step is tried again.
      return;
    case 5:
      // The centre is a local, so it is worked out again at each step; only the index lasts
      // between calls.
      item_position(index, &centre);
      macro_event(c, WM_LBUTTONDOWN, client_to_screen(hwnd, centre), 10, hwnd);
      c.state = 6;
      return;
    default:
      item_position(index, &centre);
      macro_event(c, WM_LBUTTONUP, client_to_screen(hwnd, centre), 0, hwnd);
      c.done = 1;
      return;
  }
}

void COMBOBOX::macro_play(MACROCMD& c)
{
  if (c.cmd != MACRO_CBCHANGE) {
    BASECTRL::macro_play(c);
    return;
  }
  if (c.state == 0) {
    if (c.strings[0][0]) {
      // The index found is kept in args[1] for the later calls, which do not search again.
      c.args[1] = find_text(c.strings[0]);
      if (c.args[1] == -1) macro_error("COMBOBOX::macro_select(). Item '%s' does not exist!", c.strings[0]);
    }
    int current = selected();
    if (current == c.args[1]) {
      c.done = 1;
      return;
    }
    if (c.direct) {
      select_index(c.args[1]);
      if (flags & CF_L)
        SendMessage(GetParent(hwnd), MSG_COMBO_CHANGE, static_cast<WPARAM>(get_id()),
                    static_cast<LPARAM>((static_cast<DWORD>(current) << 16) | static_cast<WORD>(c.args[1])));
      c.done = 1;
      return;
    }
    // args[2] counts the steps on the drop-down button: move, press, release. The release leads on
    // to state 2.
    c.args[2] = 0;
    c.state = 1;
  }
  if (c.state == 1) {
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    // The middle of the arrow at the right end: with left 100, client width 120 and a scroll bar
    // width of 16, x is 100 + 120 - 10 = 210.
    POINT button{wr.left + cr.right - (GetSystemMetrics(SM_CXVSCROLL) + 4) / 2, wr.top + cr.bottom / 2};
    switch (c.args[2]++) {
      case 0:
        macro_event(c, WM_MOUSEMOVE, button, c.time * 80 / 100, hwnd);
        return;
      case 1:
        macro_event(c, WM_LBUTTONDOWN, button, 10, hwnd);
        return;
      default:
        macro_event(c, WM_LBUTTONUP, button, 10, hwnd);
        c.state = 2;
        return;
    }
  }
  // args[0] is how long the open list is shown, a third of it before the choice and two thirds
  // after: 900 gives 300 and 600 ms, and 0 gives 500 and 1000.
  DWORD shown = c.args[0] ? static_cast<DWORD>(c.args[0]) : 0;
  macro_delay(shown ? shown / 3 : 500);
  // has_none shifts the item number to its row in the list. CB_SETCURSEL sends no notification of
  // its own, hence the WM_COMMAND after it.
  SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(c.args[1] + has_none), 0);
  // As the user's choice: the combo's own procedure takes it.
  SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(0xFFFF, CBN_SELCHANGE), 0);
  macro_delay(shown ? 2 * shown / 3 : 1000);
  SendMessage(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
  macro_pause(c, 10);
  c.done = 1;
}

void EDITBOX::macro_play(MACROCMD& c)
{
  if (c.cmd == MACRO_INSERTLINE) {
    play_insertline(c);
  } else if (c.cmd == MACRO_SETFOCUS) {
    if (c.state == 0) {
      c.state = 1;
      RECT r;
      GetWindowRect(hwnd, &r);
      POINT at;
      GetCursorPos(&at);
      if (!PtInRect(&r, at)) {
        macro_event(c, WM_MOUSEMOVE, window_centre(hwnd), c.time, hwnd);
        return;
      }
    }
    // The focus is set without a click, so no click moves the caret before the selection is made.
    SetFocus(hwnd);
    // A selects everything, S puts the caret at the start and E at the end; an empty text leaves
    // the selection as it is. 0x7FFF is past the end of shorter texts, and the control limits it
    // to the end.
    switch (c.strings[0][0]) {
      case 'A':
        SendMessage(hwnd, EM_SETSEL, 0, -1);
        break;
      case 'S':
        SendMessage(hwnd, EM_SETSEL, 0, 0);
        break;
      case 'E':
        SendMessage(hwnd, EM_SETSEL, 0x7FFF, 0x7FFF);
        break;
      default:
        break;
    }
    SendMessage(hwnd, EM_SCROLLCARET, 0, 0);
    macro_pause(c, 10);
    c.done = 1;
  } else {
    BASECTRL::macro_play(c);
  }
}

// INSERTLINE: typed one character an event (slot 0 set), or whole lines.
// Slot 2 is the position in the text, slot 3 the typed characters' delay.
void EDITBOX::play_insertline(MACROCMD& c)
{
  const char* text = c.strings[0];
  int length = static_cast<int>(std::strlen(text));
  // A reference into the command record, so the position lasts from call to call.
  int& pos = c.args[2];
  if (c.args[0]) {
    if (c.state == 0) {
      c.state = 1;
      // Must come before the division by length below.
      if (length == 0) {
        c.done = 1;
        return;
      }
      // Without a delay of its own, the line's time is shared out: 1000 ms over 20 characters
      // gives 50 each. An escape counts as two characters here. With a delay given, the line's
      // time becomes a pause before typing.
      c.args[3] = c.args[1] ? c.args[1] : static_cast<int>(c.time / static_cast<DWORD>(length));
      macro_pause(c, c.args[1] ? c.time : 0);
      return;
    }
    DWORD delay = static_cast<DWORD>(c.args[3]);
    char ch = text[pos];
    // A backslash at the very end has no partner and is typed as itself.
    if (ch == '\\' && text[pos + 1]) {
      char next = text[pos + 1];
      pos += 2;
      if (next == 'r' || next == 't') {
        c.event.message = WM_KEYDOWN;
        c.event.param_l = next == 'r' ? 0x0D : 0x09;  // no scan code
        c.event.param_h = 1;
        c.event.time = delay;
        c.event.hwnd = hwnd;
      } else {
        if (next == 'n') SendMessage(hwnd, WM_CHAR, '\r', 1);
        if (next == '\\') SendMessage(hwnd, WM_CHAR, '\\', 1);
        macro_pause(c, delay);
      }
    } else {
      ++pos;
      // The cast keeps characters above 0x7F from being sign-extended into a negative code.
      SendMessage(hwnd, WM_CHAR, static_cast<unsigned char>(ch), 1);
      macro_pause(c, delay);
    }
    if (pos >= length) c.done = 1;
    return;
  }
  std::string rest = text + std::min(pos, length);
  std::size_t cr = rest.find("\\r");
  std::size_t nl = cr == std::string::npos ? rest.find("\\n") : std::string::npos;
  if (cr != std::string::npos) {
    std::string before = rest.substr(0, cr);
    SendMessage(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(before.c_str()));
    c.event.message = WM_KEYDOWN;
    c.event.param_l = 0x0D;
    c.event.param_h = 1;
    c.event.time = c.time;
    c.event.hwnd = hwnd;
    c.done = 1;
  } else if (nl != std::string::npos) {
    std::string before = rest.substr(0, nl);
    SendMessage(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(before.c_str()));
    SendMessage(hwnd, WM_CHAR, '\r', 1);
    macro_pause(c, c.time);
    // Steps over the line and the two characters of the escape: for "ab\ncd" the position becomes
    // 4, and the next call inserts "cd".
    pos += static_cast<int>(nl) + 2;
    if (pos >= length) c.done = 1;
  } else {
    SendMessage(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(rest.c_str()));
    macro_pause(c, c.time);
    c.done = 1;
  }
}

void TABCONTROL::macro_play(MACROCMD& c)
{
  if (c.cmd != MACRO_TABCHANGE) {
    BASECTRL::macro_play(c);
    return;
  }
  int tab = c.args[0];
  // The tab edges are known once the strip has painted.
  if (edges.size() < static_cast<std::size_t>(count) + 1) UpdateWindow(hwnd);
  if (tab < 0 || tab >= count || edges.size() < static_cast<std::size_t>(count) + 1)
    macro_error("TABCONTROL: tab %d does not exist!", tab);
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT middle{r.left + (edges[static_cast<std::size_t>(tab)] + edges[static_cast<std::size_t>(tab) + 1]) / 2,
               r.top + tab_height / 2};
  // Move, press, hold for 200 ms, release, pause. A pointer already on the tab saves the move, and
  // the first call presses at once.
  switch (c.state) {
    case 0:
      if (!pointer_at(middle)) {
        macro_event(c, WM_MOUSEMOVE, middle, 500, hwnd);
        c.state = 1;
      } else {
        macro_event(c, WM_LBUTTONDOWN, middle, 100, hwnd);
        c.state = 2;
      }
      return;
    case 1:
      macro_event(c, WM_LBUTTONDOWN, middle, 100, hwnd);
      c.state = 2;
      return;
    case 2:
      macro_pause(c, 200);
      c.state = 3;
      return;
    case 3:
      macro_event(c, WM_LBUTTONUP, middle, 200, hwnd);
      c.state = 4;
      return;
    default:
      macro_pause(c, 200);
      c.done = 1;
      return;
  }
}

// The base player: what every window does with a macro command, one input
// event per call, and the helpers the class players share.
#include "winframe/basewin.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/hooks.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/menubinder.h"
#include "winframe/pump.h"

void macro_event(MACROCMD& c, UINT message, POINT screen, DWORD delay, HWND window)
{
  c.event.message = message;
  c.event.param_l = static_cast<UINT>(screen.x);
  c.event.param_h = static_cast<UINT>(screen.y);
  c.event.time = delay;
  // A null window leaves the handle set by an earlier event in place; the key variant does the
  // same.
  if (window) c.event.hwnd = window;
}

void macro_key_event(MACROCMD& c, UINT message, UINT vk, DWORD delay, HWND window)
{
  c.event.message = message;
  // The virtual key sits in the low byte and its scan code in the next: Enter, key 0x0D with scan
  // code 0x1C, becomes 0x1C0D.
  c.event.param_l = (vk & 0xFF) | ((MapVirtualKey(vk, MAPVK_VK_TO_VSC) & 0xFF) << 8);
  c.event.param_h = 1;
  c.event.time = delay;
  if (window) c.event.hwnd = window;
}

void macro_pause(MACROCMD& c, DWORD ms)
{
  // Only message and time change; the coordinates, key and window of the previous event stay in
  // the record.
  c.event.message = EV_TICK;
  c.event.time = ms;
}

POINT window_centre(HWND window)
{
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool pointer_at(POINT p)
{
  POINT now;
  GetCursorPos(&now);
  return now.x == p.x && now.y == p.y;
}

MACRO_COMMAND_HOOK macro_command_hook = nullptr;

namespace {
// The centre of the system-menu box: the frame's inside corner plus half a
// caption button.
POINT system_box_centre(HWND window)
{
  RECT r{};
  GetWindowRect(window, &r);
  LONG style = GetWindowLong(window, GWL_STYLE);
  LONG ex = GetWindowLong(window, GWL_EXSTYLE);
  int fx = 0, fy = 0;
  // The order matters: a caption style contains both the dialog-frame and border bits, so the
  // thick frame must be tested first and the plain border last.
  if (style & WS_THICKFRAME) {
    fx = GetSystemMetrics(SM_CXFRAME);
    fy = GetSystemMetrics(SM_CYFRAME);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    fx = GetSystemMetrics(SM_CXDLGFRAME);
    fy = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    fx = GetSystemMetrics(SM_CXBORDER);
    fy = GetSystemMetrics(SM_CYBORDER);
  }
  // With the left edge at 100, a frame of 4 and a caption button of 18, x is 100 + 4 + 9 = 113.
  return POINT{r.left + fx + GetSystemMetrics(SM_CXSIZE) / 2, r.top + fy + GetSystemMetrics(SM_CYSIZE) / 2};
}

void play_pan(MACROCMD& c)
{
  // Arguments 1 and 2 are the recorded pan point and do not place the pointer; the pointer is
  // placed from the edge chosen by argument 0.
  replayed_point = IPOINT{c.args[1], c.args[2]};
  replayed_pointer = 1;
  TRACKER_RING& ring = tracker_ring();
  HWND window = ring.device_window(ring.active());
  POINT p;
  GetCursorPos(&p);
  if (window) {
    RECT r{};
    GetWindowRect(window, &r);
    // A border moves the target one pixel inwards. The right edge is exclusive, so with right at
    // 640 and a border x becomes 638. Only one coordinate changes and the other stays at the
    // cursor's.
    int in = (GetWindowLong(window, GWL_STYLE) & WS_BORDER) ? 1 : 0;
    switch (c.args[0]) {
      case 1:
        p.x = r.left + in;
        break;
      case 2:
        p.x = r.right - 1 - in;
        break;
      case 3:
        p.y = r.top + in;
        break;
      case 4:
        p.y = r.bottom - 1 - in;
        break;
      default:
        break;
    }
  }
  macro_event(c, WM_MOUSEMOVE, p, c.time, window);
  c.done = 1;
}
}  // namespace

void BASEWIN::macro_play(MACROCMD& c)
{
  // Each call fills in at most one event. The state field carries a command from call to call, and
  // done marks its last event.
  switch (c.cmd) {
    case MACRO_PAN:
      play_pan(c);
      return;
    case MACRO_MENUCLOSE:
      if (c.state == 0) {
        POINT box = system_box_centre(hwnd);
        // The command is rewritten as a double click, so later calls take the mouse case directly.
        // Setting argument 3 marks the point as already in screen coordinates.
        c.cmd = MACRO_MOUSE;
        c.args[0] = WM_LBUTTONDBLCLK;
        c.args[1] = box.x;
        c.args[2] = box.y;
        c.args[3] = 1;
        macro_play(c);
      }
      return;
    case MACRO_KEYCMD:
      last_key = static_cast<WORD>(c.args[0]);
      macro_pause(c, c.time);
      c.done = 1;
      return;
    case MACRO_MENUCMD:
      if (appln_data.frame) appln_data.frame->show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
      macro_menuselect(c);
      return;
    case MACRO_MOUSE: {
      if (c.state == 0) {
        // The converted point is stored back with its mark, so it is converted once and the click
        // lands where the move went even if the window shifts in between.
        if (!c.args[3]) {
          POINT p{c.args[1], c.args[2]};
          ClientToScreen(hwnd, &p);
          c.args[1] = p.x;
          c.args[2] = p.y;
          c.args[3] = 1;
        }
        macro_event(c, WM_MOUSEMOVE, POINT{c.args[1], c.args[2]}, c.time, hwnd);
        // A recorded move is complete after this event; a button message needs the second call,
        // once the pointer has arrived.
        if (c.args[0] == WM_MOUSEMOVE) c.done = 1;
        c.state = 1;
      } else {
        macro_event(c, static_cast<UINT>(c.args[0]), POINT{c.args[1], c.args[2]}, 1, hwnd);
        c.done = 1;
      }
      return;
    }
    case MACRO_KEY:
      if (c.state == 0) {
        UINT message = static_cast<UINT>(c.args[0]);
        // Message 0 stands for a whole keystroke: down now and up on the next call. Any other
        // message is played alone and finishes the command at once.
        if (message == 0) message = (c.shift & ALT_DOWN) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        macro_key_event(c, message, static_cast<UINT>(c.args[1]), c.time, hwnd);
        if (c.args[0] != 0) c.done = 1;
        c.state = 1;
      } else {
        macro_key_event(c, WM_KEYUP, static_cast<UINT>(c.args[1]), 0, hwnd);
        c.done = 1;
      }
      return;
    case MACRO_TICK:
      macro_pause(c, c.time);
      c.done = 1;
      return;
    case MACRO_SETFOCUS:
      set_focus();
      macro_pause(c, 10);
      c.done = 1;
      return;
    default:
      // An unknown command finishes without an event, so it cannot hold up the player.
      c.done = 1;
      return;
  }
}

namespace {
MENUBINDER* menu_binder_of_macros = nullptr;

// Hands the command to the menu binder, which makes it the editor's next
// command; without one the frame gets it as a menu pick.
void run_menu_command(int command)
{
  // The hook comes before the binder and the binder before the frame; with none of them the
  // command is dropped. The frame's message is posted, so it is handled after this returns.
  if (macro_command_hook)
    macro_command_hook(command);
  else if (menu_binder_of_macros)
    menu_binder_of_macros->command(command);
  else if (appln_data.frame_window)
    PostMessage(appln_data.frame_window, WM_COMMAND, static_cast<WPARAM>(command & 0xFFFF), 0);
}
}  // namespace

void macro_set_menu_binder(MENUBINDER* binder) { menu_binder_of_macros = binder; }

// The menu walk: Alt and the bar menu's mnemonic, then per level the item's
// mnemonic or as many cursor moves as its position, Enter into sub-menus, a
// dwell on the final item, the menus closed, and the command through the
// binder. Slots: 6 path length, 7 current pair, 8 moves left, 9 sub-step; the
// path's pairs {mnemonic, position} are in the string area.
void BASEWIN::macro_menuselect(MACROCMD& c)
{
  BYTE* path = reinterpret_cast<BYTE*>(&c.strings[0][0]);
  // Argument 5 holds the bits above the low twelve: 0x234 with 5 gives 0x5234.
  int command = c.args[0] | (c.args[5] << 12);
  HWND frame = appln_data.frame_window;
  // These are references into the command's arguments because the walk returns after every event
  // and has to resume from them.
  int& length = c.args[6];
  int& pair = c.args[7];
  int& moves = c.args[8];
  int& sub = c.args[9];
  auto pairs = [&] { return length / 2; };
  auto mnemonic = [&](int p) { return static_cast<UINT>(path[2 * p]); };
  auto advance = [&] {
    sub = 0;
    // With three pairs, leaving pair 0 goes to pair 1 by mnemonic, then to pair 2 by cursor moves,
    // then to state 5. A path of one pair goes straight from state 1 to state 5, with no dwell.
    if (++pair >= pairs()) {
      c.state = 5;
      return;
    }
    bool last = pair == pairs() - 1;
    // The last item is reached by cursor even when mnemonics are in use, because its mnemonic
    // would pick it at once and leave no time to show it. Position 0 needs no move and skips to
    // state 4.
    if (c.args[2] || last) {
      moves = path[2 * pair + 1];
      c.state = moves > 0 ? 3 : 4;
    } else {
      c.state = 2;
    }
  };
  if (c.state == 0) {
    length = menu_binder_of_macros && frame
                 ? menu_binder_of_macros->menu_path(command, path, MACRO_STRING_SLOTS * MACRO_STRING_SIZE)
                 : 0;
    // An odd trailing byte is dropped so that whole pairs remain.
    length &= ~1;
    // Direct play, or a command without a menu path, runs at once and does not look at argument 3.
    if (c.direct || length == 0) {
      run_menu_command(command);
      macro_pause(c, 0);
      c.done = 1;
      return;
    }
    c.event.hwnd = frame;
    pair = 0;
    sub = 0;
    c.state = 1;
  }
  // Alt stays marked as down from state 1 to state 5, so cursor keys in between go out as system
  // key messages.
  bool alt = (c.shift & ALT_DOWN) != 0;
  switch (c.state) {
    case 1:
      if (sub == 0) {
        macro_key_event(c, WM_SYSKEYDOWN, VK_MENU, 10, frame);
        c.shift |= ALT_DOWN;
        sub = 1;
      } else if (sub == 1) {
        macro_key_event(c, WM_SYSKEYDOWN, mnemonic(0), 10, frame);
        sub = 2;
      } else {
        macro_key_event(c, WM_SYSKEYUP, mnemonic(0), 400, frame);
        advance();
      }
      return;
    case 2:
      if (sub == 0) {
        macro_key_event(c, WM_KEYDOWN, mnemonic(pair), 0, frame);
        sub = 1;
      } else {
        macro_key_event(c, WM_KEYUP, mnemonic(pair), 100, frame);
        advance();
      }
      return;
    case 3:
      if (sub == 0) {
        macro_key_event(c, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK_DOWN, 100, frame);
        macro_delay(100);
        sub = 1;
      } else {
        macro_key_event(c, alt ? WM_SYSKEYUP : WM_KEYUP, VK_DOWN, 1, frame);
        sub = 0;
        // Each move takes two calls, down and up: a position of 3 takes six calls before state 4.
        if (--moves <= 0) c.state = 4;
      }
      return;
    case 4:
      // Enter is pressed only on the way down, to open a sub-menu. The final item is just dwelt
      // on, for argument 4 in milliseconds or 1000 when that is 0.
      if (pair < pairs() - 1) {
        if (sub == 0) {
          macro_key_event(c, WM_KEYDOWN, VK_RETURN, 1, frame);
          macro_delay(500);
          sub = 1;
        } else {
          macro_key_event(c, WM_KEYUP, VK_RETURN, 1, frame);
          advance();
        }
      } else if (sub == 0) {
        DWORD dwell = c.args[4] ? static_cast<DWORD>(c.args[4]) : 1000;
        macro_pause(c, dwell);
        sub = 1;
      } else {
        // Closes the menus without choosing the item; the command itself follows in state 6, so it
        // runs once.
        if (frame) SendMessage(frame, WM_CANCELMODE, 0, 0);
        macro_pause(c, 1);
        advance();
      }
      return;
    case 5:
      macro_key_event(c, WM_KEYUP, VK_MENU, 1, frame);
      // Pairs with the mark set in state 1; left set, it would turn later key commands into system
      // keys.
      c.shift &= ~static_cast<DWORD>(ALT_DOWN);
      c.state = 6;
      return;
    case 6:
      // With argument 3 zero the walk only shows the menu. The command waits until the menus are
      // closed and Alt is released.
      if (c.args[3]) run_menu_command(command);
      macro_pause(c, 100);
      c.state = 7;
      return;
    default:
      macro_pause(c, 1);
      c.done = 1;
      return;
  }
}

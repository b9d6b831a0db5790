// The base player: what every window does with a macro command, one input
// event per call, and the helpers the class players share.
#include "winframe/basewin.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/hooks.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/pump.h"

void macro_event(MACROCMD& c, UINT message, POINT screen, DWORD delay, HWND window)
{
  c.event.message = message;
  c.event.param_l = static_cast<UINT>(screen.x);
  c.event.param_h = static_cast<UINT>(screen.y);
  c.event.time = delay;
  if (window) c.event.hwnd = window;
}

void macro_key_event(MACROCMD& c, UINT message, UINT vk, DWORD delay, HWND window)
{
  c.event.message = message;
  c.event.param_l = (vk & 0xFF) | ((MapVirtualKey(vk, MAPVK_VK_TO_VSC) & 0xFF) << 8);
  c.event.param_h = 1;
  c.event.time = delay;
  if (window) c.event.hwnd = window;
}

void macro_pause(MACROCMD& c, DWORD ms)
{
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
  return POINT{r.left + fx + GetSystemMetrics(SM_CXSIZE) / 2, r.top + fy + GetSystemMetrics(SM_CYSIZE) / 2};
}

void play_pan(MACROCMD& c)
{
  replayed_point = IPOINT{c.args[1], c.args[2]};
  replayed_pointer = 1;
  TRACKER_RING& ring = tracker_ring();
  HWND window = ring.device_window(ring.active());
  POINT p;
  GetCursorPos(&p);
  if (window) {
    RECT r{};
    GetWindowRect(window, &r);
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
  switch (c.cmd) {
    case MACRO_PAN:
      play_pan(c);
      return;
    case MACRO_MENUCLOSE:
      if (c.state == 0) {
        POINT box = system_box_centre(hwnd);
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
        if (!c.args[3]) {
          POINT p{c.args[1], c.args[2]};
          ClientToScreen(hwnd, &p);
          c.args[1] = p.x;
          c.args[2] = p.y;
          c.args[3] = 1;
        }
        macro_event(c, WM_MOUSEMOVE, POINT{c.args[1], c.args[2]}, c.time, hwnd);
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
      c.done = 1;
      return;
  }
}

void BASEWIN::macro_menuselect(MACROCMD& c)
{
  // Without a menu walk the command goes to the frame as a menu pick would.
  int command = c.args[0] | (c.args[5] << 12);
  if (macro_command_hook)
    macro_command_hook(command);
  else if (appln_data.frame_window)
    PostMessage(appln_data.frame_window, WM_COMMAND, static_cast<WPARAM>(command & 0xFFFF), 0);
  macro_pause(c, 0);
  c.done = 1;
}

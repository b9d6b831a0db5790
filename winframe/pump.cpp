/*
 * Removes at most one message per pass from the queue, updates pump_state from it, shows it to the
 * trackers and the macro recorder, and then dispatches it if the flags allow. The public calls
 * differ in the flags they pass and in what they test afterwards. last_key and replayed_pointer
 * describe the latest pass alone, while the shift and button fields carry over. A handler that
 * pumps again writes to the same record.
 */
#include "winframe/pump.h"

#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/hooks.h"
#include "winframe/messages.h"

PUMPSTATE pump_state;

// Assigns into the existing object, so the references below stay bound to its fields.
void reset_pump_state() { pump_state = PUMPSTATE{}; }

WORD& shift_state = pump_state.shift_state;
WORD& last_key = pump_state.last_key;
POINT& pointer_pos = pump_state.pointer_pos;
WORD& pointer_in_frame = pump_state.pointer_in_frame;
WORD& button_left = pump_state.button_left;
WORD& button_right = pump_state.button_right;
WORD& button_middle = pump_state.button_middle;
WORD& replayed_pointer = pump_state.replayed_pointer;
IPOINT& replayed_point = pump_state.replayed_point;
int& macro_state = pump_state.macro_state;

namespace {

bool key_down(int vk) { return (static_cast<unsigned>(GetAsyncKeyState(vk)) & 0x8000) != 0; }

WORD sample_shift_state()
{
  WORD s = 0;
  if (key_down(VK_SHIFT)) s |= SHIFT_DOWN;
  if (key_down(VK_CONTROL)) s |= CTRL_DOWN;
  if (key_down(VK_MENU)) s |= ALT_DOWN;
  return s;
}

// Sleeps on the queue's event source rather than spinning between peeks.
bool peek_until(MSG& msg, UINT remove, bool timed, DWORD timeout_ms)
{
  // The unsigned difference stays right when the tick count wraps. With a timeout of 500 and 120
  // ms gone, the next wait is 380.
  DWORD start = GetTickCount();
  for (;;) {
    // Peeks before it sleeps, because the wait does not wake for messages that were already seen
    // in the queue.
    if (PeekMessage(&msg, nullptr, 0, 0, remove)) return true;
    DWORD wait = INFINITE;
    if (timed) {
      DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeout_ms) return false;
      wait = timeout_ms - elapsed;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
  }
}

// One pass of the pump; `taken` says whether a message was removed (even a
// WM_NULL, whose id is 0).
UINT pump_once(int flags, DWORD timeout_ms, bool& taken)
{
  replayed_pointer = 0;
  last_key = 0;
  WORD previous_shift = shift_state;
  // During playback the physical keys are ignored; the shift state comes with the played message.
  if (macro_state != MACRO_PLAYING) shift_state = sample_shift_state();

  MSG msg{};
  UINT remove = PM_REMOVE | ((flags & PUMP_YIELD) ? 0 : PM_NOYIELD);
  taken = false;
  if (flags & PUMP_WAIT) {
    if (timeout_ms) {
      taken = peek_until(msg, remove, true, timeout_ms);
    } else if (flags & PUMP_YIELD) {
      taken = GetMessage(&msg, nullptr, 0, 0) > 0;  // WM_QUIT counts as none
    } else {
      taken = peek_until(msg, remove, false, 0);
    }
  } else {
    taken = PeekMessage(&msg, nullptr, 0, 0, remove) != 0;
  }

  bool dispatch = taken && (flags & PUMP_DISPATCH);
  if (taken && macro_state == MACRO_PLAYING) {
    LPARAM played = GetMessageExtraInfo();
    // Without the mark in bit 40 the extra information is not the macro player's. Bits 0 to 15
    // hold the shift state, 16 to 31 the key and bit 32 the pointer flag.
    if (played & PLAYED_STATE_MARK) {
      shift_state = static_cast<WORD>(played & 0xFFFF);
      last_key = static_cast<WORD>((played >> 16) & 0xFFFF);
      replayed_pointer = static_cast<WORD>((played >> 32) & 1);
    }
  }
  if (taken) {
    POINT p = msg.pt;
    HWND frame = appln_data.frame_window;
    if (frame && IsWindow(frame)) {
      ScreenToClient(frame, &p);
      RECT client{};
      GetClientRect(frame, &client);
      pointer_in_frame = PtInRect(&client, p) ? 1 : 0;
    } else {
      pointer_in_frame = 0;
    }
    // Without a live frame window these remain screen coordinates.
    pointer_pos = p;

    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
      if (msg.message == WM_MOUSEMOVE) {
        // A move can release a button but not press it.
        button_left = button_left && (msg.wParam & MK_LBUTTON);
        button_right = button_right && (msg.wParam & MK_RBUTTON);
        button_middle = button_middle && (msg.wParam & MK_MBUTTON);
      } else {
        button_left = (msg.wParam & MK_LBUTTON) ? 1 : 0;
        button_right = (msg.wParam & MK_RBUTTON) ? 1 : 0;
        button_middle = (msg.wParam & MK_MBUTTON) ? 1 : 0;
      }
      if (flags & PUMP_KEEP_MOUSE) dispatch = false;
      if (appln_data.tooltip && frame) {
        POINT screen = msg.pt;
        SendMessage(frame, MSG_TOOLTIP_MOUSE, msg.message, reinterpret_cast<LPARAM>(&screen));
      }
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      WORD vk = LOWORD(msg.wParam);
      // Shift, Ctrl and Alt pressed alone leave last_key as it is. Ctrl with A gives 0x2000 | 0x41
      // = 0x2041.
      if (vk < VK_SHIFT || vk > VK_MENU) last_key = static_cast<WORD>(shift_state | vk);
      if (flags & PUMP_KEEP_KEYS) dispatch = false;
    }
  }

  TRACKER_RING& ring = tracker_ring();
  // A change of shift state updates the trackers even if no message came or PUMP_TRACKERS is not
  // set.
  if (!ring.empty() && (((flags & PUMP_TRACKERS) && taken) || shift_state != previous_shift))
    ring.update_all(taken ? msg.hwnd : nullptr, pointer_pos);

  if (macro_state == MACRO_RECORDING && taken && record_input_hook) record_input_hook(msg);

  // Dispatching comes last, so handlers find the pointer, button and key fields already set for
  // this message.
  if (dispatch) {
    HWND form = appln_data.active_form;
    if (!(form && dialog_message_hook(form, &msg))) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return taken ? msg.message : 0;
}

}  // namespace

UINT pump_message(int flags, DWORD timeout_ms)
{
  bool taken;
  return pump_once(flags, timeout_ms, taken);
}

UINT wait_message() { return pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_TRACKERS | PUMP_DISPATCH, 0); }

// The button fields change only when a mouse message is taken, so each pass sleeps until something
// arrives.
void wait_buttons_released()
{
  while (button_left || button_right || button_middle) pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_DISPATCH, 0);
}

// Key-downs and mouse messages are removed without being delivered. The loop tests taken and not
// the id, since a WM_NULL would otherwise end it early.
void drain_messages()
{
  bool taken = true;
  while (taken) pump_once(PUMP_DISPATCH | PUMP_KEEP_KEYS | PUMP_KEEP_MOUSE, 0, taken);
}

int escape_pressed()
{
  if (macro_state != MACRO_PLAYING) pump_message(PUMP_DISPATCH, 0);
  // Matches Escape without modifiers, as a held Shift, Ctrl or Alt adds its bit to last_key.
  // During playback no message is taken here and the key of the last pass is tested.
  return last_key == VK_ESCAPE ? 1 : 0;
}

int escape_pressed_yield()
{
  if (macro_state != MACRO_PLAYING) pump_message(PUMP_YIELD | PUMP_DISPATCH, 0);
  return last_key == VK_ESCAPE ? 1 : 0;
}

void empty_loop_hook() {}
void empty_scroll_hook() {}

// The input stage: raw device events (or a journal-playback hook in their
// place) become mouse and keyboard messages. Mouse messages go to the capture
// window or to the window under the pointer (disabled child windows are
// transparent; a disabled top-level window answers HTERROR), each one preceded
// by WM_SETCURSOR; key messages go to the focus window.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/user/keys.h"
#include "platform/user/wm.h"

namespace {
using PENDING = PENDING_INPUT;
using CLICK = LAST_CLICK;
// Events wait here oldest first. Each is applied to the device state, marked cooking while its
// message is made, then cooked with the message kept beside it, and removed when that message is
// taken or found to be missing.
auto& raw = wm_state.raw;
// Device state: it changes as soon as a due event is applied, whether or not a program has taken
// the message. Bit 0x80 means down.
auto& async_state = wm_state.async_state;
auto& async_pressed = wm_state.async_pressed;
// Message state: it changes in took, when a message leaves the queue, so it can lag behind
// async_state.
auto& key_state = wm_state.key_state;
auto& pointer = wm_state.pointer;
auto& clip = wm_state.clip;
auto& clipping = wm_state.clipping;
auto& cursor_top = wm_state.cursor_top;
auto& last_click = wm_state.last_click;
auto& double_click_ms = wm_state.double_click_ms;
auto& alt_used = wm_state.alt_used;
auto& last_key_char = wm_state.last_key_char;
auto& journal_waiting = wm_state.journal_waiting;
auto& journal_wait_until = wm_state.journal_wait_until;
// True while journal_msg holds a made message that has not been removed yet. Until then the hook
// is not asked for another event.
auto& journal_ready = wm_state.journal_ready;
auto& journal_msg = wm_state.journal_msg;
auto& journal_depth = wm_state.journal_depth;
auto& journal_extra = wm_state.journal_extra;

int button_vk(MOUSE_BUTTON b)
{
  switch (b) {
    case MOUSE_BUTTON::left:
      return VK_LBUTTON;
    case MOUSE_BUTTON::right:
      return VK_RBUTTON;
    default:
      return VK_MBUTTON;
  }
}

// Callers reach the other messages of a button by offset: down + 1 is the release, down + 2 the
// double click.
UINT button_down_msg(MOUSE_BUTTON b)
{
  switch (b) {
    case MOUSE_BUTTON::left:
      return WM_LBUTTONDOWN;
    case MOUSE_BUTTON::right:
      return WM_RBUTTONDOWN;
    default:
      return WM_MBUTTONDOWN;
  }
}

// The generic key (VK_SHIFT) and its sided twin (VK_LSHIFT, VK_RSHIFT).
void key_pair(UINT vk, bool extended, UINT* generic, UINT* sided)
{
  *generic = vk;
  *sided = 0;
  // Only Ctrl and Alt use the extended flag to choose a side. A plain VK_SHIFT counts as left,
  // since the right key has its own scan code. For a key without twins, sided stays 0.
  switch (vk) {
    case VK_SHIFT:
      *sided = VK_LSHIFT;
      break;
    case VK_LSHIFT:
      *generic = VK_SHIFT;
      *sided = VK_LSHIFT;
      break;
    case VK_RSHIFT:
      *generic = VK_SHIFT;
      *sided = VK_RSHIFT;
      break;
    case VK_CONTROL:
      *sided = extended ? VK_RCONTROL : VK_LCONTROL;
      break;
    case VK_LCONTROL:
      *generic = VK_CONTROL;
      *sided = VK_LCONTROL;
      break;
    case VK_RCONTROL:
      *generic = VK_CONTROL;
      *sided = VK_RCONTROL;
      break;
    case VK_MENU:
      *sided = extended ? VK_RMENU : VK_LMENU;
      break;
    case VK_LMENU:
      *generic = VK_MENU;
      *sided = VK_LMENU;
      break;
    case VK_RMENU:
      *generic = VK_MENU;
      *sided = VK_RMENU;
      break;
    default:
      break;
  }
}

void set_down(BYTE* state, UINT vk, bool down, bool toggle)
{
  // The state tables have 256 entries, so a larger code is dropped instead of writing past the
  // end.
  if (vk > 255) return;
  if (down) {
    // The toggle bit flips only on the change from up to down. Auto-repeat sends more downs while
    // 0x80 is already set, and those must not flip Caps Lock back.
    if (toggle && !(state[vk] & 0x80)) state[vk] ^= 0x01;
    state[vk] |= 0x80;
  } else {
    state[vk] &= static_cast<BYTE>(~0x80);
  }
}

// Left and right twins share the generic key: it is down while either is.
void update_keys(BYTE* state, UINT vk, bool extended, bool down, bool toggle)
{
  UINT generic, sided;
  key_pair(vk, extended, &generic, &sided);
  if (sided) {
    set_down(state, sided, down, toggle);
    // The sided entry is written first because the generic one is derived from it. With both Shift
    // keys held, releasing the left one clears VK_LSHIFT, but VK_RSHIFT still has 0x80, so
    // VK_SHIFT stays down and its toggle bit does not flip.
    bool any = false;
    if (generic == VK_SHIFT) any = (state[VK_LSHIFT] | state[VK_RSHIFT]) & 0x80;
    if (generic == VK_CONTROL) any = (state[VK_LCONTROL] | state[VK_RCONTROL]) & 0x80;
    if (generic == VK_MENU) any = (state[VK_LMENU] | state[VK_RMENU]) & 0x80;
    set_down(state, generic, any || down, toggle);
  } else {
    set_down(state, generic, down, toggle);
  }
}

POINT clamp_to_clip(POINT p)
{
  SIZE s{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT r = clipping ? clip : RECT{0, 0, s.cx, s.cy};
  // The right and bottom edges are exclusive: a width of 640 allows x from 0 to 639. The inner max
  // keeps the upper bound from falling below the lower one for an empty rectangle, which
  // std::clamp does not allow.
  p.x = std::clamp(p.x, r.left, std::max(r.left, r.right - 1));
  p.y = std::clamp(p.y, r.top, std::max(r.top, r.bottom - 1));
  return p;
}

// Brings the device state and the pointer up to the event. The applied flag lets callers do this
// once per event, although apply_due_input and take_input may both meet it.
void apply(PENDING& p)
{
  RAW_EVENT& e = p.e;
  switch (e.kind) {
    case RAW_KIND::key:
      if (e.down) {
        if (!(async_state[e.vk & 0xFF] & 0x80)) async_pressed[e.vk & 0xFF] = 1;
        UINT g, s;
        key_pair(e.vk, e.extended, &g, &s);
        async_pressed[g] = 1;
      }
      update_keys(async_state, e.vk, e.extended, e.down, false);
      break;
    case RAW_KIND::button: {
      int vk = button_vk(e.button);
      // Recorded only on the change from up to down. GetAsyncKeyState reports and clears this
      // mark, so a click that was pressed and released between two calls is still noticed.
      if (e.down && !(async_state[vk] & 0x80)) async_pressed[vk] = 1;
      set_down(async_state, static_cast<UINT>(vk), e.down, false);
      pointer = e.pt;
      break;
    }
    case RAW_KIND::move:
      pointer = e.pt;
      break;
    case RAW_KIND::close:
      break;
  }
  p.applied = true;
}

// A close request that has been reached: everything before it has been taken.
void post_close(HWND hwnd)
{
  // The window may have been destroyed while the request waited in the queue, hence the check at
  // this late point.
  if (wnd_from(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool sync_down(UINT vk) { return (key_state[vk & 0xFF] & 0x80) != 0; }

WPARAM mouse_keys(int changed_vk, bool down)
{
  // The message is made before took updates key_state, so the button that is changing has to be
  // given by hand. For a left press key_state still says up, yet MK_LBUTTON must be set; for the
  // release it still says down and the flag must be absent.
  auto held = [&](int vk) { return vk == changed_vk ? down : sync_down(static_cast<UINT>(vk)); };
  WPARAM k = 0;
  if (held(VK_LBUTTON)) k |= MK_LBUTTON;
  if (held(VK_RBUTTON)) k |= MK_RBUTTON;
  if (held(VK_MBUTTON)) k |= MK_MBUTTON;
  if (sync_down(VK_SHIFT)) k |= MK_SHIFT;
  if (sync_down(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Makes the message of a mouse event: routing, WM_MOUSEACTIVATE, WM_SETCURSOR,
// double clicks. False when the event gives no message. A played event comes
// as named (`named_double`: it was a double click): no double click is made
// up from timing, and one reaches a class without CS_DBLCLKS as the down.
bool cook_mouse(RAW_KIND kind, MOUSE_BUTTON button, bool down, POINT pt, DWORD time, MSG* out, bool played = false,
                bool named_double = false)
{
  UINT msg = WM_MOUSEMOVE;
  int changed = 0;
  if (kind == RAW_KIND::button) {
    changed = button_vk(button);
    msg = button_down_msg(button) + (down ? 0 : 1);
  }
  // With a capture the window gets client messages wherever the pointer is: hit stays HTCLIENT,
  // and hit testing, activation and WM_SETCURSOR are all left out.
  HWND capture = GetCapture();
  HWND target = capture;
  int hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(pt);
    // HTTRANSPARENT passes the event on to the window beneath. The walk is limited to 64 steps so
    // that it ends even if windows keep giving that answer.
    for (int guard = 0; target && guard < 64; ++guard) {
      WND* w = wnd_from(target);
      // The previous WM_NCHITTEST ran a window procedure, which can destroy windows, so handles
      // are looked up again after such calls.
      if (!w) return false;
      if (w->style & WS_DISABLED) {
        hit = HTERROR;
        break;
      }
      hit = static_cast<int>(send_to(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
      if (hit != HTTRANSPARENT) break;
      HWND beneath = window_beneath(target, pt);
      if (!beneath) {
        hit = HTNOWHERE;
        break;
      }
      target = beneath;
    }
  }
  if (!target || !wnd_from(target)) return false;
  set_cursor_top_window(top_hwnd(target));

  bool is_down = kind == RAW_KIND::button && down;
  // Only a press can activate, and only when the top-level window is not active already.
  // WM_MOUSEACTIVATE goes to the window that was hit, with the top-level window in wParam.
  if (is_down && hit != HTERROR && !capture) {
    HWND top = top_hwnd(target);
    if (top && top != GetActiveWindow()) {
      LRESULT ma =
          send_to(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, static_cast<int>(msg)));
      if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT) {
        WND* tw = wnd_from(top);
        if (tw && !(tw->ex_style & WS_EX_NOACTIVATE)) activate_window(top, WA_CLICKACTIVE);
      }
      // The two "eat" answers drop the click itself. With MA_ACTIVATEANDEAT the activation above
      // has already been done.
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
      if (!wnd_from(target)) return false;
    }
  }
  if (!capture) {
    send_to(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, static_cast<int>(msg)));
    if (!wnd_from(target)) return false;
  }
  // This comes after WM_SETCURSOR on purpose: a disabled window still gets that message, with
  // HTERROR as the hit code, but no mouse message follows.
  if (hit == HTERROR || hit == HTNOWHERE) return false;

  bool client = hit == HTCLIENT;
  if (is_down && played) {
    WND* w = wnd_from(target);
    // The frame's own double clicks (the system-menu box) need no class style.
    if (named_double && (!client || (w->cls->wc.style & CS_DBLCLKS))) msg += 2;
    // A played click leaves no history, so a later click from the device cannot pair with it to
    // form a double click.
    last_click = CLICK{};
  } else if (is_down) {
    WND* w = wnd_from(target);
    UINT base = msg;
    // The metrics give the full width and height of the double-click area, so half of each is
    // allowed on either side of the first click.
    int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool near = std::abs(pt.x - last_click.pt.x) <= dx && std::abs(pt.y - last_click.pt.y) <= dy;
    // The second press must match the first in button, window and client or frame area. The
    // unsigned time difference stays right when the tick count wraps around.
    bool is_double = !last_click.was_double && last_click.base == base && last_click.hwnd == target &&
                     last_click.client == client && near && (time - last_click.time) <= double_click_ms;
    if (is_double && (w->cls->wc.style & CS_DBLCLKS)) {
      msg = base + 2;  // WM_xBUTTONDBLCLK
      // The pair is used up, so a third quick press is a plain down and starts a new pair. Four
      // quick clicks give down, double, down, double.
      last_click.was_double = true;
    } else {
      last_click = CLICK{base, target, time, pt, client, false};
    }
  }
  // Client messages carry the key flags and client coordinates. Frame messages carry the hit code
  // in wParam and screen coordinates, and their number is moved from the WM_MOUSEMOVE range down
  // to the WM_NCMOUSEMOVE range.
  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    *out = MSG{target, msg, mouse_keys(changed, down), MAKELPARAM(c.x, c.y), time, pt};
  } else {
    *out =
        MSG{target, msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), time, pt};
  }
  return true;
}

// Makes the key message for the focus window, with the generic code in wParam. False when there is
// neither a focus nor an active window. It reads key_state, which still describes the time before
// this event.
bool cook_key(UINT vk_in, UINT scan, bool extended, bool down, DWORD time, POINT pt, MSG* out)
{
  UINT vk, sided;
  key_pair(vk_in, extended, &vk, &sided);
  // An event without a scan code gets one from the table. The sided code is preferred because it
  // tells the Shift keys apart: VK_RSHIFT gives 0x36, VK_LSHIFT 0x2A.
  if (!scan) scan = scan_code_of(sided ? sided : vk);
  HWND target = GetFocus();
  bool no_focus = false;
  // Without a focus window the active window gets the key, and except for the Alt release the
  // message is then of the WM_SYSKEY kind.
  if (!target) {
    target = GetActiveWindow();
    no_focus = true;
  }
  if (!target) return false;
  bool was_down = sync_down(vk);
  bool alt = vk == VK_MENU ? down : sync_down(VK_MENU);
  bool ctrl = vk == VK_CONTROL ? down : sync_down(VK_CONTROL);
  UINT msg;
  if (down) {
    // Alt makes a system key only without Ctrl; with both held the key stays an ordinary
    // WM_KEYDOWN.
    bool sys = (alt && !ctrl) || vk == VK_F10 || no_focus;
    msg = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // alt_used records whether another key went down while Alt was held. Pressing and releasing
    // Alt alone ends in WM_SYSKEYUP; after Alt+X the release of Alt is a plain WM_KEYUP. Repeats
    // of a held Alt must not reset it, hence the was_down test.
    if (vk == VK_MENU && !was_down) alt_used = false;
    if (vk != VK_MENU && sync_down(VK_MENU)) alt_used = true;
  } else {
    bool sys;
    if (vk == VK_MENU)
      sys = !alt_used && !ctrl;
    else
      sys = (sync_down(VK_MENU) && !ctrl) || vk == VK_F10 || no_focus;
    msg = sys ? WM_SYSKEYUP : WM_KEYUP;
  }
  // Layout of lParam: repeat count 1 in the low word, scan code in bits 16 to 23, extended key in
  // bit 24, Alt held in bit 29, previously down in bit 30, release in bit 31. A first press of A
  // (scan 0x1E) gives 0x001E0001, its release 0xC01E0001.
  DWORD l = 1 | ((scan & 0xFF) << 16);
  if (extended) l |= 1u << 24;
  bool context = down ? alt : (vk != VK_MENU && sync_down(VK_MENU));
  if (context) l |= 1u << 29;
  if (was_down || !down) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  *out = MSG{target, msg, vk, static_cast<LPARAM>(l), time, pt};
  return true;
}

// The event stays at the head of the queue while its message is made, marked,
// so that a nested queue call waits for it instead of taking it (the deque keeps
// references to its other elements valid while events are added behind it).
bool cook(PENDING& p)
{
  // Always the head of the queue.
  p.cooking = true;
  // A copy is used because the calls below run window procedures, and input_forget may erase queue
  // elements meanwhile, which can invalidate references into the deque.
  RAW_EVENT e = p.e;
  MSG m{};
  bool made;
  try {
    if (e.kind == RAW_KIND::key) {
      // The table's extended flag is used only if the event has no scan code; a device that gave
      // one is believed.
      bool ext = e.extended || (e.scan == 0 && extended_by_default(e.vk));
      p.e.extended = ext;
      made = cook_key(e.vk, e.scan, ext, e.down, e.time, pointer, &m);
    } else {
      made = cook_mouse(e.kind, e.button, e.down, e.pt, e.time, &m);
    }
  } catch (...) {
    // A window procedure raised while the event was routed: the event is
    // dropped so that the queue does not wait for it for ever.
    if (!raw.empty() && raw.front().cooking) raw.pop_front();
    throw;
  }
  // Window procedures ran: find the event again rather than trust `p`.
  if (raw.empty() || !raw.front().cooking) return false;
  PENDING& q = raw.front();
  q.cooking = false;
  q.cooked = true;
  q.has_msg = made;
  q.msg = m;
  return made;
}

// What taking a message does to the key state GetKeyState reports.
void took(const MSG& m, const RAW_EVENT* e)
{
  UINT msg = m.message;
  // The numeric range from WM_KEYDOWN to WM_SYSKEYUP also contains the character messages, which
  // do not change the key state.
  if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP && msg != WM_CHAR && msg != WM_DEADCHAR && msg != WM_SYSCHAR) {
    bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    bool ext = (m.lParam >> 24) & 1;
    // The event's own code is preferred because it may name a side, while wParam holds only the
    // generic code. Played messages have no event and pass null.
    UINT vk = e ? e->vk : static_cast<UINT>(m.wParam);
    update_keys(key_state, vk, ext, down, true);
    // Kept for TranslateMessage, which uses the character the device supplied if it is given this
    // same key message.
    if (down)
      last_key_char = LAST_KEY_CHAR{static_cast<UINT>(m.wParam), m.lParam, e ? e->ch : static_cast<unsigned char>(0)};
    return;
  }
  auto button = [&](UINT base) -> int {
    if (base == WM_LBUTTONDOWN) return VK_LBUTTON;
    if (base == WM_RBUTTONDOWN) return VK_RBUTTON;
    return VK_MBUTTON;
  };
  UINT client_msg = msg;
  // Frame messages are moved to the client numbers so that one calculation serves both.
  // WM_NCRBUTTONUP (0xA5) becomes WM_RBUTTONUP (0x205); its distance of 4 from WM_LBUTTONDOWN
  // gives rel 1 and base 0x204, the right button's down message.
  if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) client_msg = msg + (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
  if (client_msg > WM_MOUSEMOVE && client_msg <= WM_MBUTTONDBLCLK) {
    UINT rel = (client_msg - WM_LBUTTONDOWN) % 3;  // 0 down, 1 up, 2 double
    UINT base = client_msg - rel;
    set_down(key_state, static_cast<UINT>(button(base)), rel != 1, false);
  }
}

// ---- journal playback

// Counts the hook calls under way, also when the hook raises.
struct JOURNAL_CALL {
  JOURNAL_CALL() { ++journal_depth; }
  ~JOURNAL_CALL() { --journal_depth; }
  JOURNAL_CALL(const JOURNAL_CALL&) = delete;
  JOURNAL_CALL& operator=(const JOURNAL_CALL&) = delete;
};

LRESULT call_journal(int code, LPARAM lParam)
{
  JOURNAL_CALL call;
  return call_hooks(WH_JOURNALPLAYBACK, code, 0, lParam);
}

// Turns a played event into its message. The device state GetAsyncKeyState
// reports is left alone: during playback it is the real keyboard's.
bool make_played(const EVENTMSG& em, DWORD now, MSG* out)
{
  UINT msg = em.message;
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    POINT p = clamp_to_clip(POINT{static_cast<LONG>(em.paramL), static_cast<LONG>(em.paramH)});
    // The real pointer is warped along with the played one, but only when the position changes.
    if (p.x != pointer.x || p.y != pointer.y) {
      pointer = p;
      if (DISPLAY_BACKEND* b = backend_if_started()) b->warp_pointer(p);
    }
    if (msg == WM_MOUSEMOVE) return cook_mouse(RAW_KIND::move, MOUSE_BUTTON::left, false, p, now, out, true);
    UINT rel = (msg - WM_LBUTTONDOWN) % 3;
    UINT base = msg - rel;
    MOUSE_BUTTON b = base == WM_LBUTTONDOWN   ? MOUSE_BUTTON::left
                     : base == WM_RBUTTONDOWN ? MOUSE_BUTTON::right
                                              : MOUSE_BUTTON::middle;
    return cook_mouse(RAW_KIND::button, b, rel != 1, p, now, out, true, rel == 2);
  }
  if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP) {
    // paramL packs the virtual key in the low byte and the scan code in the next one: 0x1E41 is
    // the A key with scan code 0x1E. Bit 15 of paramH marks an extended key.
    UINT vk = em.paramL & 0xFF;
    UINT scan = (em.paramL >> 8) & 0xFF;
    bool ext = (em.paramH & 0x8000) != 0;
    bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (!scan && extended_by_default(vk)) ext = true;
    return cook_key(vk, scan, ext, down, now, pointer, out);
  }
  if (msg == 0) return false;
  *out = MSG{em.hwnd, msg, em.paramL, static_cast<LPARAM>(em.paramH), now, pointer};
  return true;
}

// The playback counterpart of take_input. The hook is asked with HC_GETNEXT for the current event
// and told with HC_SKIP to move on, which happens only once the message is removed or the event
// proves to give none. A peek or a filter mismatch keeps the message in journal_msg.
bool journal_input(HWND filter, UINT min, UINT max, bool remove, MSG* out)
{
  if (!journal_ready) {
    DWORD now = GetTickCount();
    if (journal_waiting && !tick_reached(now, journal_wait_until)) return false;
    EVENTMSG em{};
    LRESULT delay = call_journal(HC_GETNEXT, reinterpret_cast<LPARAM>(&em));
    // The hook itself may have ended the playback during the call, in which case its answer no
    // longer counts.
    if (!journal_active()) return false;
    if (journal_ready) {
      // A nested queue call made and kept a message of its own: that one goes first.
    } else if (delay > 0) {
      // A positive answer is a delay in milliseconds. The event is not kept; the hook is asked
      // again once the time has come.
      journal_waiting = true;
      journal_wait_until = GetTickCount() + static_cast<DWORD>(delay);
      return false;
    } else {
      journal_waiting = false;
      // The extra value belongs to this event. It is taken out before make_played runs window
      // procedures, kept with the message, and published only when that message is removed.
      LPARAM extra = wm_state.next_extra_info;
      wm_state.next_extra_info = 0;
      MSG m{};
      if (!make_played(em, now, &m)) {
        // Nothing to deliver (a click on a disabled window): the event is used up.
        if (journal_active()) call_journal(HC_SKIP, 0);
        return false;
      }
      journal_msg = m;
      journal_extra = extra;
      journal_ready = true;
    }
  }
  if (!message_in_filter(journal_msg, filter, min, max)) return false;
  *out = journal_msg;
  if (remove) {
    // Cleared before HC_SKIP is sent, so that a queue call made inside the hook does not hand out
    // the same message twice.
    journal_ready = false;
    took(*out, nullptr);
    wm_state.taken_input_extra = journal_extra;
    if (journal_active()) call_journal(HC_SKIP, 0);
  }
  return true;
}
}  // namespace

// ---- raw events from the display

void display_raw_input(const RAW_EVENT& in)
{
  RAW_EVENT e = in;
  DWORD now = GetTickCount();
  if (e.time == 0) e.time = now;
  if (e.kind == RAW_KIND::button || e.kind == RAW_KIND::move) e.pt = clamp_to_clip(e.pt);
  if (e.kind == RAW_KIND::move && !raw.empty()) {
    PENDING& last = raw.back();
    // Successive moves merge into the last one, so a slow program gets the newest position instead
    // of a long trail. Events timed for the future are left apart, as is a move whose message is
    // already made.
    if (last.e.kind == RAW_KIND::move && !last.cooked && tick_reached(now, last.e.time) && tick_reached(now, e.time)) {
      last.e.pt = e.pt;
      last.e.time = e.time;
      // The new position has not reached the pointer yet, so the merged event must be applied
      // again.
      last.applied = false;
      return;
    }
  }
  raw.push_back(PENDING{e});
}

void display_close_requested(HWND hwnd)
{
  if (!wnd_from(hwnd)) return;
  // The request is queued behind waiting input rather than posted at once, so keys and clicks made
  // before it are handled first.
  RAW_EVENT e;
  e.kind = RAW_KIND::close;
  e.hwnd = hwnd;
  display_raw_input(e);
}

void apply_due_input()
{
  DWORD now = GetTickCount();
  for (auto it = raw.begin(); it != raw.end();) {
    // Events are handled strictly in queue order: one that is not due yet also holds back those
    // behind it.
    if (!tick_reached(now, it->e.time)) break;
    if (it->cooking) break;
    if (journal_active()) {
      // The journal plays instead of the devices: the pointer stays where the
      // journal puts it, keys still reach the device state (Ctrl+Break is read
      // from there), and Ctrl+Esc is the user's way out.
      const RAW_EVENT e = it->e;
      if (e.kind == RAW_KIND::key && !it->applied) apply(*it);
      // The journal stands for the devices only: the window manager's request still goes through.
      if (e.kind == RAW_KIND::close) post_close(e.hwnd);
      // Ctrl is read from async_state, which the apply above and earlier events have brought up to
      // date.
      bool escape = e.kind == RAW_KIND::key && e.down && e.vk == VK_ESCAPE && (async_state[VK_CONTROL] & 0x80);
      // The event is removed before the playback is cancelled; otherwise it would stay queued and
      // be delivered as normal input.
      it = raw.erase(it);
      if (escape) cancel_journal();
      continue;
    }
    // Without a journal the event stays in the queue, since its message is still to be taken.
    if (!it->applied) apply(*it);
    ++it;
  }
}

// Gives the next input message that passes the filter. Making a message can run window procedures,
// so the queue and the journal state are looked at again after cook.
bool take_input(HWND filter, UINT min, UINT max, bool remove, MSG* out)
{
  if (journal_active()) return journal_input(filter, min, max, remove, out);
  DWORD now = GetTickCount();
  while (!raw.empty()) {
    PENDING& p = raw.front();
    if (!tick_reached(now, p.e.time) || p.cooking) return false;
    if (p.e.kind == RAW_KIND::close) {
      // Posted now, it is the next message; the input behind it waits for it.
      HWND hwnd = p.e.hwnd;
      raw.pop_front();
      post_close(hwnd);
      return false;
    }
    if (!p.applied) apply(p);
    if (!p.cooked) {
      cook(p);
      // A window procedure has started a playback; from here on journal_input supplies the input.
      if (journal_active()) return false;
      if (raw.empty() || raw.front().cooking) return false;
    }
    PENDING& q = raw.front();
    if (!q.has_msg) {
      raw.pop_front();
      continue;
    }
    // A message that fails the filter stays at the head and blocks the ones behind it, which keeps
    // input in order. It remains cooked, so the next call does not send WM_NCHITTEST or
    // WM_SETCURSOR for it again.
    if (!message_in_filter(q.msg, filter, min, max)) return false;
    *out = q.msg;
    if (remove) {
      // Copied first, because pop_front destroys the event that took still needs.
      RAW_EVENT e = q.e;
      raw.pop_front();
      took(*out, &e);
    }
    return true;
  }
  return false;
}

bool next_input_due(DWORD* due)
{
  if (journal_active()) {
    *due = (journal_waiting && !journal_ready) ? journal_wait_until : GetTickCount();
    return true;
  }
  if (raw.empty()) return false;
  *due = raw.front().e.time;
  return true;
}

void cancel_journal()
{
  journal_ready = false;
  journal_waiting = false;
  remove_journal_hooks();
  PostMessage(nullptr, WM_CANCELJOURNAL, 0, 0);
}

void journal_hooks_changed()
{
  if (!journal_active()) {
    journal_ready = false;
    journal_waiting = false;
  }
}

// Drops what refers to this window: made messages, close requests and remembered handles. Events
// without a message yet stay, as they are routed only when their turn comes. One being cooked also
// stays, because cook looks for it at the head afterwards.
void input_forget(HWND hwnd)
{
  for (auto it = raw.begin(); it != raw.end();) {
    bool made_for = !it->cooking && it->cooked && it->has_msg && it->msg.hwnd == hwnd;
    if (made_for || (it->e.kind == RAW_KIND::close && it->e.hwnd == hwnd))
      it = raw.erase(it);
    else
      ++it;
  }
  if (journal_ready && journal_msg.hwnd == hwnd) journal_ready = false;
  if (last_click.hwnd == hwnd) last_click = CLICK{};
  if (cursor_top == hwnd) cursor_top = nullptr;
}

POINT cursor_pos() { return pointer; }

// Moves the pointer on record only; unlike SetCursorPos it does not warp the display's pointer.
void set_cursor_pos_internal(POINT p) { pointer = clamp_to_clip(p); }

HWND cursor_top_window() { return cursor_top; }
void set_cursor_top_window(HWND top) { cursor_top = top; }

// ---- keyboard calls

SHORT GetKeyState(int vk)
{
  BYTE s = key_state[vk & 0xFF];
  // 0xFF80 makes the result negative while the key is down, and bit 0 is the toggle state. A key
  // that is down and toggled gives 0xFF81, which is -127.
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
  // The display is read first, so a loop that polls a key without taking messages still sees it
  // change.
  read_display_events_now();
  apply_due_input();
  vk &= 0xFF;
  SHORT r = static_cast<SHORT>(((async_state[vk] & 0x80) ? 0x8000 : 0) | (async_pressed[vk] ? 1 : 0));
  // Reading uses up the pressed mark: a second call reports it only after a new press.
  async_pressed[vk] = 0;
  return r;
}

BOOL GetKeyboardState(BYTE* state256)
{
  if (!state256) return FALSE;
  std::memcpy(state256, key_state, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256)
{
  if (!state256) return FALSE;
  std::memcpy(key_state, state256, 256);
  return TRUE;
}

int GetKeyNameText(LONG lParam, LPSTR buffer, int size)
{
  if (!buffer || size <= 0) return 0;
  // The fields come from the lParam of a key message: scan code in bits 16 to 23, extended key in
  // bit 24. Bit 25 asks for a name that does not tell left from right.
  UINT scan = (static_cast<DWORD>(lParam) >> 16) & 0xFF;
  bool ext = (static_cast<DWORD>(lParam) >> 24) & 1;
  bool ignore_side = (static_cast<DWORD>(lParam) >> 25) & 1;
  const char* name = key_name(scan, ext, ignore_side);
  if (!name) {
    buffer[0] = 0;
    return 0;
  }
  // One byte is kept for the terminator. With size 4, "Backspace" is cut to "Bac" and the result
  // is 3.
  std::size_t n = std::min(std::strlen(name), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, name, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

UINT MapVirtualKey(UINT code, UINT map_type)
{
  switch (map_type) {
    case MAPVK_VK_TO_VSC:
      return scan_code_of(code);
    case MAPVK_VSC_TO_VK:
      return vk_of_scan(code, false);
    case MAPVK_VK_TO_CHAR: {
      unsigned char c = key_char(code, false, false, false, false);
      // key_char gives lower case without Shift, while this mapping reports the unshifted letter
      // keys as capitals.
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
      return c;
    }
    default:
      return 0;
  }
}

BOOL TranslateMessage(const MSG* msg)
{
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    // A key release is reported as translated, but no character is posted for it.
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  UINT vk = static_cast<UINT>(msg->wParam);
  unsigned char ch = 0;
  // The device's own character wins if this is the last key press taken. Otherwise, as for played
  // or program-made messages, the character comes from the US table and the present key state.
  if (last_key_char.vk == vk && last_key_char.lParam == msg->lParam && last_key_char.ch)
    ch = last_key_char.ch;
  else
    ch = key_char(vk, sync_down(VK_SHIFT), sync_down(VK_CONTROL), sync_down(VK_MENU), key_state[VK_CAPITAL] & 0x01);
  if (ch)
    post_raw(MSG{msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

UINT GetDoubleClickTime() { return double_click_ms; }
BOOL SetDoubleClickTime(UINT ms)
{
  // Zero restores the default of 500 milliseconds.
  double_click_ms = ms ? ms : 500;
  return TRUE;
}

// ---- the pointer

BOOL GetCursorPos(POINT* point)
{
  if (!point) return FALSE;
  apply_due_input();
  *point = pointer;
  return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
  POINT p = clamp_to_clip(POINT{x, y});
  pointer = p;
  if (DISPLAY_BACKEND* b = backend_if_started()) {
    // During playback the new position is recorded, but the real pointer is not moved.
    if (!journal_active()) b->warp_pointer(p);
  }
  return TRUE;
}

BOOL ClipCursor(const RECT* rect)
{
  DISPLAY_BACKEND* b = backend_if_started();
  if (!rect) {
    clipping = false;
    if (b) b->confine_pointer(nullptr);
    return TRUE;
  }
  clipping = true;
  clip = *rect;
  if (b) b->confine_pointer(&clip);
  // A pointer left outside the new rectangle is pulled to its nearest edge at once, without
  // waiting for the next move.
  POINT p = clamp_to_clip(pointer);
  if (p.x != pointer.x || p.y != pointer.y) SetCursorPos(p.x, p.y);
  return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
  if (!rect) return FALSE;
  *rect = clipping ? clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

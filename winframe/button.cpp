/*
 * Turns mouse, keyboard and click messages on a button window into calls of the virtual press, and
 * keeps check boxes, radio buttons and groups in step with program variables. BUTTON::window_proc
 * tracks a hold in `state` and `pressing`; press then changes the check and tells the parent.
 * exchange(1) loads the variable into the control and exchange(0) stores it back, by way of
 * BM_SETCHECK for a single button and set_value for a group. A group serves several windows with
 * one object, so hwnd must name the window concerned before press or paint runs.
 */
#include "winframe/button.h"

#include <cstdlib>
#include <cstring>

#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/macro_record.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

namespace {
constexpr UINT_PTR repeat_timer = 1;
constexpr UINT MSG_LEGACY_CLICK = 0x463;
constexpr UINT MSG_LEGACY_SETSTATE = 0x403;

DWORD button_type(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
bool is_arrow(WPARAM vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

void send_form_command(HWND window, int id)
{
  SendMessage(GetParent(window), MSG_FORM_COMMAND, static_cast<WPARAM>(id), id == IDCANCEL ? 0 : 1);
}

void set_button_font(HWND window)
{
  if (ctrl_lib.button_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.button_font), FALSE);
}

// A signed integer field; '-' and text without digits give 0.
std::int32_t int_field(const std::string& f) { return static_cast<std::int32_t>(std::strtol(f.c_str(), nullptr, 10)); }

// A bound variable's width letter: B 8 bits, L 32 bits signed, else W, 16 bits.
char width_field(const std::string& f) { return f.empty() ? 'W' : (f[0] == 'B' || f[0] == 'L' ? f[0] : 'W'); }

// B and W values are widened without sign, so a byte 0xFF reads as 255, while L keeps its sign. A
// null variable reads as 0.
std::int32_t read_sized(const void* var, char width)
{
  if (!var) return 0;
  if (width == 'B') return *static_cast<const std::uint8_t*>(var);
  if (width == 'L') return *static_cast<const std::int32_t*>(var);
  return *static_cast<const std::uint16_t*>(var);
}

void write_sized(void* var, char width, std::int32_t value)
{
  if (!var) return;
  if (width == 'B')
    *static_cast<std::uint8_t*>(var) = static_cast<std::uint8_t>(value);
  else if (width == 'L')
    *static_cast<std::int32_t*>(var) = value;
  else
    *static_cast<std::uint16_t*>(var) = static_cast<std::uint16_t>(value);
}
}  // namespace

// Callers look at p[-1] afterwards to learn whether a comma ended the field. From "7,Save" the
// field is "7", p stands on "Save" and p[-1] is the comma; from "7" alone p stands on the
// terminator and p[-1] is the digit. A null p gives an empty field and stays null.
std::string take_field(const char*& p)
{
  std::string out;
  if (!p) return out;
  while (*p && *p != ',') out.push_back(*p++);
  if (*p == ',') ++p;
  return out;
}

// ---- BUTTON

BUTTON::BUTTON(HWND window) : BASECTRL(window) {}

// The window enters the list before it is subclassed or shared, so a message that arrives at once
// already finds its index. hwnd is left on the joined window, and the caller has to set it back
// when the run is complete.
void BUTTON::join_run(std::vector<HWND>& windows, HWND window, int id_base)
{
  const int i = static_cast<int>(windows.size());
  windows.push_back(window);
  // The index goes into the low bits, which id_base must have clear: 0x1200 and index 3 give
  // 0x1203.
  SetWindowLongPtr(window, GWLP_ID, id_base | i);
  if (i == 0)
    subclass();
  else
    share_window(this, window);
  hwnd = window;
  inflate(1);
}

int BUTTON::run_index(const std::vector<HWND>& windows, HWND window)
{
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (windows[i] == window) return static_cast<int>(i);
  return -1;
}

void BUTTON::prompt_run_button(HWND window, int id_base, int i)
{
  // The shift binds before the or: button 3 of id base 0x1200 sends 0x31200.
  if (flags & CF_PROMPT)
    SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window),
                static_cast<LPARAM>(id_base | i << 16));
}

// The window is asked by message, so a derived window_proc that handles BM_GETCHECK answers from
// its own field.
bool BUTTON::is_checked() { return (SendMessage(hwnd, BM_GETCHECK, 0, 0) & 1) != 0; }
bool BUTTON::is_indeterminate() { return (SendMessage(hwnd, BM_GETCHECK, 0, 0) & 2) != 0; }

int BUTTON::on_command(WPARAM, LPARAM)
{
  press(PRESS_COMMAND);
  return 0;
}

LRESULT BUTTON::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_ENABLE:
    case WM_KILLFOCUS:
      paint();
      return 0;
    case WM_SETFOCUS:
      if (flags & CF_REFUSES_FOCUS) {
        // wParam is the window that just lost the focus, so this hands it straight back.
        SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
      }
      if (button_type(window) == BS_RADIOBUTTON && (flags & CF_CLICKED))
        SendMessage(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                    reinterpret_cast<LPARAM>(window));
      // The dialog moves its default frame to a push button that takes the focus.
      default_proc(window, message, wParam, lParam);
      paint();
      return 0;
    case WM_KEYDOWN:
      // A held key repeats WM_KEYDOWN; testing `pressing` lets just the first one start the hold,
      // and keeps the space bar out of a mouse hold.
      if (wParam == VK_SPACE && pressing == 0) {
        state |= 6;
        pressing = PRESS_SPACE;
        paint();
        if (options & BO_AUTO_REPEAT) {
          SetTimer(window, repeat_timer, GetDoubleClickTime(), nullptr);
          state |= 8;
        }
        return 0;
      }
      return default_proc(window, message, wParam, lParam);
    case WM_KEYUP:
      // In a dialog the arrow keys move the focus on key down, so the key up reaches the button
      // just arrived at and presses it.
      if (pressing == PRESS_SPACE || (button_type(window) == BS_AUTORADIOBUTTON && is_arrow(wParam))) {
        state &= static_cast<BYTE>(~6);
        if (!press(pressing)) paint();
        if (options & BO_AUTO_REPEAT) KillTimer(window, repeat_timer);
        pressing = 0;
        return 0;
      }
      return default_proc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      if ((message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) && (wParam & MK_SHIFT))
        return default_proc(window, message, wParam, lParam);
      // With the capture, the release arrives here even when the pointer has left the window.
      SetCapture(window);
      if (GetFocus() != window) SetFocus(window);
      state |= 6;
      // The mask keeps the mouse button bits, which equal PRESS_LEFT, PRESS_RIGHT and
      // PRESS_MIDDLE. It drops the Shift and Ctrl bits 4 and 8, which would read as PRESS_SPACE
      // and PRESS_COMMAND: a left click with Shift arrives as 5 and is stored as 1.
      pressing = static_cast<BYTE>(wParam & 0x13);
      if (pressing & accepted) paint();
      if (options & BO_AUTO_REPEAT) {
        SetTimer(window, repeat_timer, GetDoubleClickTime(), nullptr);
        state |= 8;
      }
      return 0;
    case WM_MOUSEMOVE:
      if (pressing != 0 && pressing != PRESS_SPACE) {
        RECT r;
        GetClientRect(window, &r);
        bool in = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
        // Bit 4 has to change before paint, which reads it through held_inside; bit 2 follows
        // after the comparison. A hold thus repaints on crossing the edge, not on every move.
        state = static_cast<BYTE>(in ? (state | 4) : (state & ~4));
        bool drawn = (state & 2) != 0;
        if ((pressing & accepted) && in != drawn) paint();
        state = static_cast<BYTE>(in ? (state | 2) : (state & ~2));
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
      ReleaseCapture();
      RECT r;
      GetClientRect(window, &r);
      bool in = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
      if (pressing != 0 && pressing != PRESS_SPACE && (pressing & accepted) && in) {
        // Recorded before press runs, so this entry precedes whatever the press itself causes to
        // be recorded.
        if (!(flags & CF_NO_RELEASE_RECORD) && macro_state == MACRO_RECORDING)
          macro_record(this, MACRO_BUTTON, nullptr, "%", static_cast<int>(pressing));
        // The hold is cleared before press, since press sends messages that can bring further
        // input to this same button.
        state &= static_cast<BYTE>(~6);
        int buttons = pressing;
        pressing = 0;
        if (press(buttons)) paint();
      } else if (pressing != 0 && pressing != PRESS_SPACE) {
        // A release outside, or of a button that `accepted` leaves out, ends the hold without a
        // press.
        state &= static_cast<BYTE>(~6);
        pressing = 0;
        paint();
      }
      if (options & BO_AUTO_REPEAT) KillTimer(window, repeat_timer);
      state &= static_cast<BYTE>(~6);
      if (pressing != PRESS_SPACE) pressing = 0;
      return 0;
    }
    case BM_CLICK:
    case MSG_LEGACY_CLICK:
      press(PRESS_CLICK);
      return 0;
    case WM_TIMER:
      if (wParam != repeat_timer) return default_proc(window, message, wParam, lParam);
      // The first tick swaps the long wait for a 60 ms interval, as SetTimer with the same id
      // replaces the timer. With a double-click time of 500 ms the parent hears at about 500, 560
      // and 620 ms. Ticks send a note and do not call press.
      if (state & 8) {
        state &= static_cast<BYTE>(~8);
        SetTimer(window, repeat_timer, 60, nullptr);
      }
      SendMessage(GetParent(window), MSG_BUTTON_NOTE, static_cast<WPARAM>(GetDlgCtrlID(window)), 0x200000);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so that paint draws the new one.
      LRESULT r = default_proc(window, message, wParam, lParam);
      paint();
      return r;
    }
    case BM_SETSTATE:
    case MSG_LEGACY_SETSTATE:
      SetFocus(window);
      return 0;
    case WM_ERASEBKGND:
      // Claiming the erase as done avoids a flash of background before paint covers the whole
      // face.
      return 1;
    case WM_PAINT: {
      // The face is drawn whole through a memory bitmap; the paint only validates.
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      paint();
      return 0;
    }
    default:
      return default_proc(window, message, wParam, lParam);
  }
}

// ---- CHECKBTN

CHECKBTN::CHECKBTN(HWND window, int) : BUTTON(window)
{
  DWORD t = button_type(window);
  is_radio = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  options |= BO_EMBOSS_DISABLED;
}

CHECKBTN::CHECKBTN(HWND window) : CHECKBTN(window, 0)
{
  // Read before subclass, while the system button still answers; afterwards window_proc would
  // return `check` itself.
  check = static_cast<int>(SendMessage(window, BM_GETCHECK, 0, 0));
  flags = CF_CLICKED;
  set_button_font(window);
  subclass();
}

CHECKBTN::CHECKBTN(FORM* form, HWND window, const char* text) : CHECKBTN(window, 0)
{
  const char* p = parse_control_text(text);
  if (p) {
    std::string f = take_field(p);
    // For a bound control the first field is the width letter and the variable comes from the
    // form's arguments. Otherwise the field is the initial check, or * to take that from the
    // arguments too. `check` is set directly because the window is not subclassed until finish.
    if (flags & (CF_D | CF_U)) {
      width = width_field(f);
      var = form->next_pointer<void>();
      check = static_cast<int>(read_var());
    } else if (f == "*") {
      check = static_cast<int>(form->next_value());
    } else {
      check = int_field(f);
    }
    if (p[-1] == ',') SetWindowText(window, p);
  }
  finish();
}

void CHECKBTN::finish()
{
  inflate(1);
  set_button_font(hwnd);
  subclass();
}

CHECKBTN::~CHECKBTN() { unsubclass(); }

std::int32_t CHECKBTN::read_var() const { return read_sized(var, width); }

void CHECKBTN::write_var(std::int32_t value) { write_sized(var, width, value); }

void CHECKBTN::bind(void* variable, char width_letter)
{
  flags |= CF_D;
  var = variable;
  width = width_letter;
  // Comes last because it reads through both var and width.
  exchange(1);
}

LRESULT CHECKBTN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SETCURSOR:
      if (flags & CF_PROMPT)
        SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window),
                    static_cast<LPARAM>(get_id()));
      return BUTTON::window_proc(window, message, wParam, lParam);
    case BM_GETCHECK:
    case WM_USER:
      return check;
    case BM_SETCHECK:
    case WM_USER + 1: {
      int v = static_cast<int>(wParam);
      // Equal values stop here, with no repaint and no write. When exchange(1) sends this message
      // and CF_D is set, the change passes on to exchange(0), which writes and sends nothing, so
      // the two cannot loop.
      if (v != check) {
        check = v;
        if (flags & CF_D) exchange(0);
        paint();
        // The tab stop follows the check, so Tab enters a radio group at its checked button.
        if (is_radio) {
          LONG style = GetWindowLong(window, GWL_STYLE);
          SetWindowLong(window, GWL_STYLE,
                        check ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
        }
      }
      return 0;
    }
    case BM_GETSTATE:
    case WM_USER + 2:
      // The check sits in the low bits, with 4 for held and 8 for focus: a checked button that has
      // the focus gives 9.
      return check | (held_inside() ? 4 : 0) | (GetFocus() == window ? 8 : 0);
    default:
      return BUTTON::window_proc(window, message, wParam, lParam);
  }
}

bool CHECKBTN::press(int)
{
  int old = check;
  DWORD t = button_type(hwnd);
  if (t == BS_AUTORADIOBUTTON) {
    SendMessage(hwnd, BM_SETCHECK, 1, 0);
    // The group runs back to its WS_GROUP button and on to the next one.
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_GROUP))
      for (HWND w = GetWindow(hwnd, GW_HWNDPREV); w && button_type(w) == BS_AUTORADIOBUTTON;
           w = GetWindow(w, GW_HWNDPREV)) {
        // Each neighbour is cleared by message so that its own object updates its variable and tab
        // stop. Among A, B, C, D with WS_GROUP on A and D, pressing C clears B and A and stops
        // there; the forward loop ends at D, untouched.
        SendMessage(w, BM_SETCHECK, 0, 0);
        if (GetWindowLong(w, GWL_STYLE) & WS_GROUP) break;
      }
    for (HWND w = GetWindow(hwnd, GW_HWNDNEXT);
         w && button_type(w) == BS_AUTORADIOBUTTON && !(GetWindowLong(w, GWL_STYLE) & WS_GROUP);
         w = GetWindow(w, GW_HWNDNEXT))
      SendMessage(w, BM_SETCHECK, 0, 0);
  } else if (t == BS_AUTOCHECKBOX) {
    SendMessage(hwnd, BM_SETCHECK, check ? 0 : 1, 0);
  }
  HWND parent = GetParent(hwnd);
  // Sent after the checks have settled, so a parent that queries the group sees the final state.
  // Types that are not automatic arrive with `check` unchanged, which leaves the change to the
  // parent.
  if (flags & CF_CLICKED)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(get_id(), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  // The low word carries the old check above the new one: going from 0 to 1 sends 0xFFFF0001, from
  // 1 to 0 0xFFFF0100.
  if (flags & CF_L)
    SendMessage(parent, MSG_BUTTON_NOTE, static_cast<WPARAM>(get_id()),
                static_cast<LPARAM>(0xFFFF0000u | (old & 0xFF) << 8 | (check & 0xFF)));
  if (flags & CF_E) send_form_command(hwnd, get_id());
  return true;
}

void CHECKBTN::paint() { draw_check_face(hwnd, is_checked(), is_radio != 0, held_inside(), options); }

void CHECKBTN::exchange(int direction)
{
  if (!(flags & CF_BOUND)) return;
  if (direction == 1)
    SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>(read_var()), 0);
  else
    write_var(check);
}

// ---- CHECKFLAG

CHECKFLAG::CHECKFLAG(FORM* form, HWND window, const char* text) : CHECKBTN(window, 0)
{
  is_radio = 0;
  options |= BO_EMBOSS_DISABLED | BO_HIDE_DISABLED_MARK;
  const char* p = parse_control_text(text);
  if (p) {
    std::string f = take_field(p);
    if (flags & (CF_D | CF_U)) {
      width = width_field(f);
      var = form->next_pointer<void>();
    }
    // A comma after the first field announces a mask even if nothing follows it; the mask is then
    // 0.
    if (*p || p[-1] == ',') {
      std::string m = take_field(p);
      mask = m == "*" ? static_cast<int>(form->next_value()) : int_field(m);
      if (p[-1] == ',') SetWindowText(window, p);
    }
    check = (read_var() & mask) != 0;
  }
  finish();
}

void CHECKFLAG::exchange(int direction)
{
  if (!(flags & CF_BOUND)) return;
  // The variable is read afresh, so bits outside the mask survive. With 0x0A and mask 0x02,
  // clearing the box writes 0x08. Where a mask has several bits, one of them shows the box as
  // checked, and checking it sets them all.
  std::int32_t v = read_var();
  if (direction == 1)
    SendMessage(hwnd, BM_SETCHECK, (v & mask) ? 1 : 0, 0);
  else
    write_var(check ? (v | mask) : (v & ~mask));
}

// ---- CHECKGROUP

CHECKGROUP::CHECKGROUP(FORM* form, HWND first_window, const char* text, int n) : BUTTON(first_window)
{
  first = first_window;
  DWORD t = button_type(first);
  is_radio = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  // The low byte is left free for the button index that join_run adds: first id 0x1203 gives base
  // 0x1200.
  id_base = GetDlgCtrlID(first) & ~0xFF;
  count = n;
  // `value` and enable_mask are 16 bits wide with one bit to a button, hence the limit.
  if (count > 16) {
    alert_error("CHECKGROUP (%04X) declared with %d buttons!", static_cast<unsigned>(id_base), n);
    count = 16;
  }
  options |= BO_EMBOSS_DISABLED;
  flags = CF_CLICKED;
  const char* p = parse_control_text(text);
  if (p) {
    std::string f = take_field(p);
    width = width_field(f);
    WORD low_mask = width == 'B' ? 0xFF : 0xFFFF;
    if (flags & (CF_D | CF_U)) {
      var = form->next_pointer<void>();
      value = static_cast<WORD>(static_cast<std::uint32_t>(read_sized(var, width)) & low_mask);
    } else if (f == "*") {
      value = static_cast<WORD>(form->next_value() & low_mask);
    }
    if (*p || p[-1] == ',') {
      std::string m = take_field(p);
      enable_mask = static_cast<WORD>(m == "*" ? form->next_value() : int_field(m));
      if (p[-1] == ',') SetWindowText(first, p);
    }
  }
  HWND w = first;
  for (int i = 0; i < count && w; ++i, w = GetWindow(w, GW_HWNDNEXT)) {
    // A button is enabled if both its style and its mask bit allow it. This comes before join_run,
    // while WM_ENABLE still goes to the window's earlier procedure and not to paint.
    bool on = !(GetWindowLong(w, GWL_STYLE) & WS_DISABLED) && (enable_mask & (1u << i));
    EnableWindow(w, on);
    join_run(windows, w, id_base);
    if (is_radio) {
      LONG style = GetWindowLong(w, GWL_STYLE);
      SetWindowLong(w, GWL_STYLE,
                    i == value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
    set_button_font(w);
  }
  // The sibling windows can run out before n is reached, and the loops that index `windows` by
  // count need the true size.
  count = static_cast<int>(windows.size());
  hwnd = first;
}

CHECKGROUP::~CHECKGROUP()
{
  // This mirrors join_run: windows from index 1 on were shared, and first alone was subclassed, so
  // hwnd returns to it before unsubclass.
  for (std::size_t i = 1; i < windows.size(); ++i) unshare_window(windows[i]);
  hwnd = first;
  unsubclass();
}

int CHECKGROUP::index_of(HWND window) const { return run_index(windows, window); }

int CHECKGROUP::get_id() { return id_base; }
int CHECKGROUP::macro_code() { return GetDlgCtrlID(hwnd) & 0xFF; }

HWND CHECKGROUP::button_window(int i) { return i >= 0 && i < count ? windows[static_cast<std::size_t>(i)] : nullptr; }

void CHECKGROUP::set_focus()
{
  for (HWND w : windows)
    if (GetWindowLong(w, GWL_STYLE) & WS_TABSTOP) {
      hwnd = w;
      SetFocus(w);
      return;
    }
  hwnd = first;
}

LRESULT CHECKGROUP::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The shared methods act on hwnd, so it names the message's window for the length of the call.
  // Nested messages save and restore it in the same way.
  HWND saved = hwnd;
  hwnd = window;
  int i = index_of(window);
  LRESULT r = 0;
  switch (message) {
    case WM_SETCURSOR:
      prompt_run_button(window, id_base, i);
      r = BUTTON::window_proc(window, message, wParam, lParam);
      break;
    case BM_GETCHECK:
    case WM_USER:
      // `value` is the index of the checked button in a radio group, and a bit set otherwise: with
      // check boxes, 5 means buttons 0 and 2 are on.
      r = is_radio ? (value == i ? 1 : 0) : ((value >> i) & 1);
      break;
    case BM_SETCHECK:
    case MSG_LEGACY_SETSTATE: {
      WORD v = value;
      if (is_radio) {
        // A zero wParam leaves a radio group as it is; the check moves when another button is set.
        if (wParam) v = static_cast<WORD>(i);
      } else {
        WORD bit = static_cast<WORD>(1u << i);
        // Zero clears the bit, -1 toggles it and other values set it. With value 5, sending -1 to
        // button 1 gives 7.
        if (wParam == 0)
          v = static_cast<WORD>(v & ~bit);
        else if (static_cast<LPARAM>(wParam) == -1 || wParam == static_cast<WPARAM>(-1))
          v ^= bit;
        else
          v |= bit;
      }
      set_value(v);
      r = 0;
      break;
    }
    default:
      r = BUTTON::window_proc(window, message, wParam, lParam);
      break;
  }
  hwnd = saved;
  return r;
}

bool CHECKGROUP::set_value(WORD v)
{
  if (v == value) return false;
  WORD old = value;
  // Stored before the loop because paint reads it.
  value = v;
  HWND saved = hwnd;
  for (int i = 0; i < count; ++i) {
    HWND w = windows[static_cast<std::size_t>(i)];
    // Just the buttons whose look changes are repainted: from 5 to 6 the xor is 3, so buttons 0
    // and 1. A radio value beyond the last button leaves none checked.
    bool changed = is_radio ? (i == old || i == v) : (((old ^ v) >> i) & 1);
    if (!changed) continue;
    if (is_radio) {
      LONG style = GetWindowLong(w, GWL_STYLE);
      SetWindowLong(w, GWL_STYLE,
                    i == v ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
    hwnd = w;
    paint();
  }
  hwnd = saved;
  if (flags & CF_D) exchange(0);
  return true;
}

bool CHECKGROUP::press(int)
{
  int i = index_of(hwnd);
  if (i < 0) return false;
  WORD old = value;
  WORD v = is_radio ? static_cast<WORD>(i) : static_cast<WORD>(value ^ (1u << i));
  // Pressing the radio button that is already checked changes nothing, so the parent is not told.
  // The true returned below still gets the face redrawn without its pressed look.
  if (set_value(v)) {
    HWND parent = GetParent(hwnd);
    if (flags & CF_CLICKED)
      SendMessage(parent, WM_COMMAND, MAKEWPARAM(id_base, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
    if (flags & CF_L)
      SendMessage(parent, MSG_BUTTON_NOTE, static_cast<WPARAM>(id_base),
                  static_cast<LPARAM>(0xFFFF0000u | (old & 0xFF) << 8 | (v & 0xFF)));
  }
  return true;
}

void CHECKGROUP::paint()
{
  int i = index_of(hwnd);
  bool checked = is_radio ? value == i : ((value >> i) & 1) != 0;
  draw_check_face(hwnd, checked, is_radio != 0, held_inside(), options);
}

void CHECKGROUP::exchange(int direction)
{
  if (!(flags & CF_BOUND) || !var) return;
  if (direction == 1) {
    auto v = static_cast<std::uint32_t>(read_sized(var, width));
    // `value` is a WORD, so an L variable supplies its low 16 bits: 0x12345 loads as 0x2345.
    set_value(static_cast<WORD>(width == 'B' ? (v & 0xFF) : (v & 0xFFFF)));
  } else {
    write_sized(var, width, value);
  }
}

void CHECKGROUP::enable_buttons(WORD mask)
{
  for (int i = 0; i < count; ++i) EnableWindow(windows[static_cast<std::size_t>(i)], (mask >> i) & 1);
}

WORD CHECKGROUP::enabled_mask()
{
  WORD m = 0;
  // Bit i stands for button i, the layout enable_buttons takes, so the result can be passed back
  // to restore the buttons.
  for (int i = 0; i < count; ++i)
    if (IsWindowEnabled(windows[static_cast<std::size_t>(i)])) m = static_cast<WORD>(m | 1u << i);
  return m;
}

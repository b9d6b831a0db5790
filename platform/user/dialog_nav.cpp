// Keyboard navigation in dialogs: Tab and Shift+Tab over the tab stops, the
// arrows within a group, Enter, Escape and the '&' mnemonics, and the default
// push button's frame following the focus.
#include <cctype>
#include <vector>

#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
// Turns the keyboard messages of a dialog into focus moves and button commands. IsDialogMessage is
// the entry: it asks the control that got the key, through WM_GETDLGCODE, which keys it keeps, and
// handles the rest as Tab, arrows, Enter, Escape or a mnemonic. Focus moves go through
// focus_control, which ends by letting default_frame_follows restyle the push buttons. No state is
// kept here: child order, styles and the default id are read afresh from the windows each time.
DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
// The control's own style: a dialog not shown yet still has its tab stops.
bool usable(HWND h) { return (style_of(h) & WS_VISIBLE) && IsWindowEnabled(h); }

std::vector<HWND> children_of(HWND dialog)
{
  // The list is a snapshot in z-order, which is also the Tab order, so messages sent while a
  // caller walks it cannot upset the walk.
  std::vector<HWND> out;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// The direct child of the dialog that holds `h`, or null.
HWND child_holding(HWND dialog, HWND h)
{
  // Climbs from a nested window, such as the inner field of a compound control, to the dialog's
  // own child. A window without WS_CHILD ends the climb with null, as does a null `h`.
  while (h && GetParent(h) != dialog) {
    if (!(style_of(h) & WS_CHILD)) return nullptr;
    h = GetParent(h);
  }
  return h;
}

LRESULT dlg_code(HWND h, MSG* m)
{
  // With a message the control can answer for that very key; with null it tells only its general
  // kind.
  return h ? SendMessage(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m)) : 0;
}

bool is_push_code(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void focus_control(HWND dialog, HWND control)
{
  if (!control) return;
  SetFocus(control);
  // A text field reached by the keyboard shows its whole text selected.
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  // The frame comes after SetFocus, so that it overrides whatever the focus change did to the
  // button styles.
  default_frame_follows(dialog, control);
}

void press_command(HWND dialog, int id, HWND control)
{
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the dialog's default, else IDOK.
void press_enter(HWND dialog, HWND focus, LRESULT code)
{
  if (focus && is_push_code(code)) {
    // A disabled focused button swallows Enter; the dialog's default is not pressed in its place.
    if (IsWindowEnabled(focus)) press_command(dialog, GetDlgCtrlID(focus), focus);
    return;
  }
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  // The low word is an id only when the high word carries DC_HASDEFID: 0x534B0002 gives 2, while 0
  // gives IDOK.
  int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
  HWND button = GetDlgItem(dialog, id);
  // A dialog without such a button still gets the command, with a null control; only a disabled
  // button blocks it.
  if (button && !IsWindowEnabled(button)) return;
  press_command(dialog, id, button);
}

// The control whose text carries the mnemonic, searched after the focus and
// wrapping; acts on it and answers whether one was found.
bool take_mnemonic(HWND dialog, HWND focus, char key)
{
  char want = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // mnemonic_of answers 0 for a text without a mnemonic, so a zero key would match all of those.
  if (!want) return false;
  std::vector<HWND> kids = children_of(dialog);
  if (kids.empty()) return false;
  // The search starts one past the focus and so tries the focused child last. With four children
  // and the focus on index 3, start is 4 and the first one tried is 4 % 4 = 0.
  std::size_t start = 0;
  HWND holder = child_holding(dialog, focus);
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == holder) start = i + 1;
  for (std::size_t n = 0; n < kids.size(); ++n) {
    HWND c = kids[(start + n) % kids.size()];
    if (!usable(c)) continue;
    LRESULT code = dlg_code(c, nullptr);
    // With SS_NOPREFIX an '&' in the label is plain text, not a mnemonic.
    if ((code & DLGC_STATIC) && (style_of(c) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
    char text[256];
    GetWindowText(c, text, sizeof text);
    if (mnemonic_of(text) != want) continue;
    if (code & DLGC_STATIC) {
      // A label hands the focus to the tab stop after it.
      HWND next = GetNextDlgTabItem(dialog, c, FALSE);
      if (next) focus_control(dialog, next);
      return true;
    }
    if (code & DLGC_BUTTON) {
      // Check boxes and radio buttons take the focus before the click; a push button is clicked
      // without focus_control.
      if (!is_push_code(code)) focus_control(dialog, c);
      SendMessage(c, BM_CLICK, 0, 0);
      return true;
    }
    focus_control(dialog, c);
    return true;
  }
  return false;
}
}  // namespace

void default_frame_follows(HWND dialog, HWND focus)
{
  if (!dialog || !is_dialog_window(dialog)) return;
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  int def_id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : 0;
  HWND holder = child_holding(dialog, focus);
  bool focus_is_push = holder && is_push_code(dlg_code(holder, nullptr));
  for (HWND c : children_of(dialog)) {
    LRESULT code = dlg_code(c, nullptr);
    if (!is_push_code(code)) continue;
    // Exactly one rule applies to all push buttons: if one holds the focus, it alone looks
    // default; otherwise the one with the default id does.
    bool want_default = focus_is_push ? c == holder : GetDlgCtrlID(c) == def_id;
    bool is_default = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Sent only on a change, so buttons that already look right are not redrawn.
    if (want_default != is_default) SendMessage(c, BM_SETSTYLE, want_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
  std::vector<HWND> kids = children_of(dialog);
  std::vector<HWND> stops;
  for (HWND c : kids)
    if (usable(c) && (style_of(c) & WS_TABSTOP)) stops.push_back(c);
  if (stops.empty()) return control;
  HWND holder = child_holding(dialog, control);
  // Position of the control among all children, so a control that is not a
  // tab stop itself still moves to its neighbours.
  std::size_t at = kids.size();
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == holder) at = i;
  // A control outside the dialog, or null, enters at the first stop, or at the last when going
  // backwards.
  if (at == kids.size()) return previous ? stops.back() : stops.front();
  std::size_t n = kids.size();
  for (std::size_t step = 1; step <= n; ++step) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n = 5,
    // at = 1 and step = 2 backwards, (1 + 5 - 2) % 5 = 4. The last step, n, comes back to the
    // control itself.
    HWND c = kids[(previous ? at + n - step : at + step) % n];
    if (usable(c) && (style_of(c) & WS_TABSTOP)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
  std::vector<HWND> kids = children_of(dialog);
  HWND holder = child_holding(dialog, control);
  std::size_t at = kids.size();
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == holder) at = i;
  if (at == kids.size()) return control;
  // A group runs from the nearest WS_GROUP child at or before the control up to the next one. With
  // WS_GROUP on children 0 and 3, child 1 belongs to 0..2, and going back from 0 wraps to 2.
  std::size_t first = at;
  while (first > 0 && !(style_of(kids[first]) & WS_GROUP)) --first;
  std::size_t end = at + 1;
  while (end < kids.size() && !(style_of(kids[end]) & WS_GROUP)) ++end;
  std::size_t n = end - first;
  std::size_t pos = at - first;
  for (std::size_t step = 1; step < n; ++step) {
    HWND c = kids[first + (previous ? pos + n - step : pos + step) % n];
    if (usable(c)) return c;
  }
  return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* m)
{
  // TRUE means that the message has been dealt with, dispatching included, so the caller must not
  // dispatch it again.
  if (!m || !dialog || !IsWindow(dialog)) return FALSE;
  if (m->hwnd != dialog && !IsChild(dialog, m->hwnd)) return FALSE;
  bool keyish = m->message == WM_KEYDOWN || m->message == WM_CHAR || m->message == WM_SYSCHAR;
  if (keyish) {
    HWND focus = GetFocus();
    if (focus && focus != dialog && !IsChild(dialog, focus)) focus = nullptr;
    LRESULT code = m->hwnd != dialog ? dlg_code(m->hwnd, m) : 0;
    // The control claims this key, so it is delivered before any navigation is tried.
    if (code & DLGC_WANTMESSAGE) {
      TranslateMessage(m);
      DispatchMessage(m);
      return TRUE;
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    if (m->message == WM_KEYDOWN) {
      switch (m->wParam) {
        case VK_TAB:
          // Leaving the switch leads to the ordinary dispatch at the end, which hands the key to
          // the control.
          if (code & DLGC_WANTTAB) break;
          focus_control(dialog, GetNextDlgTabItem(dialog, focus, shift));
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          if (focus) {
            HWND next = GetNextDlgGroupItem(dialog, focus, m->wParam == VK_LEFT || m->wParam == VK_UP);
            if (next && next != focus) focus_control(dialog, next);
          }
          return TRUE;
        case VK_RETURN:
          press_enter(dialog, focus, code);
          return TRUE;
        case VK_ESCAPE:
          press_command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
          return TRUE;
        default:
          break;
      }
    } else if (m->message == WM_SYSCHAR) {
      if (take_mnemonic(dialog, focus, static_cast<char>(m->wParam))) return TRUE;
    } else if (m->message == WM_CHAR) {
      // A plain letter works as a mnemonic only where the control does not take characters; with
      // Alt, as WM_SYSCHAR, it works from text fields too.
      bool wants_chars = (code & DLGC_WANTCHARS) != 0;
      if (!wants_chars && m->wParam > ' ' && take_mnemonic(dialog, focus, static_cast<char>(m->wParam))) return TRUE;
    }
  }
  TranslateMessage(m);
  DispatchMessage(m);
  return TRUE;
}

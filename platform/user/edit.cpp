// The EDIT class: typing, selection by keys and mouse, clipboard keys, the
// text limit, single-line and multi-line fields (CR LF kept as given), and
// the notices to its parent.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/edit.h"
#include "platform/user/stock.h"

namespace {
// Keeps the text, selection, scroll position and one undo step of an edit field in an EDIT record,
// and changes them in answer to window messages. edit_proc creates the record at WM_CREATE,
// handles window, focus and input messages itself and passes the rest to messages(). Typing,
// pasting, cutting and deleting all end in replace_selection, which applies the limit, saves the
// undo step and lays the text out again. Positions are byte offsets into the text, and anchor and
// caret may stand in either order, so code that needs a range takes their min and max.
int length(const EDIT& e) { return static_cast<int>(e.text.size()); }

void notify(EDIT& e, WORD code)
{
  // The parent handles the notice before this returns, so callers send it once the field's state
  // is consistent.
  SendMessage(GetParent(e.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(e.hwnd), code), reinterpret_cast<LPARAM>(e.hwnd));
}

void set_selection(EDIT& e, int anchor, int caret)
{
  anchor = std::clamp(anchor, 0, length(e));
  caret = std::clamp(caret, 0, length(e));
  // An unchanged selection costs no repaint.
  if (anchor == e.anchor && caret == e.caret) return;
  e.anchor = anchor;
  e.caret = caret;
  edit_invalidate(e);
}

// The text a field of this style takes from `s`: case forced, and a
// single-line field keeps only its first line.
std::string filtered(const EDIT& e, const char* s)
{
  std::string out = s ? s : "";
  DWORD style = edit_style(e);
  if (style & ES_UPPERCASE)
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  else if (style & ES_LOWERCASE)
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // For a single-line field "ab\r\ncd" becomes "ab".
  if (!edit_multiline(e)) {
    std::size_t stop = out.find_first_of("\r\n");
    if (stop != std::string::npos) out.resize(stop);
  }
  return out;
}

// Whether the laid-out text still fits a field that does not scroll.
bool fits(EDIT& e)
{
  // The style decides which way may overflow: a scrolling direction takes any amount. Otherwise a
  // single line is measured by width and a multi-line text by rows, so 4 lines of 13 do not fit a
  // height of 50.
  DWORD style = edit_style(e);
  RECT fr = edit_format_rect(e);
  if (!edit_multiline(e)) {
    if (style & ES_AUTOHSCROLL) return true;
    return edit_text_width(e, e.text.c_str(), length(e)) <= fr.right - fr.left;
  }
  if (style & ES_AUTOVSCROLL) return true;
  return static_cast<int>(e.lines.size()) * e.line_height <= fr.bottom - fr.top;
}

// Replaces the selection with `s` (already filtered); false when nothing fitted.
bool replace_selection(EDIT& e, const std::string& s, bool user)
{
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  // The selected text is about to go, so it does not count: limit 10, length 8 and 3 selected
  // leave room for 5. The max covers a limit set below the present length, as EM_LIMITTEXT does
  // not cut the text.
  std::size_t room = static_cast<std::size_t>(std::max(0, e.limit - (length(e) - (hi - lo))));
  std::string put = s.substr(0, std::min(s.size(), room));
  if (put.size() < s.size()) notify(e, EN_MAXTEXT);
  // With a selection the edit goes on even if nothing can be inserted, since the deletion is still
  // a change.
  if (put.empty() && lo == hi) return false;
  std::string before = e.text;
  int before_anchor = e.anchor, before_caret = e.caret;
  e.text.replace(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo), put);
  e.anchor = e.caret = lo + static_cast<int>(put.size());
  // fits() counts e.lines, so the new text must be laid out before the test.
  edit_layout(e);
  // Only edits by the user are refused for lack of space; EM_REPLACESEL passes false. A refusal
  // puts text and selection back and lays them out again, so that e.lines matches the text.
  if (user && !fits(e)) {
    e.text = before;
    e.anchor = before_anchor;
    e.caret = before_caret;
    edit_layout(e);
    MessageBeep(0);
    return false;
  }
  // Saved only once the edit stands, so a refused one leaves the earlier undo step usable.
  e.undo_text = before;
  e.undo_anchor = before_anchor;
  e.undo_caret = before_caret;
  e.can_undo = true;
  e.modified = true;
  edit_update_bars(e);
  edit_scroll_caret(e);
  edit_invalidate(e);
  return true;
}

bool read_only(const EDIT& e) { return (edit_style(e) & ES_READONLY) != 0; }

void copy(EDIT& e)
{
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  // Leaving early on an empty selection keeps what the clipboard already holds.
  if (lo == hi || !OpenClipboard(e.hwnd)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(hi - lo) + 1);
  if (auto* p = static_cast<char*>(GlobalLock(h))) {
    std::memcpy(p, e.text.data() + lo, static_cast<std::size_t>(hi - lo));
    p[hi - lo] = 0;
    GlobalUnlock(h);
    // From here the clipboard owns the block, so it is not freed.
    SetClipboardData(CF_TEXT, h);
  }
  CloseClipboard();
}

bool paste(EDIT& e)
{
  if (read_only(e) || !OpenClipboard(e.hwnd)) return false;
  std::string s;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      // The length is bounded by the block's size, as the data may come without a terminating
      // zero.
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  // Closed before the text is replaced, because the notices sent then run the parent's code, which
  // may want the clipboard itself.
  CloseClipboard();
  return !s.empty() && replace_selection(e, filtered(e, s.c_str()), true);
}

// The cast matters: a char above 0x7F may be negative, which isalnum does not accept.
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Skips separators first and then the word before them, giving a word's start: in "foo, bar"
// position 5 leads to 0.
int word_left(const EDIT& e, int pos)
{
  while (pos > 0 && !is_word(e.text[static_cast<std::size_t>(pos - 1)])) --pos;
  while (pos > 0 && is_word(e.text[static_cast<std::size_t>(pos - 1)])) --pos;
  return pos;
}

int word_right(const EDIT& e, int pos)
{
  // The mirror order, first the rest of the word and then the separators, ends at the start of the
  // next word: in "foo, bar" position 0 leads to 5.
  int n = length(e);
  while (pos < n && is_word(e.text[static_cast<std::size_t>(pos)])) ++pos;
  while (pos < n && !is_word(e.text[static_cast<std::size_t>(pos)])) ++pos;
  return pos;
}

// One character to the left or right, a CR LF as one step.
int step(const EDIT& e, int pos, int dir)
{
  // Treating CR LF as one keeps the caret from landing between the two bytes: in "a\r\nb" a step
  // right from 1 gives 3, and a step left from 3 gives 1.
  const std::string& t = e.text;
  if (dir < 0) {
    if (pos >= 2 && t.compare(static_cast<std::size_t>(pos - 2), 2, "\r\n") == 0) return pos - 2;
    return std::max(0, pos - 1);
  }
  if (pos + 2 <= length(e) && t.compare(static_cast<std::size_t>(pos), 2, "\r\n") == 0) return pos + 2;
  return std::min(length(e), pos + 1);
}

int vertical_move(const EDIT& e, int lines)
{
  POINT p = edit_pos_to_point(e, e.caret);
  // Half a line is added so that the point falls well inside the target row and not on its border.
  // The x is that of the caret now; no column is remembered between moves.
  p.y += lines * e.line_height + e.line_height / 2;
  int li = edit_line_of(e, e.caret) + lines;
  // Moving above the first line goes to the start of the text, and below the last line to its end.
  if (li < 0) return 0;
  if (li >= static_cast<int>(e.lines.size())) return length(e);
  return edit_point_to_pos(e, p);
}

bool edited(EDIT& e, bool changed)
{
  // EN_CHANGE goes out only for an edit that took effect, so refused or empty ones stay silent.
  if (changed) notify(e, EN_CHANGE);
  return changed;
}

void key_down(EDIT& e, WPARAM vk)
{
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool multi = edit_multiline(e);
  // Cases that move the caret set `to` and break to the shared selection code at the end; editing
  // cases and ignored keys return directly.
  int to = e.caret;
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  int li = edit_line_of(e, e.caret);
  // At least one row, so that Page Up and Page Down still move in a field lower than a line.
  int rows = std::max(1, static_cast<int>(edit_format_rect(e).bottom) / e.line_height);
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow first collapses a selection to its edge: with 2..5 selected, Left
      // goes to 2 and Right to 5.
      to = ctrl ? word_left(e, e.caret) : (!shift && lo != hi ? lo : step(e, e.caret, -1));
      break;
    case VK_RIGHT:
      to = ctrl ? word_right(e, e.caret) : (!shift && lo != hi ? hi : step(e, e.caret, 1));
      break;
    case VK_UP:
      if (!multi) return;
      to = vertical_move(e, -1);
      break;
    case VK_DOWN:
      if (!multi) return;
      to = vertical_move(e, 1);
      break;
    case VK_PRIOR:
      if (!multi) return;
      to = vertical_move(e, -rows);
      break;
    case VK_NEXT:
      if (!multi) return;
      to = vertical_move(e, rows);
      break;
    case VK_HOME:
      to = (ctrl || !multi) ? 0 : e.lines[static_cast<std::size_t>(li)].start;
      break;
    case VK_END:
      to = (ctrl || !multi) ? length(e) : e.lines[static_cast<std::size_t>(li)].end;
      break;
    case VK_DELETE:
      if (read_only(e)) return;
      // Shift+Delete cuts. With nothing selected both calls do nothing.
      if (shift) {
        copy(e);
        edited(e, replace_selection(e, "", true));
        return;
      }
      // With no selection the next character is selected and then deleted, a CR LF as a whole. At
      // the end of the text the selection stays empty and nothing changes.
      if (lo == hi) set_selection(e, e.caret, step(e, e.caret, 1));
      edited(e, replace_selection(e, "", true));
      return;
    case VK_INSERT:
      if (ctrl) copy(e);
      if (shift) edited(e, paste(e));
      return;
    default:
      return;
  }
  // Shift leaves the anchor where it is and extends the selection; without it both ends meet at
  // the new position.
  set_selection(e, shift ? e.anchor : to, to);
  edit_scroll_caret(e);
}

void character(EDIT& e, WPARAM ch)
{
  bool multi = edit_multiline(e);
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  switch (ch) {
    case 0x03:  // Ctrl+C
      copy(e);
      return;
    case 0x16:  // Ctrl+V
      edited(e, paste(e));
      return;
    case 0x18:  // Ctrl+X
      if (read_only(e)) return;
      copy(e);
      edited(e, replace_selection(e, "", true));
      return;
    case 0x1A:  // Ctrl+Z
      // Sent as a message, so the key and the WM_UNDO command share one path.
      SendMessage(e.hwnd, WM_UNDO, 0, 0);
      return;
    default:
      break;
  }
  // Copy has been handled above and stays possible in a read-only field. Only keys that would have
  // changed the text beep.
  if (read_only(e)) {
    if (ch >= 0x20 || ch == 0x08) MessageBeep(0);
    return;
  }
  if (ch == 0x08) {
    // The selection is made from the step back up to the caret, so Backspace at a line's start
    // removes the whole CR LF.
    if (lo == hi) set_selection(e, step(e, e.caret, -1), e.caret);
    edited(e, replace_selection(e, "", true));
    return;
  }
  if (ch == '\r' || ch == '\n') {
    // Either character is stored as CR LF, the form the line stepping relies on.
    if (multi) edited(e, replace_selection(e, "\r\n", true));
    return;
  }
  if (ch == '\t' && multi) {
    edited(e, replace_selection(e, "\t", true));
    return;
  }
  // Other control characters are dropped, among them a tab in a single-line field.
  if (ch < 0x20) return;
  char s[2] = {static_cast<char>(ch), 0};
  edited(e, replace_selection(e, filtered(e, s), true));
}

void mouse_down(EDIT& e, LPARAM lParam, WPARAM keys)
{
  // The focus comes first, since losing it later would end the drag begun below.
  if (GetFocus() != e.hwnd) SetFocus(e.hwnd);
  int pos = edit_point_to_pos(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  set_selection(e, (keys & MK_SHIFT) ? e.anchor : pos, pos);
  e.selecting = true;
  // The capture keeps moves and the button release coming here when the pointer leaves the field.
  SetCapture(e.hwnd);
}

void mouse_move(EDIT& e, LPARAM lParam)
{
  if (!e.selecting) return;
  int pos = edit_point_to_pos(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  set_selection(e, e.anchor, pos);
  // Following the caret lets a drag beyond the edge scroll the text.
  edit_scroll_caret(e);
}

LRESULT dialog_code(const EDIT& e, LPARAM lParam)
{
  // A single-line field claims characters and arrows only, which leaves Tab, Enter and Escape to
  // the dialog. DLGC_HASSETSEL makes keyboard navigation select the whole text on arrival.
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!edit_multiline(e)) return code;
  // Enter, Escape and Tab stay the dialog's unless Ctrl is held (or, for
  // Enter, the field wants it).
  auto* m = reinterpret_cast<const MSG*>(lParam);
  // Alt+letters are the dialog's mnemonics; the field types nothing with Alt held.
  if (m && (m->message == WM_SYSCHAR || m->message == WM_SYSKEYDOWN)) return code;
  if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR)) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    WPARAM k = m->wParam;
    if (k == VK_ESCAPE) return code;
    if (k == VK_TAB && !ctrl) return code;
    if (k == VK_RETURN && !ctrl && !(edit_style(e) & ES_WANTRETURN)) return code;
  }
  // This is the same bit that IsDialogMessage tests as DLGC_WANTMESSAGE, so the key skips
  // navigation altogether.
  return code | DLGC_WANTALLKEYS;
}

void scroll(EDIT& e, UINT message, WPARAM wParam)
{
  int code = LOWORD(wParam);
  RECT fr = edit_format_rect(e);
  int rows = std::max(1, static_cast<int>(fr.bottom - fr.top) / e.line_height);
  SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  if (message == WM_VSCROLL) {
    int top = e.first_line;
    if (code == SB_LINEUP) --top;
    if (code == SB_LINEDOWN) ++top;
    if (code == SB_PAGEUP) top -= rows;
    if (code == SB_PAGEDOWN) top += rows;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
      GetScrollInfo(e.hwnd, SB_VERT, &si);
      // The position is asked for because the message itself carries only 16 bits of it.
      top = si.nTrackPos;
    }
    // The last page stays full: with 30 lines and 10 visible rows the top goes no further than 20.
    top = std::clamp(top, 0, std::max(0, static_cast<int>(e.lines.size()) - rows));
    if (top == e.first_line) return;
    e.first_line = top;
  } else {
    int width = static_cast<int>(fr.right - fr.left);
    int x = e.x_offset;
    if (code == SB_LINELEFT) x -= e.char_widths['x'];
    if (code == SB_LINERIGHT) x += e.char_widths['x'];
    if (code == SB_PAGELEFT) x -= width;
    if (code == SB_PAGERIGHT) x += width;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
      GetScrollInfo(e.hwnd, SB_HORZ, &si);
      x = si.nTrackPos;
    }
    // Only the left side is bounded here.
    x = std::max(0, x);
    if (x == e.x_offset) return;
    e.x_offset = x;
  }
  edit_update_bars(e);
  edit_invalidate(e);
}

void set_text(EDIT& e, const char* s)
{
  // The text is kept as given: the limit applies to replace_selection, not to a text set as a
  // whole. Selection, scrolling, the modified mark and undo all start over, as they refer to the
  // old text.
  e.text = s ? s : "";
  e.anchor = e.caret = 0;
  e.x_offset = 0;
  e.first_line = 0;
  e.modified = false;
  e.can_undo = false;
  edit_layout(e);
  edit_update_bars(e);
  edit_invalidate(e);
}

LRESULT messages(EDIT& e, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND hwnd = e.hwnd;
  int n = length(e);
  switch (message) {
    case WM_SETTEXT:
      set_text(e, reinterpret_cast<const char*>(lParam));
      // Only a single-line field reports a text set by the program.
      if (!edit_multiline(e)) notify(e, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      // The zero test also protects the subtraction below, which would wrap to a huge count.
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminating zero: 4 with "hello" copies "hel" and returns 3.
      std::size_t k = std::min(e.text.size(), static_cast<std::size_t>(wParam - 1));
      std::memcpy(buf, e.text.data(), k);
      buf[k] = 0;
      return static_cast<LRESULT>(k);
    }
    case WM_GETTEXTLENGTH:
      return n;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is left alone.
      e.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
      return 0;
    case EM_GETLIMITTEXT:
      return e.limit;
    case EM_SETSEL: {
      // Cut to 32 bits and taken as signed, so that -1 is recognised however the caller widened
      // it.
      int a = static_cast<int>(static_cast<LONG>(wParam)), b = static_cast<int>(static_cast<LONG>(lParam));
      if (a == -1) {
        set_selection(e, e.caret, e.caret);
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything, with the caret
      // last.
      if (b < 0) b = n;
      set_selection(e, std::clamp(a, 0, n), std::clamp(b, 0, n));
      return 0;
    }
    case EM_GETSEL: {
      DWORD lo = static_cast<DWORD>(std::min(e.anchor, e.caret)), hi = static_cast<DWORD>(std::max(e.anchor, e.caret));
      if (auto* p = reinterpret_cast<DWORD*>(wParam)) *p = lo;
      if (auto* p = reinterpret_cast<DWORD*>(lParam)) *p = hi;
      // The packed result holds 16 bits for each end and stops at 0xFFFF; the pointers receive the
      // full values.
      return MAKELPARAM(static_cast<int>(std::min<DWORD>(lo, 0xFFFF)), static_cast<int>(std::min<DWORD>(hi, 0xFFFF)));
    }
    case EM_REPLACESEL:
      if (replace_selection(e, filtered(e, reinterpret_cast<const char*>(lParam)), false)) notify(e, EN_CHANGE);
      // A caller that passes zero in wParam gets a replacement that cannot be undone.
      if (!wParam) e.can_undo = false;
      return 0;
    case EM_SCROLLCARET:
      edit_scroll_caret(e);
      return TRUE;
    case EM_GETMODIFY:
      return e.modified;
    case EM_SETMODIFY:
      e.modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      LONG s = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE,
                    wParam ? (s | static_cast<LONG>(ES_READONLY)) : (s & ~static_cast<LONG>(ES_READONLY)));
      edit_invalidate(e);
      return TRUE;
    }
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(e.lines.size());
    case EM_GETFIRSTVISIBLELINE:
      // For a single-line field the answer is the first visible character, not a line.
      return edit_multiline(e) ? e.first_line : edit_point_to_pos(e, POINT{edit_format_rect(e).left, 0});
    case EM_LINEINDEX: {
      int li = static_cast<int>(static_cast<LONG>(wParam));
      if (li == -1) li = edit_line_of(e, e.caret);
      if (li < 0 || li >= static_cast<int>(e.lines.size())) return -1;
      return e.lines[static_cast<std::size_t>(li)].start;
    }
    case EM_LINEFROMCHAR: {
      int pos = static_cast<int>(static_cast<LONG>(wParam));
      return edit_line_of(e, pos < 0 ? e.caret : pos);
    }
    case EM_LINELENGTH: {
      int pos = static_cast<int>(static_cast<LONG>(wParam));
      // wParam is a character position and not a line number; a negative one means the caret's
      // line.
      const EDIT_LINE& l = e.lines[static_cast<std::size_t>(edit_line_of(e, pos < 0 ? e.caret : pos))];
      return l.end - l.start;
    }
    case EM_GETLINE: {
      int li = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || li < 0 || li >= static_cast<int>(e.lines.size())) return 0;
      WORD size;
      // The caller puts the buffer's size in its first two bytes. It has to be read before the
      // line is copied over it, and memcpy does so without needing alignment.
      std::memcpy(&size, buf, sizeof size);
      const EDIT_LINE& l = e.lines[static_cast<std::size_t>(li)];
      int k = std::min(static_cast<int>(size), l.end - l.start);
      std::memcpy(buf, e.text.data() + l.start, static_cast<std::size_t>(k));
      // No terminating zero is written; the caller goes by the returned count.
      return k;
    }
    case EM_LINESCROLL:
      if (!edit_multiline(e)) return FALSE;
      // Unlike scroll(), this lets the last line move up to the top of the field.
      e.first_line = std::clamp(e.first_line + static_cast<int>(static_cast<LONG>(lParam)), 0,
                                std::max(0, static_cast<int>(e.lines.size()) - 1));
      e.x_offset = std::max(0, e.x_offset + static_cast<int>(static_cast<LONG>(wParam)) * e.char_widths['x']);
      edit_update_bars(e);
      edit_invalidate(e);
      return TRUE;
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = edit_format_rect(e);
      return 0;
    case WM_CUT:
      if (read_only(e)) return 0;
      copy(e);
      edited(e, replace_selection(e, "", true));
      return 0;
    case WM_COPY:
      copy(e);
      return 0;
    case WM_PASTE:
      edited(e, paste(e));
      return 0;
    case WM_CLEAR:
      if (!read_only(e)) edited(e, replace_selection(e, "", true));
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (!e.can_undo || read_only(e)) return FALSE;
      // Undo swaps the present text and selection with the saved ones and leaves can_undo set, so
      // a second undo brings the edit back.
      std::string t = e.text;
      int a = e.anchor, c = e.caret;
      e.text = e.undo_text;
      e.anchor = e.undo_anchor;
      e.caret = e.undo_caret;
      e.undo_text = t;
      e.undo_anchor = a;
      e.undo_caret = c;
      edit_layout(e);
      edit_update_bars(e);
      edit_scroll_caret(e);
      edit_invalidate(e);
      notify(e, EN_CHANGE);
      return TRUE;
    }
    case EM_CANUNDO:
      return e.can_undo;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
}  // namespace

// The window's extra bytes hold the record's pointer at offset 0. It is null before WM_CREATE has
// been handled and again from WM_NCDESTROY on.
EDIT* edit_of(HWND hwnd) { return reinterpret_cast<EDIT*>(GetWindowLongPtr(hwnd, 0)); }

// Read from the window each time, so a style changed later, as by EM_SETREADONLY, counts at once.
DWORD edit_style(const EDIT& e) { return static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE)); }

bool edit_multiline(const EDIT& e) { return (edit_style(e) & ES_MULTILINE) != 0; }

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  EDIT* e = edit_of(hwnd);
  if (!e) {
    // Windows get messages before WM_CREATE, when there is no record to work on yet.
    if (message != WM_CREATE) return DefWindowProc(hwnd, message, wParam, lParam);
    e = new EDIT;
    e->hwnd = hwnd;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(e));
    // The font is measured before set_text, which lays the text out.
    edit_measure_font(*e);
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // A name can be a resource number in place of a pointer, and must not be read as text then.
    set_text(*e, cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
    return 0;
  }
  switch (message) {
    case WM_NCDESTROY:
      // The slot is cleared before the record goes, so a message that still arrives falls to
      // DefWindowProc and not to freed memory.
      SetWindowLongPtr(hwnd, 0, 0);
      if (e->measure_dc) DeleteDC(e->measure_dc);
      delete e;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wParam);
      edit_measure_font(*e);
      edit_layout(*e);
      if (e->focused) {
        // The caret is as high as a line, so a new font needs a new one.
        CreateCaret(hwnd, nullptr, 1, e->line_height);
        ShowCaret(hwnd);
      }
      edit_update_bars(*e);
      if (lParam) edit_invalidate(*e);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_SETREDRAW:
      e->redraw = wParam != 0;
      if (e->redraw) {
        edit_update_bars(*e);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SIZE:
      edit_layout(*e);
      edit_update_bars(*e);
      edit_invalidate(*e);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erasing as done, which leaves all drawing to edit_paint.
      return 1;
    case WM_PAINT:
      edit_paint(*e);
      return 0;
    case WM_ENABLE:
      edit_invalidate(*e);
      return 0;
    case WM_GETDLGCODE:
      return dialog_code(*e, lParam);
    case WM_SETFOCUS:
      e->focused = true;
      // The caret exists only while the field has the focus; WM_KILLFOCUS destroys it.
      CreateCaret(hwnd, nullptr, 1, e->line_height);
      edit_invalidate(*e);
      ShowCaret(hwnd);
      notify(*e, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->selecting = false;
      DestroyCaret();
      edit_invalidate(*e);
      notify(*e, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      mouse_down(*e, lParam, wParam);
      return 0;
    case WM_LBUTTONDBLCLK: {
      int pos = edit_point_to_pos(*e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // The + 1 counts in the character under the pointer: in "foo bar" position 4 gives word_left
      // from 5, which is 4, and word_right gives 7. From 4 itself word_left would run back to 0.
      set_selection(*e, word_left(*e, std::min(pos + 1, length(*e))), word_right(*e, pos));
      return 0;
    }
    case WM_MOUSEMOVE:
      mouse_move(*e, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting && GetCapture() == hwnd) ReleaseCapture();
      e->selecting = false;
      return 0;
    case WM_CAPTURECHANGED:
      // The capture has passed on, so later moves must not extend the selection.
      e->selecting = false;
      return 0;
    case WM_KEYDOWN:
      key_down(*e, wParam);
      return 0;
    case WM_CHAR:
      character(*e, wParam);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      scroll(*e, message, wParam);
      return 0;
    default:
      return messages(*e, message, wParam, lParam);
  }
}

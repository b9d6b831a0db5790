/*
 * Wraps a Windows edit control by subclassing it, adding the program's fonts, sunken border, data
 * exchange and macro recording. Messages pass through window_proc, which answers some itself,
 * adjusts others and leaves the rest to BASECTRL. Multi-line fields hold CR LF line ends inside
 * but give callers plain "\n", so the conversion happens on both WM_SETTEXT and WM_GETTEXT. The
 * border lies in the parent's area, so it is painted there and the stock painting is kept off it.
 */
#include "winframe/editbox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"

namespace {
// Ceiling for text loaded by Ctrl+L, used when the control reports no limit or a larger one.
constexpr std::size_t cutting_most = 32766;

bool has_bars(HWND window) { return (GetWindowLong(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0; }

// Bare "\n" become "\r\n".
std::string to_crlf(const char* text)
{
  std::string out;
  for (const char* c = text; *c; ++c) {
    // Only a "\n" without a "\r" before it gets one: "a\nb\r\nc" becomes "a\r\nb\r\nc", so
    // converting twice changes nothing.
    if (*c == '\n' && (c == text || c[-1] != '\r')) out.push_back('\r');
    out.push_back(*c);
  }
  return out;
}

// Ctrl+L: the text of CUTTING.TXT, at most `limit` characters; false for a
// missing or empty file or one holding a NUL byte.
bool read_cutting(std::size_t limit, std::string& out)
{
  std::FILE* f = std::fopen("CUTTING.TXT", "rb");
  if (!f) return false;
  char chunk[4096];
  std::size_t n;
  bool ok = true;
  while (ok && out.size() < limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // A NUL would end the text early once it is passed on as a C string. The whole chunk is
    // checked, even the part beyond the limit.
    if (std::memchr(chunk, 0, n)) ok = false;
    out.append(chunk, std::min(n, limit - out.size()));
  }
  std::fclose(f);
  return ok && !out.empty();
}
}  // namespace

// ---- EDITBOX

EDITBOX::EDITBOX(HWND window) : BASECTRL(window)
{
  setup();
  subclass();
}

EDITBOX::~EDITBOX()
{
  // Unsubclassing comes first, so the messages of DestroyWindow no longer reach an object being
  // destroyed. The window goes only if this object owns it and its parent has not already
  // destroyed it.
  unsubclass();
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

bool EDITBOX::multiline() const { return (GetWindowLong(hwnd, GWL_STYLE) & ES_MULTILINE) != 0; }

void EDITBOX::setup()
{
  HFONT f = multiline() ? ctrl_lib.multiline_font : ctrl_lib.edit_font;
  if (f) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  if ((ctrl_lib.flags & LIB_NEW_LOOK) && has_bars(hwnd) && !(flags & CF_NATIVE_3D)) inflate(-1);
}

// For a field whose window the program made itself: the flag set here makes the destructor destroy
// that window, while a wrapped window is left to its dialog.
void EDITBOX::start_own_field(int limit)
{
  flags |= CF_OWNS_WINDOW;
  SendMessage(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  setup();
  subclass();
}

void EDITBOX::clear()
{
  // Redrawing is off so the selection does not flash; switching it on again paints nothing by
  // itself, hence the InvalidateRect.
  SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessage(hwnd, EM_SETSEL, 0, -1);
  SendMessage(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void EDITBOX::set_focus(bool select_all)
{
  SetFocus(hwnd);
  if (select_all && !multiline())
    SendMessage(hwnd, EM_SETSEL, 0, -1);
  else
    SendMessage(hwnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

int EDITBOX::notify(WPARAM wParam, UINT notice)
{
  switch (HIWORD(wParam)) {
    case EN_SETFOCUS:
    case EN_KILLFOCUS:
      if (flags & CF_X) exchange(0);
      break;
    case EN_CHANGE:
      if (flags & CF_D) exchange(0);
      // The parent hears of the change after the exchange; `notice` itself is the message sent,
      // with the field's id.
      if (flags & CF_L) SendMessage(GetParent(hwnd), notice, static_cast<WPARAM>(get_id()), 0);
      break;
  }
  return 0;
}

void EDITBOX::field_label(char* out, std::size_t size)
{
  out[0] = 0;
  char label[28] = "";
  HWND parent = GetParent(hwnd);
  // The label shares the field's id with the low byte cleared: field 0x1203 looks for label
  // 0x1200. A label "&Name:" gives " for Name"; without a label the result is empty.
  if (!parent || !GetDlgItem(parent, get_id() & 0xFF00)) return;
  GetDlgItemText(parent, get_id() & 0xFF00, label, sizeof label);
  std::string cleaned;
  for (const char* c = label; *c; ++c)
    if (*c != '&' && *c != ':') cleaned.push_back(*c);
  if (!cleaned.empty()) std::snprintf(out, size, " for %s", cleaned.c_str());
}

// Copies the text without leading blanks, so "  42" gives "42". At most 31 characters are read, so
// `out` needs room for 32 bytes.
void EDITBOX::number_text(char* out)
{
  char text[32];
  GetWindowText(hwnd, text, sizeof text);
  const char* c = text;
  while (*c == ' ' || *c == '\t') ++c;
  std::memmove(out, c, std::strlen(c) + 1);
}

void EDITBOX::record_click(UINT message, LPARAM lParam)
{
  if (message == WM_LBUTTONDBLCLK) {
    macro_record(this, MACRO_SETFOCUS, nullptr, "$", "ALL");
    SetFocus(hwnd);
    SendMessage(hwnd, EM_SETSEL, 0, -1);
    return;
  }
  RECT c;
  GetClientRect(hwnd, &c);
  int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  // A recorded click keeps only the nearer end, which a macro can repeat whatever the text. In a
  // field 100 wide, x = 30 gives START and x = 50 gives END; multi-line fields compare the height
  // instead.
  bool start = multiline() ? y < (c.top + c.bottom) / 2 : x < (c.left + c.right) / 2;
  macro_record(this, MACRO_SETFOCUS, nullptr, "$", start ? "START" : "END");
  SetFocus(hwnd);
  WPARAM at = start ? 0 : 0x7FFF;
  SendMessage(hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
  // EM_SETSEL moves the caret without scrolling to it.
  SendMessage(hwnd, EM_SCROLLCARET, 0, 0);
}

LRESULT EDITBOX::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SETTEXT:
      if (lParam && multiline()) {
        std::string t = to_crlf(reinterpret_cast<const char*>(lParam));
        return default_proc(window, message, wParam, reinterpret_cast<LPARAM>(t.c_str()));
      }
      break;
    case WM_GETTEXT: {
      if (!multiline()) break;
      // Read with "\n" line ends, always ending in one.
      char* out = reinterpret_cast<char*>(lParam);
      std::size_t size = static_cast<std::size_t>(wParam);
      if (!out || size == 0) return 0;
      LRESULT n = default_proc(window, WM_GETTEXTLENGTH, 0, 0);
      std::string all(static_cast<std::size_t>(n) + 1, '\0');
      default_proc(window, WM_GETTEXT, all.size(), reinterpret_cast<LPARAM>(all.data()));
      std::size_t k = 0;
      // Room is kept for a final "\n" and the NUL. With size 5, "abcdef" stops after "abc" and
      // gives "abc\n"; "ab\r\ncd" gives "ab\n". Empty text stays empty.
      for (std::size_t i = 0; all[i] && k + 2 < size; ++i) {
        if (all[i] == '\r' && all[i + 1] == '\n') continue;
        out[k++] = all[i];
      }
      if (k > 0 && out[k - 1] != '\n') out[k++] = '\n';
      if (k >= size) k = size - 1;
      out[k] = 0;
      return static_cast<LRESULT>(k);
    }
    case WM_CHAR:
      if (!multiline()) break;
      switch (wParam) {
        case 0x0A:  // Ctrl+Enter ends the form with the field's id
          SendMessage(GetParent(window), MSG_FORM_COMMAND, static_cast<WPARAM>(get_id()), 1);
          return 0;
        case 0x05:  // Ctrl+E
          alert_error("Editing text in an external editor is not implemented.");
          return 0;
        case 0x06:  // Ctrl+F
          choose_edit_font();
          // choose_edit_font may have deleted the font this control was using, so the current
          // handle is sent again.
          SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.multiline_font), TRUE);
          InvalidateRect(window, nullptr, TRUE);
          return 0;
        case 0x0C: {  // Ctrl+L
          std::size_t limit = static_cast<std::size_t>(SendMessage(window, EM_GETLIMITTEXT, 0, 0));
          if (limit == 0 || limit > cutting_most) limit = cutting_most;
          std::string text;
          if (read_cutting(limit, text)) {
            // The limit counts the text as held, with CR LF, and splits no pair.
            text = to_crlf(text.c_str());
            // WM_SETTEXT does not apply the control's limit, so the text is cut here. With limit
            // 3, "ab\n" grows to "ab\r\n", is cut to "ab\r" and ends as "ab".
            if (text.size() > limit) text.resize(limit);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            default_proc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
          } else
            MessageBeep(0);
          return 0;
        }
      }
      break;
    case WM_NCPAINT: {
      if (flags & CF_NATIVE_3D) break;
      bool bars = has_bars(window), new_look = (ctrl_lib.flags & LIB_NEW_LOOK) != 0;
      // The stock painting draws the scroll bars; the border goes on afterwards so that it stays
      // on top.
      if (bars) default_proc(window, message, wParam, lParam);
      IBOX box;
      box_in_parent(box);
      DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
      if (new_look && bars) {
        --box.x1;
        --box.y1;
        --box.x2;
        --box.y2;
        // Without the scroll bits draw_3d_border paints the full sunken edge instead of leaving
        // the bottom open. A box of 10,10 to 50,30 moves to 9,9 to 49,29, which puts the edge at
        // 8,8 to 51,31.
        style &= ~(WS_HSCROLL | WS_VSCROLL);
      } else {
        --box.x2;
        --box.y2;
      }
      HWND parent = GetParent(window);
      HDC dc = GetDC(parent);
      draw_3d_border(dc, box, nullptr, style, true);
      ReleaseDC(parent, dc);
      return 0;
    }
    case WM_ERASEBKGND:
      if (IsWindowEnabled(window)) break;
      {
        RECT c;
        GetClientRect(window, &c);
        FillRect(reinterpret_cast<HDC>(wParam), &c, ctrl_lib.face_brush);
      }
      return 1;
    case WM_PAINT: {
      if (!IsWindowEnabled(window) && (flags & CF_OPTION_1)) {
        // Skipping the painting still has to validate the window, or WM_PAINT would keep coming.
        ValidateRect(window, nullptr);
        return 0;
      }
      bool old_look_bars = !(ctrl_lib.flags & LIB_NEW_LOOK) && has_bars(window);
      if ((flags & CF_NATIVE_3D) && !old_look_bars) break;
      // The stock painting stays inside the border.
      RECT u, c, keep;
      GetUpdateRect(window, &u, FALSE);
      GetClientRect(window, &c);
      InflateRect(&c, -1, -1);
      ValidateRect(window, nullptr);
      // The update area is cut down to the client area less one pixel on each side: 0,0 to 100,20
      // becomes 1,1 to 99,19. When nothing remains, the window stays valid and the stock painting
      // has nothing to draw.
      if (IntersectRect(&keep, &u, &c)) InvalidateRect(window, &keep, FALSE);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (macro_state != MACRO_RECORDING) break;
      record_click(message, lParam);
      // The click goes no further, so the stock handling cannot move the caret from the recorded
      // place.
      return 0;
  }
  return BASECTRL::window_proc(window, message, wParam, lParam);
}

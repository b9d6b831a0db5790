// MessageBox: a dialog of the dialog manager with the stock controls: an
// optional system icon, the text, and a row of push buttons (Enter takes the
// focused or default button, Escape and the close box the cancel button, Tab
// and the arrows move the focus, a click takes a button). The program's own
// alerts are forms; this box serves fatal errors and resource failures.
// On the headless display nobody could answer it: the text goes to the error
// stream and the default button answers, unless a test asks for the box.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
auto& box_answer = wm_state.box_answer;
auto& modal_when_headless = wm_state.modal_when_headless;

constexpr int margin = 12;
constexpr int button_w = 75;
constexpr int button_h = 23;
constexpr int button_gap = 8;
constexpr int text_id = 0xFFFF;
constexpr int icon_id = 0xFFFE;
constexpr int icon_size = 32;

struct BOX {
  std::string text;
  std::vector<int> buttons;
  int def = 0;      // index of the default button
  int cancel = -1;  // index of the button Escape and closing take, -1 for none
};

std::vector<int> buttons_of(UINT type)
{
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

const char* label_of(int id)
{
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "&Abort";
    case IDRETRY:
      return "&Retry";
    case IDIGNORE:
      return "&Ignore";
    case IDYES:
      return "&Yes";
    case IDNO:
      return "&No";
    default:
      return "";
  }
}

int default_index(UINT type, std::size_t count)
{
  std::size_t d = (type & MB_DEFMASK) >> 8;
  return static_cast<int>(d < count ? d : 0);
}

LPCSTR icon_of(UINT type)
{
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

// Sizes the box to its text (wrapped at a comfortable width) and places the
// icon, the text and the centred row of buttons.
void lay_out(HWND h, BOX& b)
{
  HWND text = GetDlgItem(h, text_id);
  HWND icon = GetDlgItem(h, icon_id);
  RECT tr{0, 0, 360, 0};
  if (HDC dc = GetDC(text)) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(text, WM_GETFONT, 0, 0)));
    DrawText(dc, b.text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
  }
  int tw = tr.right - tr.left, th = tr.bottom - tr.top;
  int icon_w = icon ? icon_size + margin : 0;
  int count = static_cast<int>(b.buttons.size());
  int row = count * button_w + (count - 1) * button_gap;
  int client_w = std::max(icon_w + tw, row) + 2 * margin;
  int body_h = std::max(th, icon ? icon_size : 0);
  int client_h = body_h + 3 * margin + button_h;
  if (icon) MoveWindow(icon, margin, margin, icon_size, icon_size, FALSE);
  MoveWindow(text, margin + icon_w, margin + (body_h - th) / 2, tw, th, FALSE);
  int left = (client_w - row) / 2;
  for (int i = 0; i < count; ++i)
    MoveWindow(GetDlgItem(h, b.buttons[static_cast<std::size_t>(i)]), left + i * (button_w + button_gap),
               margin * 2 + body_h, button_w, button_h, FALSE);

  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  RECT wr{0, 0, client_w, client_h};
  AdjustWindowRectEx(&wr, style, FALSE, static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)));
  int w = wr.right - wr.left, hh = wr.bottom - wr.top;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetParent(h);
  if (owner && IsWindow(owner)) GetWindowRect(owner, &over);
  SetWindowPos(h, nullptr, over.left + ((over.right - over.left) - w) / 2,
               over.top + ((over.bottom - over.top) - hh) / 2, w, hh, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR box_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  auto* b = reinterpret_cast<BOX*>(GetWindowLongPtr(h, DWLP_USER));
  switch (m) {
    case WM_INITDIALOG: {
      b = reinterpret_cast<BOX*>(l);
      SetWindowLongPtr(h, DWLP_USER, l);
      SetDlgItemText(h, text_id, b->text.c_str());
      lay_out(h, *b);
      SendMessage(h, DM_SETDEFID, static_cast<WPARAM>(b->buttons[static_cast<std::size_t>(b->def)]), 0);
      SetFocus(GetDlgItem(h, b->buttons[static_cast<std::size_t>(b->def)]));
      default_frame_follows(h, GetFocus());
      return FALSE;
    }
    case WM_COMMAND: {
      if (!b) return FALSE;
      int id = LOWORD(w);
      if (id == IDCANCEL && b->cancel >= 0) id = b->buttons[static_cast<std::size_t>(b->cancel)];
      if (std::find(b->buttons.begin(), b->buttons.end(), id) == b->buttons.end()) return TRUE;
      if (id == IDCANCEL && b->cancel < 0) return TRUE;
      EndDialog(h, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int modal_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
  BOX b;
  b.text = text ? text : "";
  b.buttons = buttons_of(type);
  b.def = default_index(type, b.buttons.size());
  for (std::size_t i = 0; i < b.buttons.size(); ++i)
    if (b.buttons[i] == IDCANCEL) b.cancel = static_cast<int>(i);
  if (b.buttons.size() == 1) b.cancel = 0;  // a lone OK also answers Escape

  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 0, 0, caption ? caption : "Error",
                       8, "MS Sans Serif");
  LPCSTR icon_name = icon_of(type);
  HICON icon = icon_name ? LoadIcon(nullptr, icon_name) : nullptr;
  if (icon) t.item(WS_VISIBLE | SS_ICON, 0, 0, 0, 0, 0, static_cast<WORD>(icon_id), 0x82, nullptr, "");
  t.item(WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, 0, static_cast<WORD>(text_id), 0x82, nullptr, "");
  for (std::size_t i = 0; i < b.buttons.size(); ++i)
    t.item(WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON, 0, 0, 0, 0, 0,
           static_cast<WORD>(b.buttons[i]), 0x80, nullptr, label_of(b.buttons[i]));
  const std::vector<BYTE>& bytes = t.bytes();
  // The icon is set before WM_INITDIALOG lays the box out; a dialog's items
  // exist once it is made, so the icon goes in through a creation hook-free
  // path: the STATIC takes STM_SETICON at any time.
  struct ICON_SETTER {
    static INT_PTR proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
      if (m == WM_INITDIALOG) {
        auto* pair = reinterpret_cast<std::pair<BOX*, HICON>*>(l);
        if (pair->second) SendDlgItemMessage(h, icon_id, STM_SETICON, reinterpret_cast<WPARAM>(pair->second), 0);
        SetWindowLongPtr(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(box_proc));
        return box_proc(h, m, w, reinterpret_cast<LPARAM>(pair->first));
      }
      return box_proc(h, m, w, l);
    }
  };
  std::pair<BOX*, HICON> start{&b, icon};
  INT_PTR r = DialogBoxIndirectParamSized(nullptr, bytes.data(), bytes.size(), owner, ICON_SETTER::proc,
                                          reinterpret_cast<LPARAM>(&start));
  return r > 0 ? static_cast<int>(r) : b.buttons[static_cast<std::size_t>(b.def)];
}
}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
  if (box_answer) return box_answer(owner, text, caption, type);
  DISPLAY_BACKEND& d = display();
  bool headless = std::string(d.name()) == "headless";
  if (headless && !modal_when_headless) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    std::vector<int> buttons = buttons_of(type);
    return buttons[static_cast<std::size_t>(default_index(type, buttons.size()))];
  }
  return modal_box(owner, text, caption, type);
}

BOOL MessageBeep(UINT)
{
  if (DISPLAY_BACKEND* b = backend_if_started()) b->beep();
  return TRUE;
}

void set_message_box_answer(MESSAGE_BOX_ANSWER answer) { box_answer = answer; }
void set_message_box_modal_when_headless(bool modal) { modal_when_headless = modal; }

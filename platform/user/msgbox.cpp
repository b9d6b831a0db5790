// MessageBox in its simplest form: a small modal window with the text and a
// row of push buttons (Enter takes the default, Escape the cancel button, the
// arrow keys and Tab move the default, a click takes a button). The program's
// own alerts are forms; this box serves fatal errors and resource failures.
// On the headless display nobody could answer it: the text goes to the error
// stream and the default button answers, unless a test asks for the box.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/wm.h"

namespace {
auto& box_answer = wm_state.box_answer;
auto& modal_when_headless = wm_state.modal_when_headless;

constexpr const char* box_class = "TALO_MessageBox";
constexpr int margin = 12;
constexpr int button_w = 75;
constexpr int button_h = 23;
constexpr int button_gap = 8;

struct BOX {
  std::string text;
  std::vector<int> buttons;
  int current = 0;  // the default button, moved by the arrow keys
  int cancel = -1;  // the button Escape and closing take, -1 for none
  int result = 0;
  RECT text_rect{};
  int buttons_top = 0;
  int buttons_left = 0;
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
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    default:
      return "";
  }
}

int default_index(UINT type, std::size_t count)
{
  std::size_t d = (type & MB_DEFMASK) >> 8;
  return static_cast<int>(d < count ? d : 0);
}

RECT button_rect(const BOX& b, int i)
{
  int x = b.buttons_left + i * (button_w + button_gap);
  return RECT{x, b.buttons_top, x + button_w, b.buttons_top + button_h};
}

BOX* box_of(HWND h) { return reinterpret_cast<BOX*>(GetWindowLongPtr(h, GWLP_USERDATA)); }

void paint_box(HWND h, BOX& b)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) {
    RECT client;
    GetClientRect(h, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FillRect(dc, &client, face);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT tr = b.text_rect;
    DrawText(dc, b.text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX);
    for (int i = 0; i < static_cast<int>(b.buttons.size()); ++i) {
      RECT r = button_rect(b, i);
      FrameRect(dc, &r, frame);
      if (i == b.current) {
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        FrameRect(dc, &inner, frame);
      }
      DrawText(dc, label_of(b.buttons[static_cast<std::size_t>(i)]), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old_font);
    DeleteObject(face);
    DeleteObject(frame);
  }
  EndPaint(h, &ps);
}

LRESULT box_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  BOX* b = box_of(h);
  if (!b) return DefWindowProc(h, m, w, l);
  int count = static_cast<int>(b->buttons.size());
  switch (m) {
    case WM_PAINT:
      paint_box(h, *b);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_SPACE) {
        b->result = b->buttons[static_cast<std::size_t>(b->current)];
      } else if (w == VK_ESCAPE) {
        if (b->cancel >= 0) b->result = b->buttons[static_cast<std::size_t>(b->cancel)];
      } else if (w == VK_LEFT || w == VK_UP) {
        b->current = (b->current + count - 1) % count;
        InvalidateRect(h, nullptr, FALSE);
      } else if (w == VK_RIGHT || w == VK_DOWN || w == VK_TAB) {
        b->current = (b->current + 1) % count;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      for (int i = 0; i < count; ++i) {
        RECT r = button_rect(*b, i);
        if (PtInRect(&r, p)) b->result = b->buttons[static_cast<std::size_t>(i)];
      }
      return 0;
    }
    case WM_CLOSE:
      if (b->cancel >= 0) b->result = b->buttons[static_cast<std::size_t>(b->cancel)];
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}

bool ensure_class()
{
  if (find_class(box_class)) return true;
  WNDCLASS wc{};
  wc.lpfnWndProc = box_proc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = box_class;
  return RegisterClass(&wc) != 0;
}

int modal_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
  BOX b;
  b.text = text ? text : "";
  b.buttons = buttons_of(type);
  b.current = default_index(type, b.buttons.size());
  for (std::size_t i = 0; i < b.buttons.size(); ++i)
    if (b.buttons[i] == IDCANCEL) b.cancel = static_cast<int>(i);
  if (b.buttons.size() == 1) b.cancel = 0;  // a lone OK also answers Escape
  if (!ensure_class()) return b.buttons[static_cast<std::size_t>(b.current)];

  // Measure the text, wrapped at a comfortable width.
  RECT tr{0, 0, 360, 0};
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawText(dc, b.text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  int count = static_cast<int>(b.buttons.size());
  int row = count * button_w + (count - 1) * button_gap;
  int client_w = std::max(static_cast<int>(tr.right - tr.left), row) + 2 * margin;
  int client_h = static_cast<int>(tr.bottom - tr.top) + 3 * margin + button_h;
  b.text_rect = RECT{margin, margin, client_w - margin, margin + (tr.bottom - tr.top)};
  b.buttons_top = b.text_rect.bottom + margin;
  b.buttons_left = (client_w - row) / 2;

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT wr{0, 0, client_w, client_h};
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindow(owner)) GetWindowRect(owner, &over);
  int x = over.left + ((over.right - over.left) - w) / 2;
  int y = over.top + ((over.bottom - over.top) - h) / 2;

  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, box_class, caption ? caption : "Error", style, x, y, w, h, owner,
                            nullptr, nullptr, nullptr);
  int result = b.buttons[static_cast<std::size_t>(b.current)];
  if (box) {
    SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    ShowWindow(box, SW_SHOW);
    SetFocus(box);
    MSG m;
    bool quit = false;
    while (!b.result && IsWindow(box)) {
      if (!GetMessage(&m, nullptr, 0, 0)) {
        quit = true;
        break;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (b.result) result = b.result;
    if (IsWindow(box)) {
      SetWindowLongPtr(box, GWLP_USERDATA, 0);
      if (owner_was_enabled) EnableWindow(owner, TRUE);
      DestroyWindow(box);
    } else if (owner_was_enabled) {
      EnableWindow(owner, TRUE);
    }
    if (quit) PostQuitMessage(static_cast<int>(m.wParam));
  } else if (owner_was_enabled) {
    EnableWindow(owner, TRUE);
  }
  if (owner_was_enabled && IsWindow(owner)) SetActiveWindow(owner);
  return result;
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

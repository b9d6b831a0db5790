// Dialogs from DLGTEMPLATE bytes: the dialog class, its default procedure,
// dialog units and the item helpers.
#include <strings.h>

#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
// Kept behind the three Win32 slots of the dialog's extra bytes.
constexpr int state_slot = static_cast<int>(3 * sizeof(LONG_PTR));

// One record for each dialog, allocated in CreateDialogIndirectParamSized once the window exists
// and deleted at WM_NCDESTROY. The window's extra bytes hold the pointer.
struct DLG_STATE {
  HFONT font = nullptr;
  bool own_font = false;
  // Zero means that the dialog has no default button.
  WORD def_id = 0;
  HWND saved_focus = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

// The class is checked first because the same offset in another window's extra bytes could hold
// anything. The result is also null while the window is still being created and after
// WM_NCDESTROY, so callers have to test it.
DLG_STATE* state_of(HWND dialog)
{
  if (!is_dialog_window(dialog)) return nullptr;
  return reinterpret_cast<DLG_STATE*>(GetWindowLongPtr(dialog, state_slot));
}

// Messages whose DLGPROC answer is the result itself, not DWLP_MSGRESULT.
bool answers_directly(UINT m)
{
  return m == WM_INITDIALOG || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) || m == WM_CTLCOLOR;
}

void set_dialog_focus(HWND dialog, HWND control)
{
  if (!control) return;
  SetFocus(control);
  default_frame_follows(dialog, control);
}

HWND first_focus(HWND dialog)
{
  HWND f = GetNextDlgTabItem(dialog, nullptr, FALSE);
  return f;
}

// Runs when the dialog procedure is absent or returned 0. Cases that end in break go on to
// DefWindowProc.
LRESULT dialog_default(HWND h, UINT m, WPARAM w, LPARAM l)
{
  DLG_STATE* s = state_of(h);
  switch (m) {
    case WM_ERASEBKGND: {
      // The brush is requested with a message, so the dialog procedure can choose the background
      // by answering WM_CTLCOLORDLG.
      auto brush = reinterpret_cast<HBRUSH>(SendMessage(h, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(h)));
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(w), &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      bool window_ground = m == WM_CTLCOLOREDIT || m == WM_CTLCOLORLISTBOX;
      HDC dc = reinterpret_cast<HDC>(w);
      SetTextColor(dc, GetSysColor(window_ground ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(window_ground ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window_ground ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_CLOSE: {
      // Closing is turned into a press of Cancel, and the dialog procedure decides what follows. A
      // disabled Cancel button blocks it; without such a button the command is still sent, with a
      // null control.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(w);
      return 0;
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case DM_GETDEFID:
      return s && s->def_id ? MAKELPARAM(s->def_id, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (s) {
        s->def_id = static_cast<WORD>(w);
        default_frame_follows(h, GetFocus());
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      // With lParam nonzero, wParam is the control itself. Otherwise wParam is a direction: 0
      // moves to the next tab stop, anything else to the previous one.
      HWND to = l ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(h, GetFocus(), w != 0);
      set_dialog_focus(h, to);
      return 0;
    }
    case WM_ACTIVATE:
      if (!s) break;
      if (LOWORD(w) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(h, f)) s->saved_focus = f;
      } else {
        // The remembered control may have been destroyed or moved to another parent in the
        // meantime, so it is checked again before it gets the focus.
        HWND f = s->saved_focus && IsWindow(s->saved_focus) && IsChild(h, s->saved_focus) ? s->saved_focus : nullptr;
        if (!f) f = first_focus(h);
        if (f) set_dialog_focus(h, f);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND f = s && s->saved_focus && IsWindow(s->saved_focus) && IsChild(h, s->saved_focus) ? s->saved_focus
                                                                                             : first_focus(h);
      if (f) set_dialog_focus(h, f);
      return 0;
    }
    case WM_NCDESTROY:
      if (s) {
        // Only a font made by template_font is deleted; a stock font or one given later by
        // WM_SETFONT has another owner. Clearing the slot afterwards makes state_of return null
        // for messages still to come.
        if (s->own_font) DeleteObject(s->font);
        delete s;
        SetWindowLongPtr(h, state_slot, 0);
      }
      break;
    default:
      break;
  }
  return DefWindowProc(h, m, w, l);
}

HFONT template_font(const DLGTEMPLATE_INFO& t, bool* own)
{
  *own = false;
  if (!(t.style & DS_SETFONT)) return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  HFONT f =
      CreateFont(-MulDiv(t.points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, t.face.c_str());
  if (!f) return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  *own = true;
  return f;
}

RECT to_pixels(SIZE units, int x, int y, int cx, int cy)
{
  // Edges are converted, not sizes, so items that touch in dialog units also touch in pixels. With
  // a base width of 7, x 3 and cx 3 give a left of 5 and a right of 11, a width of 6, where
  // converting cx alone would give 5.
  return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4), MulDiv(y + cy, units.cy, 8)};
}
}  // namespace

bool is_dialog_window(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  return w && w->cls && w->cls->name == WC_DIALOG;
}

SIZE dialog_base_units(HFONT font)
{
  HDC dc = GetDC(nullptr);
  if (!dc) return SIZE{8, 16};
  HGDIOBJ old = SelectObject(dc, font ? reinterpret_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, letters, 52, &sz);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The average width over 52 letters, rounded: a total of 364 gives 364 / 26 = 14, then (14 + 1)
  // / 2 = 7. A horizontal dialog unit is a quarter of this width, a vertical one an eighth of the
  // height.
  return SIZE{(sz.cx / 26 + 1) / 2, tm.tmHeight};
}

LONG GetDialogBaseUnits()
{
  SIZE u = dialog_base_units(nullptr);
  return static_cast<LONG>(MAKELPARAM(u.cx, u.cy));
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
  DLG_STATE* s = state_of(dialog);
  if (!s || !rect) return FALSE;
  SIZE u = dialog_base_units(s->font);
  *rect = RECT{MulDiv(rect->left, u.cx, 4), MulDiv(rect->top, u.cy, 8), MulDiv(rect->right, u.cx, 4),
               MulDiv(rect->bottom, u.cy, 8)};
  return TRUE;
}

// The dialog procedure sees a message first, and a nonzero return means it has dealt with it.
// Until the state is attached, messages go directly to dialog_default, so the procedure does not
// see those sent during window creation.
LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(h, DWLP_DLGPROC));
  if (proc && state_of(h)) {
    // Cleared before each call, so a procedure that returns TRUE without setting a result answers
    // 0 and not what an earlier message left there.
    SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(h, m, w, l);
    // The procedure may have destroyed the dialog, and then its window data can no longer be read.
    if (!IsWindow(h)) return r;
    if (r) return answers_directly(m) ? r : GetWindowLongPtr(h, DWLP_MSGRESULT);
  }
  return dialog_default(h, m, w, l);
}

// Builds in a fixed order: window, state and procedure, font, controls, WM_INITDIALOG, and only
// then showing. The procedure can end the dialog's life at several points, hence the repeated
// IsWindow checks, which return null.
HWND CreateDialogIndirectParamSized(HINSTANCE instance, const void* bytes, std::size_t size, HWND owner, DLGPROC proc,
                                    LPARAM param)
{
  DLGTEMPLATE_INFO t;
  std::string error;
  if (!bytes || !read_dialog_template(static_cast<const BYTE*>(bytes), size, t, error)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool own_font = false;
  HFONT font = template_font(t, &own_font);
  SIZE units = dialog_base_units(font);

  // Visibility is held back until WM_INITDIALOG has run, so the dialog does not appear half built.
  DWORD style = t.style & ~WS_VISIBLE;
  bool child = (style & WS_CHILD) != 0;
  RECT box = to_pixels(units, t.x, t.y, t.cx, t.cy);
  RECT frame{0, 0, box.right - box.left, box.bottom - box.top};
  // The template gives the size of the client area. The frame is added around it, and its negative
  // left and top shift the origin so that the client area lands on the template's position.
  AdjustWindowRectEx(&frame, style, FALSE, t.ex_style);
  POINT origin{box.left + frame.left, box.top + frame.top};
  if (!child && !(style & DS_ABSALIGN) && owner) ClientToScreen(owner, &origin);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (!child && (style & DS_CENTER)) {
    origin.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    origin.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  HWND h = CreateWindowEx(t.ex_style, WC_DIALOG, t.caption.c_str(), style, origin.x, origin.y, width, height, owner,
                          nullptr, instance, nullptr);
  if (!h) {
    // Up to here the font belongs to this function. Once the state is attached, WM_NCDESTROY
    // deletes it, so later failures just destroy the window.
    if (own_font) DeleteObject(font);
    return nullptr;
  }
  auto* s = new DLG_STATE;
  s->font = font;
  s->own_font = own_font;
  SetWindowLongPtr(h, state_slot, reinterpret_cast<LONG_PTR>(s));
  SetWindowLongPtr(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!IsWindow(h)) return nullptr;

  for (const DLGITEM_INFO& it : t.items) {
    std::string cls = item_class_name(it);
    RECT r = to_pixels(units, it.x, it.y, it.cx, it.cy);
    // A numeric title is an icon resource and not text. The control is created with an empty title
    // and given its icon below.
    const char* title = it.title_ordinal ? "" : it.title.c_str();
    HWND c = CreateWindowEx(it.ex_style, cls.c_str(), title, it.style | WS_CHILD, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, h, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(it.id)), instance,
                            nullptr);
    if (!c) {
      DestroyWindow(h);
      return nullptr;
    }
    if (it.title_ordinal)
      SendMessage(c, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(instance, MAKEINTRESOURCE(it.title_ordinal))), 0);
    SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first default push button in template order wins; later ones do not replace it.
    if (!s->def_id && strcasecmp(cls.c_str(), "BUTTON") == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      s->def_id = it.id;
  }
  if (!IsWindow(h)) return nullptr;
  HWND focus = first_focus(h);
  // A nonzero answer lets the dialog set the focus. Zero means that the procedure has placed it
  // and it must not be moved.
  if (DefDlgProc(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && IsWindow(h)) {
    if (focus && IsWindow(focus)) set_dialog_focus(h, focus);
  }
  if (!IsWindow(h)) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialog_template, HWND owner, DLGPROC proc, LPARAM param)
{
  return CreateDialogIndirectParamSized(instance, dialog_template, 0x10000, owner, proc, param);
}

// Disables the owner and runs its own message loop until EndDialog sets the flag, the dialog is
// destroyed or WM_QUIT arrives. In the last two cases the result is -1, as it is when creation
// fails.
INT_PTR DialogBoxIndirectParamSized(HINSTANCE instance, const void* dialog_template, std::size_t size, HWND owner,
                                    DLGPROC proc, LPARAM param)
{
  HWND h = CreateDialogIndirectParamSized(instance, dialog_template, size, owner, proc, param);
  if (!h) return -1;
  // An owner that was already disabled, perhaps by another dialog, must still be disabled
  // afterwards, so only a change made here is undone.
  bool owner_enabled = owner && IsWindowEnabled(owner);
  if (owner_enabled) EnableWindow(owner, FALSE);
  // A raise out of the loop (a played macro's error) must not leave the owner
  // disabled behind a dialog nobody ends.
  struct UNWIND {
    HWND dialog, owner;
    bool enabled;
    bool done = false;
    ~UNWIND()
    {
      // On the normal path the steps after the loop do this work in their own order, and the guard
      // stands down.
      if (done) return;
      if (enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
      if (IsWindow(dialog)) DestroyWindow(dialog);
    }
  } unwind{h, owner, owner_enabled};
  ShowWindow(h, SW_SHOW);
  DLG_STATE* s = state_of(h);
  INT_PTR result = -1;
  MSG m{};
  bool quit = false;
  while (IsWindow(h) && s && !s->ended) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    if (!IsDialogMessage(h, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // The message may have destroyed the dialog and freed its state, so the pointer is fetched
    // again on each round.
    s = state_of(h);
  }
  if (s && s->ended) result = s->result;
  unwind.done = true;
  // The owner is enabled before the dialog goes away. A disabled window cannot take over the
  // activation, which could then pass to another application.
  if (owner_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(h)) DestroyWindow(h);
  if (owner_enabled && IsWindow(owner)) SetActiveWindow(owner);
  // This loop consumed the WM_QUIT meant for the outer one, so it is posted again with the same
  // exit code.
  if (quit) PostQuitMessage(static_cast<int>(m.wParam));
  return result;
}

// Only records the result; the window stays until the modal loop looks at the flag after the
// current message. When called from WM_INITDIALOG, the loop does not run at all. A second call
// before that replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
  DLG_STATE* s = state_of(dialog);
  if (!s) return FALSE;
  s->ended = true;
  s->result = result;
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
  HWND c = GetDlgItem(dialog, id);
  // A missing control gives 0, which cannot be told from a control that answered 0.
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // The buffer is emptied so that a caller who ignores the result does not read old contents.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
  // Both ends are included and ids without a control are passed over. If check lies outside the
  // range, the whole group ends up unchecked.
  for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// Finds the first single ampersand and returns the upper-cased character after it, or 0 if there
// is none. For "Save && E&xit" the doubled pair is skipped as a literal ampersand and the result
// is 'X'.
char mnemonic_of(const char* text)
{
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    // An ampersand at the very end marks no character.
    if (!p[1]) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
  }
  return 0;
}

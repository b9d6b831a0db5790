/*
 * Handles the messages of three small forms. The title form is sized to its picture once at init,
 * and the picture is loaded again at each paint, so no bitmap is held between messages. System
 * Info only sets two text colours at init. The block editor notes its client size before a window
 * change and afterwards shifts and grows its controls by the difference, which passes between the
 * two messages in block_before.
 */
#include "editor/handlers_forms.h"

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/staticwin.h"

namespace {

// The picture BMP names (at most 32 characters), or null.
HBITMAP title_bitmap(FORM* form, SIZE* size)
{
  BASECTRL* bmp = form->control_by_name("BMP");
  if (!bmp) return nullptr;
  char name[33] = {};
  bmp->get_text(name, 32);
  HBITMAP bitmap = LoadBitmap(appln_data.instance, name);
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) {
    // A bitmap that loads but can't be measured is deleted here, since the caller gets null and
    // has nothing to free.
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  *size = SIZE{info.bmWidth, info.bmHeight};
  // The bitmap now belongs to the caller, which has to delete it.
  return bitmap;
}

RECT box_in_form(HWND form, HWND control)
{
  RECT r{};
  GetWindowRect(control, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(form, &a);
  ScreenToClient(form, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

void lay_out_title(FORM* form)
{
  BASECTRL* bmp = form->control_by_name("BMP");
  BASECTRL* text = form->control_by_name("TEXT");
  SIZE b{};
  HBITMAP bitmap = title_bitmap(form, &b);
  if (!bmp || !text || !bitmap) return;
  RECT tr{};
  GetWindowRect(text->hwnd, &tr);
  const int t = tr.bottom - tr.top;
  // The margin is a third of the text's height. Text 24 high under a 200 by 100 picture gives g =
  // 8 and a form of 217 by 149.
  const int g = t / 3;
  SetWindowPos(form->hwnd, nullptr, 0, 0, b.cx + 2 * g + 1, t + b.cy + 3 * g + 1,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(form->hwnd, &client);
  // The gaps are worked out again from the client box, because the size set above includes any
  // border or caption. With no border, (149 - 100 - 24) / 3 gives 8 again.
  const int gap = (client.bottom - b.cy - t) / 3;
  const int left = (client.right - b.cx) / 2;
  MoveWindow(bmp->hwnd, left, gap, b.cx, b.cy, FALSE);
  MoveWindow(text->hwnd, left, b.cy + 2 * gap, b.cx, t, FALSE);
  DeleteObject(bitmap);
}

void paint_title(FORM* form)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(form->hwnd, &ps);
  SIZE b{};
  BASECTRL* bmp = form->control_by_name("BMP");
  if (HBITMAP bitmap = bmp ? title_bitmap(form, &b) : nullptr) {
    const RECT at = box_in_form(form->hwnd, bmp->hwnd);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, at.left, at.top, b.cx, b.cy, memory, 0, 0, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  // Needed even when there is no picture: without the BeginPaint and EndPaint pair the window
  // stays invalid and WM_PAINT keeps coming.
  EndPaint(form->hwnd, &ps);
}

void set_text_colour(FORM* form, const char* name, COLORREF colour)
{
  // The cast gives null both for a name not on the form and for a control of another kind, and
  // either is passed over.
  if (auto* s = dynamic_cast<STATICWIN*>(form->control_by_name(name))) s->text_colour = colour;
}

// The client box before the move under way.
RECT block_before{};

void follow_size(FORM* form)
{
  RECT now{};
  GetClientRect(form->hwnd, &now);
  const int dx = (now.right - now.left) - (block_before.right - block_before.left);
  const int dy = (now.bottom - now.top) - (block_before.bottom - block_before.top);
  if (!dx && !dy) return;
  bool right_side = false;
  // Children come in Z order, and right_side stays set from id 512 on, so the order of controls in
  // the template matters. If the form grows by 40 by 20, a control after 512 moves 40 right, OK
  // after it moves 40 right and 20 down, and OK before it only 20 down.
  for (HWND c = GetWindow(form->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(c);
    if (id == 512) right_side = true;
    const bool button = id == IDOK || id == IDCANCEL;
    if (!right_side && !button) continue;
    const RECT r = box_in_form(form->hwnd, c);
    SetWindowPos(c, nullptr, r.left + (right_side ? dx : 0), r.top + (button ? dy : 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (BASECTRL* props = form->control_by_name("PROPS")) {
    const RECT r = box_in_form(form->hwnd, props->hwnd);
    SetWindowPos(props->hwnd, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(form->hwnd, nullptr, TRUE);
  UpdateWindow(form->hwnd);
}

}  // namespace

int title_form(FORM* form, UINT message, WPARAM, LPARAM)
{
  if (message == MSG_FORM_INIT) lay_out_title(form);
  if (message != WM_PAINT) return 0;
  paint_title(form);
  return 1;
}

int system_info_form(FORM* form, UINT message, WPARAM, LPARAM)
{
  if (message == MSG_FORM_INIT) {
    // A COLORREF keeps red in its lowest byte and blue in its third, so 0xC00000 is blue.
    set_text_colour(form, "MEMORY", 0xC00000);
    set_text_colour(form, "SYSTEM", 0x0000C0);
  }
  return 0;
}

int block_edit_form(FORM* form, UINT message, WPARAM, LPARAM lParam)
{
  // This message comes before the window changes, so the client box is still the old one.
  if (message == WM_WINDOWPOSCHANGING) GetClientRect(form->hwnd, &block_before);
  if (message == WM_WINDOWPOSCHANGED) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // A pure move carries SWP_NOSIZE and needs no new layout.
    if (pos && !(pos->flags & SWP_NOSIZE)) follow_size(form);
  }
  return 0;
}

// A memory image of the screen's format to draw owner-drawn items into, and
// the draw-item record that asks a control to paint one.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

struct MEMIMAGE {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;

  MEMIMAGE(int width, int height)
  {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
  }
  MEMIMAGE(const MEMIMAGE&) = delete;
  MEMIMAGE& operator=(const MEMIMAGE&) = delete;
  ~MEMIMAGE()
  {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

inline DRAWITEMSTRUCT draw_item_record(UINT type, HWND control, int item, UINT state, HDC dc, RECT box)
{
  DRAWITEMSTRUCT d{};
  d.CtlType = type;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  d.itemID = static_cast<UINT>(item);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = state;
  d.hwndItem = control;
  d.hDC = dc;
  d.rcItem = box;
  return d;
}

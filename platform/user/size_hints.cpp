/*
 * Sends a window's size hints, given its handle; a handle without a window record is ignored.
 */
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

void refresh_size_hints(HWND hwnd)
{
  if (WND* w = wnd_from(hwnd)) send_size_hints(w);
}

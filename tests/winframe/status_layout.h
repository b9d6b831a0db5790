// The editor's layout of the frame's status bar, as the frame tests need it:
// the status box at the right, the prompt area left of it, split into panes.
#pragma once

#include "winframe/applnwin.h"

inline void lay_out_status_bar(APPLNWIN* frame, HWND window)
{
  RECT c{};
  GetClientRect(window, &c);
  frame->status_box = RECT{c.right - 125, c.bottom - 19, c.right - 4, c.bottom - 4};
  frame->prompt_area = RECT{4, c.bottom - 19, frame->status_box.left - 4, c.bottom - 4};
  frame->set_pane_layout("MLC", (frame->prompt_area.right - frame->prompt_area.left) - 100, 100);
}

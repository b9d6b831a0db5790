// The tool-tip popup: a caption-less window of the "QX_<name>_TOOLTIP" class
// that the frame shows over a tool while the pointer rests on it. The frame
// arms it with timer 4 and takes it down with timer 5.
#pragma once

#include "platform/base/types.h"

constexpr UINT_PTR TOOLTIP_DELAY_TIMER = 4;  // the delay before a tool tip shows
constexpr UINT_PTR TOOLTIP_SHOW_TIMER = 5;   // how long it shows

struct TOOLTIP_TIMES {
  WORD delay;
  WORD quick_delay;  // the delay while another tool tip is showing
  WORD show_time;
};
TOOLTIP_TIMES tooltip_times(WORD delay_ms);

// Replaces any tool tip by one showing `text`, whose size (in the application
// font) the caller measured, centred above the pointer (screen coordinates).
// The popup's handle goes to the application record and timer 5 starts on the
// frame. Returns the popup, or null when it could not be made.
HWND show_tooltip_popup(const char* text, SIZE text_size, POINT pointer, UINT show_time_ms);
void hide_tooltip_popup();

COLORREF tooltip_background();
COLORREF tooltip_text_colour();

// The application record: filled by the editor's start-up, read and written by
// the window framework.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

class APPLNWIN;

struct APPLNDATA {
  const char* name = "TALO";  // forms the window-class names
  HINSTANCE instance = nullptr;
  APPLNWIN* frame = nullptr;  // null until the frame exists
  HWND frame_window = nullptr;
  LOGFONT font{};              // the application font, also used by tool tips
  HWND active_form = nullptr;  // written by the forms as they start and end
  HWND tooltip = nullptr;      // the tool-tip popup while one shows
};

extern APPLNDATA appln_data;

// The application font as the start-up sets it: height -12, weight 400,
// DEFAULT_CHARSET, "MS SANS SERIF".
LOGFONT default_application_font();

// The selector's check-list variant: an owner-drawn list whose selection
// shows as check marks. Option 1 draws flat boxes on the window's own colours.
#pragma once

#include "winframe/selector.h"

class CHECKLIST : public SELECTOR {
 public:
  CHECKLIST(FORM* form, HWND window, const char* text);
  ~CHECKLIST() override;
  int draw_item(DRAWITEMSTRUCT* record, int unused) override;
};

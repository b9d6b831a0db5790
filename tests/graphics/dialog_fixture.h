// A headless frame with the control library and the graphics dialogs'
// resources: the base of the dialog tests, which open `form`.
#pragma once

#include "graphics/printcmds.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

class GRAPHICS_DIALOG_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame_with_controls();
    register_graphics_dialogs();
  }
  void TearDown() override
  {
    delete form;
    form = nullptr;
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  BASECTRL* ctl(const char* name) { return form->control_by_name(name); }
  bool enabled(const char* name) { return IsWindowEnabled(ctl(name)->hwnd) != FALSE; }

  FORM* form = nullptr;
};

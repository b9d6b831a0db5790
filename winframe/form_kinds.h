// The kind-code table of the form builder: the first character of a dialog
// item's title, 0x80-0xA5, picks the class that is made for the item. One row
// per kind; the issues that bring more control classes add their rows to the
// table in form_kinds.cpp. A kind without a row is handed to
// create_app_control and, when that makes nothing, stays a plain item.
#pragma once

#include "platform/base/types.h"

class BASECTRL;
class FORM;

// Makes the control of one item: the form, the item's window, the control
// text after the kind code, and the row's letter (the variable width or
// number type some classes take).
using CONTROL_MAKER = BASECTRL* (*)(FORM* form, HWND item, const char* text, char letter);
// Makes the control of a run of `count` (> 1) buttons starting at `first`.
using RUN_MAKER = BASECTRL* (*)(FORM* form, HWND first, const char* text, int count);

struct KIND_ROW {
  BYTE kind;
  char letter;
  CONTROL_MAKER make;
  RUN_MAKER make_run;  // kinds whose WS_GROUP items take the following buttons of their type in
};

// The row of a kind code, or null.
const KIND_ROW* find_kind(BYTE kind);

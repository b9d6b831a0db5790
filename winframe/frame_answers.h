// The editor's answers to the private messages that reach the frame window.
// The frame's window procedure hands them to answer_frame_message; until the
// editor installs its answers, each default answers nothing.
#pragma once

#include "platform/base/types.h"

class FRAME_ANSWERS {
 public:
  virtual ~FRAME_ANSWERS() = default;
  // MSG_FRAME_CREATED, sent once the frame's window exists.
  virtual void frame_created() {}
  // MSG_CHILD_NAME: the window-kind name of the frame's child with this
  // control id ("EDITWIN", "OVERVIEW", ...), or null.
  virtual const char* child_name(int control_id) { return (void)control_id, nullptr; }
  // MSG_PROMPT_TEXT: the prompt of a command whose prompt the frame asks for, or null.
  virtual const char* prompt_text(WORD command_id, WORD sub_id) { return (void)command_id, (void)sub_id, nullptr; }
  // MSG_STATUS_CLICK: 0 to 3 a click in the prompt area, 4 to 7 in the status box
  // (left, left double, right, right double).
  virtual void status_click(int which) { (void)which; }
  // MSG_MACRO_STATE: the macro state has become `state`.
  virtual void macro_state_changed(int state) { (void)state; }
};

// Null puts back the defaults.
void set_frame_answers(FRAME_ANSWERS* answers);
FRAME_ANSWERS& frame_answers();

// Answers one of the frame's private messages through the installed answers;
// false (result untouched) for any other message. MSG_CHILD_NAME writes the
// name into the asking record (cut to fit) and returns a pointer to it.
bool answer_frame_message(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

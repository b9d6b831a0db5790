// The private window messages of the window core and the frame window. The
// numbers are fixed: other windows send and answer them.
#pragma once

#include "platform/base/types.h"

class BASEWIN;

constexpr UINT MSG_FRAME_CREATED = 0x501;  // frame constructor to the frame
constexpr UINT MSG_PAINT_STATUS = 0x502;   // wParam = DC or 0, lParam = pane flags
constexpr UINT MSG_SHOW_PROMPT = 0x503;    // wParam = window under the pointer, lParam = command id | sub-id << 16
constexpr UINT MSG_CHILD_NAME = 0x507;     // lParam = CHILDNAMEREQ*; result = name text or 0
constexpr UINT MSG_TOOLTIP_MOUSE = 0x50A;  // wParam = mouse message id, lParam = POINT* (screen)
constexpr UINT MSG_PROMPT_TEXT = 0x50B;    // wParam = command id, lParam = sub-id; result = prompt text
constexpr UINT MSG_STATUS_CLICK = 0x580;   // 0x580-0x587: clicks on the status bar
constexpr UINT MSG_STATUS_CLICK_LAST = 0x587;
constexpr UINT MSG_MACRO_STATE = 0x588;  // lParam = the new macro_state

// The record a window sends its parent or owner to ask for its macro name: the
// asking object, then room for the answer, which the parent may write here
// (at most 95 characters and a terminating zero) and return a pointer to.
struct CHILDNAMEREQ {
  BASEWIN* asker;
  char text[104 - sizeof(BASEWIN*)];
};
static_assert(sizeof(CHILDNAMEREQ) == 104);

/*
 * Routes the frame window's private messages to whichever FRAME_ANSWERS object is installed. A
 * static object with the default answers stands in while nothing is installed, so the pointer is
 * never null and the dispatcher calls through it unchecked. The installed object is borrowed, not
 * owned, so it has to outlive its time in place.
 */
#include "winframe/frame_answers.h"

#include <cstring>

#include "platform/user/user.h"
#include "winframe/basewin.h"
#include "winframe/messages.h"

namespace {
FRAME_ANSWERS no_answers;
FRAME_ANSWERS* installed = &no_answers;
}  // namespace

void set_frame_answers(FRAME_ANSWERS* answers) { installed = answers ? answers : &no_answers; }
FRAME_ANSWERS& frame_answers() { return *installed; }

bool answer_frame_message(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  (void)frame;
  switch (message) {
    case MSG_FRAME_CREATED:
      installed->frame_created();
      result = 0;
      return true;
    case MSG_CHILD_NAME: {
      result = 0;
      auto* request = reinterpret_cast<CHILDNAMEREQ*>(lParam);
      // A request without a record or an asker still counts as answered: the caller sees true with
      // a result of 0, the same as for a child without a name.
      if (!request || !request->asker) return true;
      const char* name = installed->child_name(request->asker->get_id());
      if (!name) return true;
      std::size_t n = std::strlen(name);
      if (n > sizeof request->text - 1) n = sizeof request->text - 1;
      std::memcpy(request->text, name, n);
      request->text[n] = 0;
      result = reinterpret_cast<LRESULT>(request->text);
      return true;
    }
    case MSG_PROMPT_TEXT:
      result = reinterpret_cast<LRESULT>(installed->prompt_text(LOWORD(wParam), LOWORD(static_cast<WPARAM>(lParam))));
      return true;
    case MSG_MACRO_STATE:
      installed->macro_state_changed(static_cast<int>(lParam));
      result = 0;
      return true;
    default:
      if (message >= MSG_STATUS_CLICK && message <= MSG_STATUS_CLICK_LAST) {
        installed->status_click(static_cast<int>(message - MSG_STATUS_CLICK));
        result = 0;
        return true;
      }
      return false;
  }
}

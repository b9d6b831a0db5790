/*
 * Keeps the ring pointer and the hooks: the ring pointer always has an object behind it, and a
 * null recorder hook means no recording.
 */
#include "winframe/hooks.h"

#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/form.h"

namespace {

TRACKER_RING no_trackers;
TRACKER_RING* ring = &no_trackers;

// The active form's keyboard navigation.
BOOL form_navigation(HWND form, MSG* message)
{
  auto* f = dynamic_cast<FORM*>(window_object(form));
  // A window that is no FORM, or whose navigation window is gone, answers FALSE.
  return f && f->navigation && IsWindow(f->navigation) ? IsDialogMessage(f->navigation, message) : FALSE;
}

void error_alert(const char* text) { alert_error("%s", text); }

}  // namespace

void set_tracker_ring(TRACKER_RING* r) { ring = r ? r : &no_trackers; }
TRACKER_RING& tracker_ring() { return *ring; }

RECORD_INPUT_HOOK record_input_hook = nullptr;
DIALOG_MESSAGE_HOOK dialog_message_hook = form_navigation;
ALERT_ERROR_HOOK alert_error_hook = error_alert;

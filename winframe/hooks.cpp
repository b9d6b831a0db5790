#include "winframe/hooks.h"

#include <cstdio>

namespace {

TRACKER_RING no_trackers;
TRACKER_RING* ring = &no_trackers;

BOOL takes_no_dialog_message(HWND, MSG*) { return FALSE; }

void alert_to_stderr(const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace

void set_tracker_ring(TRACKER_RING* r) { ring = r ? r : &no_trackers; }
TRACKER_RING& tracker_ring() { return *ring; }

RECORD_INPUT_HOOK record_input_hook = nullptr;
DIALOG_MESSAGE_HOOK dialog_message_hook = takes_no_dialog_message;
ALERT_ERROR_HOOK alert_error_hook = alert_to_stderr;

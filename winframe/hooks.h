// What the window core needs of the layers above it and of parts of the
// framework that come later. Each has a default that does nothing, so the core
// runs (and is tested) alone; the owners install theirs at start-up.
#pragma once

#include "foundation/ipoint.h"
#include "platform/base/types.h"
#include "platform/user/user.h"

class TRACKER;

// The ring of pointer trackers of the drawing windows (graphics layer).
class TRACKER_RING {
 public:
  virtual ~TRACKER_RING() = default;
  virtual bool empty() { return true; }
  // TRACKER::update_position(window, pointer) on each tracker once, from the head.
  virtual void update_all(HWND window, POINT pointer) { (void)window, (void)pointer; }
  // The tracker whose pointer cross follows the pointer, or null.
  virtual TRACKER* active() { return nullptr; }
  // TRACKER::draw_cursor: XOR-draws the tracker's cross at a frame-client point.
  virtual void draw_cursor(TRACKER* tracker, POINT frame_point) { (void)tracker, (void)frame_point; }
  // The window of the tracker's device, or null.
  virtual HWND device_window(TRACKER* tracker) { return (void)tracker, nullptr; }
  // The tracker's world position; false when there is none.
  virtual bool world_position(TRACKER* tracker, IPOINT* out) { return (void)tracker, (void)out, false; }
};

// Null puts back the empty ring.
void set_tracker_ring(TRACKER_RING* ring);
TRACKER_RING& tracker_ring();

// The macro recorder takes every message the pump takes while recording
// (macro_record_input). Null: nothing is recorded.
using RECORD_INPUT_HOOK = void (*)(const MSG& message);
extern RECORD_INPUT_HOOK record_input_hook;

// Keyboard navigation of the active form (IsDialogMessage on its navigation
// window); nonzero when it took the message.
using DIALOG_MESSAGE_HOOK = BOOL (*)(HWND form, MSG* message);
extern DIALOG_MESSAGE_HOOK dialog_message_hook;

// The error alert of start-up problems: alert_error.
using ALERT_ERROR_HOOK = void (*)(const char* text);
extern ALERT_ERROR_HOOK alert_error_hook;

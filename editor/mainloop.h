// The editor's loop: each pass brings the frame up to date, waits for input
// while tracking the pointer over the views, and runs what arrived. Errors
// raised anywhere below unwind to it.
#pragma once

#include <cstdint>

struct EDITCTX;
struct TRACKREPORT;
class TRACKER;

void init_editor(EDITCTX& ctx);
// Runs until ctx.end is set, command 147 arrives or Abort is chosen after an error.
void run_editor(EDITCTX& ctx, const char* design_name);

// What Abort after an error does: the loop ends, the autosave file is kept
// for recovery, and the program's status is 1. The termination signals and a
// lost display end the run the same way.
void end_run_as_abort(EDITCTX& ctx);

// Runs one error the way the loop does; false when the loop is to end.
bool handle_loop_error(EDITCTX& ctx, int32_t code, const char* message);

// The trackers' position callback and the edit tracker's edge callback.
void track_pointer(TRACKREPORT& report, TRACKER& tracker);
int edge_pan(TRACKREPORT& report);

void select_mode(EDITCTX& ctx, int mode);
void activate_mode(EDITCTX& ctx);
void refresh_mode(EDITCTX& ctx);

// Where the first pass says it waits for input (TALO_READY_FD), once.
void report_ready();

// The editor's macro commands 4080-4089: play, record and stop macros, the
// quick macro, the trace levels, a reset to the start, position marks and
// the window size.
#pragma once

#include "editor/editctx.h"

void macro_command(EDITCTX& ctx);

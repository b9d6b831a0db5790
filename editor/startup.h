// The program's start-up and shutdown around the editor's loop.
#pragma once

#include "platform/base/types.h"

struct COMMAND_LINE;

// Returns 0; how the run ended is in app (aborted, had_error).
int WinMain(HINSTANCE instance, HINSTANCE previous, const COMMAND_LINE& line, int show);

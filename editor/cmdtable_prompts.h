// The prompts the frame shows for each command, menu item, tool-bar button
// and window of the editor, installed with APPLNWIN::set_prompt_table (which
// sorts the table in place).
#pragma once

#include "winframe/applnwin.h"

extern PROMPTENTRY command_prompts[];
extern const int command_prompt_count;

#pragma once
// The program's built-in global styles, loaded into the style lists at start-up
// and for every new design. Each table ends with an entry whose name is empty.
#include "graphics/stylelist.h"

const GSTYLEDEF* builtin_gstyles();
const TSTYLEDEF* builtin_tstyles();

// Fills both program-wide lists from the built-in tables.
void load_builtin_styles();

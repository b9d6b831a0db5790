// The macro line writer the windows and controls call when something they can
// replay happens. It writes only while a recording runs; until the macro
// recorder is built it writes nothing.
#pragma once

class BASEWIN;

// window: null for the frame; types: one character per argument ('%' an
// integer, 'B' a truth value, '$' a text).
void macro_record(BASEWIN* window, int command, const char* comment, const char* types, ...);

constexpr int MACRO_MENUCLOSE = 0x702;

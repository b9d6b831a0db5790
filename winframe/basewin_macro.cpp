#include "winframe/basewin.h"

// The base player comes with per-window macro playback; until then a window
// plays nothing.
void BASEWIN::macro_play(MACROCMD& event) { (void)event; }

// The drawing window's player: points in its lines are design coordinates,
// so a played click lands on the same design point whatever the zoom.
#include "graphics/sgdvc.h"
#include "winframe/macro_file.h"
#include "winframe/macro_player.h"
#include "winframe/pump.h"

void SGDVC::macro_play(MACROCMD& c)
{
  if (c.cmd == MACRO_MOUSE) {
    if (c.state == 0) {
      replayed_point = IPOINT{c.args[1], c.args[2]};
      IPOINT screen;
      world_to_screen(screen, c.args[1], c.args[2]);
      c.args[1] = screen.x;
      c.args[2] = screen.y;
      c.args[3] = 1;
    }
    // The tracker takes the design point with the button message.
    replayed_pointer = c.state == 1 ? 1 : 0;
    BASEWIN::macro_play(c);
    return;
  }
  if (c.cmd == MACRO_KEYCMD) {
    if (c.args[3] == 0 && c.state == 0) {
      replayed_point = IPOINT{c.args[1], c.args[2]};
      IPOINT screen;
      world_to_screen(screen, c.args[1], c.args[2]);
      macro_event(c, WM_MOUSEMOVE, POINT{screen.x, screen.y}, c.time, hwnd);
      c.state = 1;
      return;
    }
    last_key = static_cast<WORD>(c.args[0]);
    replayed_pointer = c.args[3] == 0 ? 1 : 0;
    macro_pause(c, 10);
    c.done = 1;
    return;
  }
  BASEWIN::macro_play(c);
}

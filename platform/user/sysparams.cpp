/*
 * Answers three system-parameter actions and refuses others: the work area is built from the
 * screen metrics, while the screen-saver flag lives in wm_state and a change of it is passed on to
 * the display backend.
 */
#include "platform/user/sysparams.h"

#include "platform/user/user.h"
#include "platform/user/wm.h"

BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT)
{
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pvParam) return FALSE;
      auto* r = static_cast<RECT*>(pvParam);
      *r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
      if (!pvParam) return FALSE;
      *static_cast<BOOL*>(pvParam) = wm_state.screen_saver_active ? TRUE : FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
      wm_state.screen_saver_active = uiParam != 0;
      // Without a running backend only the flag changes.
      if (DISPLAY_BACKEND* b = backend_if_started()) b->set_screen_saver(uiParam != 0);
      return TRUE;
    default:
      return FALSE;
  }
}

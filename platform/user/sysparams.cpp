#include "platform/user/sysparams.h"

#include "platform/user/user.h"

BOOL SystemParametersInfo(UINT action, UINT, void* pvParam, UINT)
{
  if (action != SPI_GETWORKAREA || !pvParam) return FALSE;
  auto* r = static_cast<RECT*>(pvParam);
  *r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

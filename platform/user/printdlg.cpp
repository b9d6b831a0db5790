#include "platform/user/printdlg.h"

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/user/commdlg.h"
#include "platform/user/commdlg_internal.h"

BOOL PrintDlg(PRINTDLG* pd)
{
  if (!pd) {
    set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  set_commdlg_error(PDERR_NODEFAULTPRN);
  return FALSE;
}

// No DC of this build is a printer DC.
namespace {
int refuse()
{
  SetLastError(ERROR_INVALID_HANDLE);
  return -1;
}
}  // namespace

int StartDoc(HDC, const DOCINFO*) { return refuse(); }
int EndDoc(HDC) { return refuse(); }
int StartPage(HDC) { return refuse(); }
int EndPage(HDC) { return refuse(); }
int AbortDoc(HDC) { return refuse(); }
int SetAbortProc(HDC, ABORTPROC) { return refuse(); }
HDC ResetDC(HDC, const DEVMODE*)
{
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

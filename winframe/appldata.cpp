/*
 * Builds the global application record during static initialisation, with the default font already
 * in it.
 */
#include "winframe/appldata.h"

#include <cstring>

LOGFONT default_application_font()
{
  LOGFONT f{};
  // A negative height asks for the character height rather than the cell height.
  f.lfHeight = -12;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(f.lfFaceName, "MS SANS SERIF", sizeof f.lfFaceName - 1);
  return f;
}

namespace {
APPLNDATA initial_application()
{
  APPLNDATA a;
  a.font = default_application_font();
  return a;
}
}  // namespace

APPLNDATA appln_data = initial_application();

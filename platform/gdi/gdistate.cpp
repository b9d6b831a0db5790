#include "platform/gdi/gdistate.h"

#include "platform/gdi/record.h"
#include "platform/gdi/surface.h"

namespace gdi {

GDISTATE::GDISTATE() = default;
GDISTATE::~GDISTATE() = default;

GDISTATE& gdi_state()
{
  static GDISTATE state;
  return state;
}

}  // namespace gdi

using namespace gdi;

void reset_gdi()
{
  GDISTATE& s = gdi_state();
  std::vector<HDC> recording;
  for (const auto& r : s.recordings) recording.push_back(r.first);
  for (HDC dc : recording) DeleteDC(dc);
  // Window DCs go back through the window manager; every other DC is the session's.
  std::vector<HDC> dcs;
  for (DC* dc : s.dcs)
    if (dc->kind != DCKIND::surface) dcs.push_back(reinterpret_cast<HDC>(dc));
  for (HDC dc : dcs) DeleteDC(dc);
  for (METAFILEOBJ* m : s.metafiles) delete m;
  s.metafiles.clear();
  std::vector<HGDIOBJ> objects;
  for (const auto& entry : s.objects)
    if (!entry.first->stock) objects.push_back(handle_of(entry.first));
  for (HGDIOBJ o : objects) DeleteObject(o);
  gdi_set_screen_bits(32);  // an 8-bit screen is a test's own
}

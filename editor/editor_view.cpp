/*
 * Keeps the current EDITOR_VIEW, with idle_view in place when none is installed, so callers of
 * editor_view need no null test.
 */
#include "editor/editor_view.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {

EDITOR_VIEW idle_view;
EDITOR_VIEW* current = &idle_view;

}  // namespace

EDITOR_VIEW& editor_view() { return *current; }

void set_editor_view(EDITOR_VIEW* view) { current = view ? view : &idle_view; }

int32_t EDITOR_VIEW::nearest_colour(int32_t colour)
{
  HDC dc = GetDC(nullptr);
  if (!dc) return colour;
  const COLORREF nearest = GetNearestColor(dc, static_cast<COLORREF>(colour));
  ReleaseDC(nullptr, dc);
  // CLR_INVALID means failure, and the colour asked for stands.
  return nearest == 0xFFFFFFFF ? colour : static_cast<int32_t>(nearest);
}

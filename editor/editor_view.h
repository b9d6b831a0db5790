// What the editor asks of the windows that show it: the frame and its views
// fill this in; until they do, every call does nothing.
#pragma once

#include <cstdint>

#include "foundation/ipoint.h"

class EDITOR_VIEW {
 public:
  virtual ~EDITOR_VIEW() = default;
  virtual void redraw_all() {}
  // Centres the edit window on a world point at a scale in pixels per inch.
  virtual void pan_to(IPOINT centre, int32_t zoom, bool redraw)
  {
    (void)centre;
    (void)zoom;
    (void)redraw;
  }
  virtual void update_enabled_commands() {}
  virtual void set_mru_size(int count) { (void)count; }
  virtual void set_tooltip_delay(int milliseconds) { (void)milliseconds; }
  // The closest colour the frame can show; before there is a frame, the screen's.
  virtual int32_t nearest_colour(int32_t colour);
};

// The installed view; a view that does nothing when none is.
EDITOR_VIEW& editor_view();
// Null puts the do-nothing view back. The caller keeps ownership.
void set_editor_view(EDITOR_VIEW* view);

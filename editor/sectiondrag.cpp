// Import Section's placing drag: the section's box in XOR on the edit
// window, following the snapped pointer, until a click places it.
#include "editor/filecmds.h"

#include <algorithm>

#include "graphics/gdidvc.h"
#include "graphics/gstyle.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "editor/view.h"
#include "platform/base/constants.h"
#include "platform/gdi/gdi.h"
#include "winframe/cursors.h"

namespace {

// The box while it is shown; a paint wipes it, so it is drawn again after one.
class BOXOVERLAY : public XOROVERLAY {
 public:
  BOXOVERLAY(SGDVC& window, TRACKER& tracker) : window_(window), previous_(window.overlay)
  {
    pen_.init(uint32_t(drag_colour ^ paper_colour), 0);
    tracker.clip_cursor();
    window_.overlay = this;
  }
  ~BOXOVERLAY() override
  {
    hide();
    window_.overlay = previous_;
    TRACKER::release_cursor_clip();
  }
  BOXOVERLAY(const BOXOVERLAY&) = delete;
  BOXOVERLAY& operator=(const BOXOVERLAY&) = delete;

  void redraw() override
  {
    if (shown_) draw();
  }
  void show(const IBOX& box)
  {
    box_ = box;
    draw();
    shown_ = true;
    show_cross_cursor();
  }
  void hide()
  {
    if (!shown_) return;
    hide_cross_cursor();
    draw();
    shown_ = false;
  }

 private:
  void draw()
  {
    const int old = SetROP2(window_.dc, R2_XORPEN);
    window_.draw_box(box_.x1, box_.y1, box_.x2, box_.y2, pen_, 0);
    SetROP2(window_.dc, old);
  }

  SGDVC& window_;
  XOROVERLAY* previous_;
  GSTYLE pen_;
  IBOX box_ = IBOX_EMPTY;
  bool shown_ = false;
};

int32_t nearest_step(int32_t v, int32_t origin, int32_t step)
{
  if (step <= 1) return v;
  const int64_t d = int64_t(v) - origin;
  const int64_t n = (d >= 0 ? d + step / 2 : d - step / 2) / step;
  return int32_t(std::clamp<int64_t>(origin + n * step, INT32_MIN, INT32_MAX));
}

IBOX moved(const IBOX& box, const IPOINT& by)
{
  return IBOX::raw(box.x1 + by.x, box.y1 + by.y, box.x2 + by.x, box.y2 + by.y);
}

}  // namespace

int place_section_box(EDITCTX& ctx, const IBOX& box, IPOINT& offset)
{
  (void)ctx;
  offset = IPOINT{0, 0};
  if (!edit_window || !edit_tracker) return 1;
  TRACKER& tracker = *edit_tracker;
  // The pointer starts on the grid point nearest the box's middle, so the
  // box hangs on it and moves by whole snap steps.
  const IPOINT middle{int32_t((int64_t(box.x1) + box.x2) / 2), int32_t((int64_t(box.y1) + box.y2) / 2)};
  const IPOINT start{nearest_step(middle.x, tracker.snap_origin.x, tracker.step_x),
                     nearest_step(middle.y, tracker.snap_origin.y, tracker.step_y)};
  tracker.set_position(start.x, start.y);
  bool press_pending = tracker.left != 0;  // a press that was down already places nothing
  bool placed = false;
  {
    BOXOVERLAY overlay(*edit_window, tracker);
    for (;;) {
      const IPOINT at = tracker.snapped;
      const int16_t left = tracker.left, right = tracker.right;
      overlay.show(moved(box, IPOINT{at.x - start.x, at.y - start.y}));
      while (!tracker.poll(2, true) && tracker.snapped == at && tracker.left == left && tracker.right == right &&
             tracker.key != VK_ESCAPE) {
      }
      overlay.hide();
      tracker.call_edge_callback();
      if (tracker.right || tracker.key == VK_ESCAPE) break;
      if (press_pending) {
        if (!tracker.left) press_pending = false;
      } else if (tracker.left) {
        placed = true;
        break;
      }
    }
  }
  if (placed) offset = IPOINT{tracker.snapped.x - start.x, tracker.snapped.y - start.y};
  return placed ? 1 : 0;
}

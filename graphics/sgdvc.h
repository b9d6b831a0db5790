#pragma once
// The window device: a child window that is also a GDI device drawing on the
// window's DC. It fits world boxes into the window, scrolls, defers painting
// inside update brackets, draws the dot grid, and stamps the small filled
// shapes (junction dots, pin symbols) from cached monochrome stencils.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "graphics/gdidvc.h"
#include "winframe/basewin.h"

// A monochrome stencil: shapes black on white; the hot spot lands on the
// drawing point.
struct STENCIL {
  HDC dc = nullptr;  // the device's DC it is stamped on
  HBITMAP bitmap = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t hot_x = 0;
  int32_t hot_y = 0;
};

// What a drag shows in XOR on a window device. A paint wipes what it shows
// inside the painted area, so the device draws it again after each paint
// (clipped to that area), as the pointer cross is; erasing it later then
// leaves nothing behind.
class XOROVERLAY {
 public:
  virtual ~XOROVERLAY() = default;
  virtual void redraw() = 0;
};

inline constexpr int SGDVC_CACHE_SIZE = 48;
// Shapes this large in either direction are drawn directly.
inline constexpr int32_t SGDVC_STENCIL_LIMIT = 512;

class SGDVC : public BASEWIN, public GDIDVC {
 public:
  // A new bordered (or plain) child window of the parent at the client box.
  SGDVC(HWND parent, int child_id, const IBOX& client, int border, int32_t resolution);
  // An existing window and its DC, neither owned.
  SGDVC(HWND window, HDC device_context, int border, int32_t resolution);
  static SGDVC* create_window(HWND parent, int child_id, const IBOX& client, int border, int32_t resolution);
  static SGDVC* attach(HWND window, HDC device_context, int border, int32_t resolution);
  ~SGDVC() override;

  // The drawing windows' message handling: WM_ERASEBKGND clears, WM_PAINT
  // redraws the painted world box (or defers it inside an update bracket),
  // WM_SETCURSOR goes through the cursor hook to the frame.
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // MOUSE and KEYCMD lines carry design points.
  void macro_play(MACROCMD& cmd) override;

  // The window part's operations.
  // Refuses (0) an empty box; the scale is never zero.
  virtual int fit_to_box(IBOX box, int32_t origin_x, int32_t origin_y);
  virtual int16_t window_device_flag() { return 1; }
  virtual void size_to_client(IPOINT& out, int32_t width, int32_t height);
  virtual void point_to_client(IPOINT& out, int32_t x, int32_t y);

  // The device part.
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  int16_t is_screen() override { return 1; }
  void size_to_device(IPOINT& out, int32_t width, int32_t height) override { size_to_client(out, width, height); }
  void point_to_device(IPOINT& out, int32_t x, int32_t y) override { point_to_client(out, x, y); }
  void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                    int32_t colour) override;
  void blob_roundrect(const IPOINT& centre, int32_t width, int32_t height, int32_t corner_x, int32_t corner_y,
                      int32_t hole_width, int32_t hole_height, int32_t colour) override;

  void clear();
  void erase_area(const IBOX& world);
  void draw_grid(const IPOINT* grid_origin, int32_t step, int32_t k, int rop, int32_t colour);
  // World box; an empty box (or one wholly off the window) removes clipping.
  void set_clip_box(IBOX world);
  void begin_update();
  void end_update(int invalidate);
  void set_window_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int repaint);
  void scroll(IPOINT& out, int32_t dx, int32_t dy);
  void client_to_world_box(IBOX& out, IBOX client);
  void world_to_screen(IPOINT& out, int32_t x, int32_t y);

  // Stencils.
  STENCIL* make_stencil(int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
  void delete_stencil(STENCIL* stencil);
  // Inclusive of both ends.
  void stencil_span(STENCIL& stencil, int32_t a, int32_t b, int32_t row, bool set);
  void stencil_ellipse(STENCIL& stencil, int32_t rx, int32_t ry, bool set);
  void stencil_chamfered(STENCIL& stencil, int32_t half_width, int32_t half_height, int32_t corner_x, int32_t corner_y);
  void stamp(const STENCIL& stencil, int32_t x, int32_t y, int32_t colour);

  // What the editor supplies for its windows; null does nothing.
  void (*redraw_hook)(SGDVC& device, const IBOX& world) = nullptr;
  void (*cursor_hook)(SGDVC& device) = nullptr;
  // The running drag's XOR shapes, or null.
  XOROVERLAY* overlay = nullptr;

  int16_t own_window = 0;
  int16_t update_depth = 0;
  IBOX window_rect = IBOX_EMPTY;
  // The client rectangle as it is (right and bottom exclusive): x2 - x1 is the width.
  IBOX client_rect = IBOX_EMPTY;
  IBOX invalid_box = IBOX_EMPTY;
  int32_t border = 0;
  int32_t zoom_limit = 3;

  struct ELLIPSE_ENTRY {
    int32_t width, height, hole_width, hole_height;
    STENCIL* stencil;
  };
  struct ROUNDRECT_ENTRY {
    int32_t width, height, hole_width, hole_height, corner_x, corner_y;
    STENCIL* stencil;
  };
  ELLIPSE_ENTRY ellipse_cache[SGDVC_CACHE_SIZE] = {};
  ROUNDRECT_ENTRY roundrect_cache[SGDVC_CACHE_SIZE] = {};

  static int ellipse_slot(int32_t width, int32_t hole_width);
  static int roundrect_slot(int32_t width, int32_t height, int32_t corner_x, int32_t hole_width);

 private:
  void init_device(int border_flag, int32_t resolution);
  void refresh_client();
  HDC stencil_dc = nullptr;  // memory DC the stencils are drawn and blitted through
  HGDIOBJ stencil_dc_bitmap = nullptr;
};

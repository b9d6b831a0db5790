/*
 * Stands in for a real display by recording what it is told: window rectangles, titles, present
 * counts, the cursor and the input grab. No pixels are copied and there is no event source, so
 * event_fd() is -1 and read_events() does nothing. Input enters through the headless_* helpers,
 * which build a RAW_EVENT, stamp its time and pass it straight to display_raw_input(). The query
 * helpers reach the recorded state through current(), which starts the headless backend when none
 * is running.
 */
#include "platform/display/headless.h"

#include <map>

#include "platform/base/clock.h"
#include "platform/gdi/surface.h"

namespace {
struct HEADLESS_WINDOW {
  RECT client{};
  bool visible = false;
  int presents = 0;
  std::string title;
};

class HEADLESS : public DISPLAY_BACKEND {
 public:
  const char* name() const override { return "headless"; }
  SIZE screen_size() const override { return SIZE{HEADLESS_SCREEN_WIDTH, HEADLESS_SCREEN_HEIGHT}; }
  int dpi() const override { return HEADLESS_DPI; }
  bool create_window(const BACKEND_WINDOW& w) override
  {
    // Assignment replaces a record left under the same handle, so the present count starts again
    // at 0.
    windows[w.hwnd] = HEADLESS_WINDOW{w.client, false, 0, w.title ? w.title : ""};
    return true;
  }
  void destroy_window(HWND hwnd) override { windows.erase(hwnd); }
  // Indexing the map creates an empty record for a handle it does not know; move_window, set_title
  // and present do the same.
  void show_window(HWND hwnd, bool visible, bool) override { windows[hwnd].visible = visible; }
  void move_window(HWND hwnd, const RECT& client) override { windows[hwnd].client = client; }
  void set_title(HWND hwnd, const char* title) override { windows[hwnd].title = title ? title : ""; }
  void set_size_hints(HWND, SIZE, SIZE) override {}
  void activate_window(HWND) override {}
  void present(HWND hwnd, const SURFACE&, const RECT&) override { ++windows[hwnd].presents; }
  void warp_pointer(POINT screen) override
  {
    RAW_EVENT e;
    e.kind = RAW_KIND::move;
    e.pt = screen;
    e.time = GetTickCount();
    display_raw_input(e);
  }
  void confine_pointer(const RECT*) override {}
  void set_cursor(HWND, const CURSOR_SHAPE* shape) override
  {
    // One shape serves all windows. It is copied, so the caller's may go away; hiding only clears
    // the flag.
    has_cursor = shape != nullptr;
    if (shape) cursor = *shape;
  }
  void grab_input(HWND hwnd) override { grab = hwnd; }
  int event_fd() const override { return -1; }
  void read_events() override {}
  void flush() override {}

  std::map<HWND, HEADLESS_WINDOW> windows;
  CURSOR_SHAPE cursor;
  bool has_cursor = false;
  HWND grab = nullptr;
};

HEADLESS* current()
{
  if (!display_started()) start_display(DISPLAY_KIND::headless);
  // The cast gives null when another backend is running, and the queries below then answer 0 or
  // null.
  return dynamic_cast<HEADLESS*>(&display());
}
}  // namespace

std::unique_ptr<DISPLAY_BACKEND> create_headless_backend() { return std::make_unique<HEADLESS>(); }

void headless_queue_input(RAW_EVENT event, DWORD delay_ms)
{
  // The tick is unsigned 32-bit, so the sum wraps round instead of overflowing.
  event.time = GetTickCount() + delay_ms;
  display_raw_input(event);
}

void headless_key(UINT vk, bool down, DWORD delay_ms)
{
  RAW_EVENT e;
  e.kind = RAW_KIND::key;
  e.vk = vk;
  e.down = down;
  headless_queue_input(e, delay_ms);
}

void headless_button(MOUSE_BUTTON button, bool down, POINT screen, DWORD delay_ms)
{
  RAW_EVENT e;
  e.kind = RAW_KIND::button;
  e.button = button;
  e.down = down;
  e.pt = screen;
  headless_queue_input(e, delay_ms);
}

void headless_move(POINT screen, DWORD delay_ms)
{
  RAW_EVENT e;
  e.kind = RAW_KIND::move;
  e.pt = screen;
  headless_queue_input(e, delay_ms);
}

int headless_present_count(HWND hwnd)
{
  HEADLESS* h = current();
  if (!h) return 0;
  auto it = h->windows.find(hwnd);
  return it == h->windows.end() ? 0 : it->second.presents;
}

const CURSOR_SHAPE* headless_cursor()
{
  HEADLESS* h = current();
  // Points into the backend itself: the next set_cursor may change the shape, and stop_display
  // ends its life.
  return h && h->has_cursor ? &h->cursor : nullptr;
}

HWND headless_grab()
{
  HEADLESS* h = current();
  return h ? h->grab : nullptr;
}

void headless_set_screen_bits(int bits) { gdi_set_screen_bits(bits); }

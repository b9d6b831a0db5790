// What the window manager (platform/user) needs of a display: top-level windows
// to show its backing images in, the pointer, and a source of raw input. Two
// backends implement it: `headless` (a virtual screen in memory) and `x11`.
// Child windows never reach the backend: they live inside their top-level
// window's backing image. All coordinates are screen pixels; the rectangle a
// backend shows is the part of a top-level window the layer draws: the client
// area with any menu bar, scroll bars and edges, or the whole window when it
// has no caption or sizing frame (the caption and frame of a decorated window
// belong to the X11 window manager). The backing image covers exactly that
// rectangle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/surface.h"

// `close`: the window manager asks a window to close; it waits its turn behind
// the input that came before it, as a click on a caption would.
enum class RAW_KIND { key, button, move, close };
enum class MOUSE_BUTTON { left, right, middle };

// One device event, as a keyboard or mouse produces it. Both backends and the
// tests' injection turn their input into these; the queue makes messages of them.
struct RAW_EVENT {
  RAW_KIND kind = RAW_KIND::move;
  bool down = false;      // key and button: pressed (true) or released
  UINT vk = 0;            // key: Windows virtual-key code
  UINT scan = 0;          // key: scan code; 0 = the layer's own code for vk
  bool extended = false;  // key: an extended key (grey arrows, right Ctrl and Alt, ...)
  unsigned char ch = 0;   // key down: character the device produced, 0 = derive from vk and Shift
  MOUSE_BUTTON button = MOUSE_BUTTON::left;
  POINT pt{};           // button and move: pointer position on the screen
  DWORD time = 0;       // tick at which the event happens; a later tick holds it back until then
  HWND hwnd = nullptr;  // close: the window asked to close
};

// A cursor image, as the backend is asked to show it.
struct CURSOR_SHAPE {
  int system_id = 0;  // IDC_* number of a system cursor; 0 for an image cursor
  int width = 0;
  int height = 0;
  POINT hot{};
  // Win32 cursor planes, one bit per pixel, rows padded to 16 bits:
  // and 1 xor 0 = transparent, and 0 xor 0 = black, and 0 xor 1 = white, and 1 xor 1 = inverted.
  std::vector<BYTE> and_plane;
  std::vector<BYTE> xor_plane;
};

struct BACKEND_WINDOW {
  HWND hwnd = nullptr;
  const char* class_name = "";  // becomes WM_CLASS on X11
  const char* title = "";
  RECT client{};  // screen rectangle the backend shows (see above)
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND owner = nullptr;  // top-level owner, or null
  bool dialog = false;   // a dialog: the window manager may treat it as one
};

class DISPLAY_BACKEND {
 public:
  virtual ~DISPLAY_BACKEND() = default;
  virtual const char* name() const = 0;
  virtual SIZE screen_size() const = 0;
  virtual int dpi() const = 0;

  virtual bool create_window(const BACKEND_WINDOW& window) = 0;
  virtual void destroy_window(HWND hwnd) = 0;
  virtual void show_window(HWND hwnd, bool visible, bool activate) = 0;
  virtual void move_window(HWND hwnd, const RECT& client) = 0;
  virtual void set_title(HWND hwnd, const char* title) = 0;
  virtual void set_size_hints(HWND hwnd, SIZE min_client, SIZE max_client) = 0;
  virtual void activate_window(HWND hwnd) = 0;
  // Shows `area` (pixel coordinates of the backing image, which are those of the
  // shown rectangle) of the window's backing image.
  virtual void present(HWND hwnd, const SURFACE& image, const RECT& area) = 0;

  // Moving the pointer reports a move event, as the device would.
  virtual void warp_pointer(POINT screen) = 0;
  // Keeps the pointer inside `screen`; null frees it.
  virtual void confine_pointer(const RECT* screen) = 0;
  // Shape over the given top-level window; null shape hides the pointer.
  virtual void set_cursor(HWND hwnd, const CURSOR_SHAPE* shape) = 0;
  virtual void beep() {}
  // Off: the screen saver does not start (playback drives the pointer itself);
  // on again: the settings it had are back.
  virtual void set_screen_saver(bool active) { (void)active; }
  // While a menu is open every pointer and key event comes to the program,
  // wherever it happens; `hwnd` is the menu's top-level owner, null releases.
  virtual void grab_input(HWND hwnd) { (void)hwnd; }
  // The window's owner changed (null: none); other programs see it as transient for it
  // and it stacks in front of it.
  virtual void set_owner(HWND hwnd, HWND owner) { (void)hwnd, (void)owner; }
  // The window stays above the windows that are not (HWND_TOPMOST), or no longer.
  virtual void set_topmost(HWND hwnd, bool topmost) { (void)hwnd, (void)topmost; }
  // The window's icon: ARGB pixels, top row first; null pixels for none.
  virtual void set_icon(HWND hwnd, int width, int height, const DWORD* argb)
  {
    (void)hwnd, (void)width, (void)height, (void)argb;
  }
  // The clipboard's contents changed: the backend offers them to other
  // programs (display_clipboard_types/bytes below give them out).
  virtual void offer_clipboard() {}
  // Whether another program holds the clipboard with something to ask for.
  virtual bool foreign_clipboard() { return false; }
  // Another program's clipboard text, as Latin-1 (characters beyond it become
  // '?'); false when there is none or it did not come in time.
  virtual bool foreign_clipboard_text(std::string& latin1)
  {
    (void)latin1;
    return false;
  }

  // A descriptor that becomes readable when input is waiting, or -1 for none.
  virtual int event_fd() const = 0;
  // Takes whatever input is waiting, without blocking, and delivers it through
  // the display_* calls below.
  virtual void read_events() = 0;
  virtual void flush() = 0;
};

// ---- delivered by backends, implemented by the window manager
void display_raw_input(const RAW_EVENT& event);
// The window manager (X11's) moved or resized a top-level window.
void display_window_configured(HWND hwnd, const RECT& client);
// Part of a window's client area must be shown again.
void display_window_exposed(HWND hwnd, const RECT& client_area);
// Queued behind the input already waiting; becomes WM_SYSCOMMAND SC_CLOSE when reached.
void display_close_requested(HWND hwnd);
// The window manager iconified a top-level window (true) or restored it.
void display_window_iconified(HWND hwnd, bool iconic);
void display_focus_changed(HWND hwnd, bool focused);
// The connection to the display is gone: ends the program the way Abort does.
void display_connection_lost();
using DISPLAY_LOST_HANDLER = void (*)();
// The editor installs its Abort path here; without one the program exits with status 1.
void set_display_lost_handler(DISPLAY_LOST_HANDLER handler);

// The clipboard as other programs see it: MIME types, and the bytes of one.
std::vector<std::string> display_clipboard_types();
bool display_clipboard_bytes(const std::string& type, std::vector<BYTE>& bytes);

// ---- choosing the backend
enum class DISPLAY_KIND { automatic, headless, x11 };
// Starts the backend: `automatic` is x11 when DISPLAY is set (falling back to
// headless when the server cannot be reached), else headless. The environment
// setting TALO_DISPLAY=headless or TALO_DISPLAY=x11 forces one for `automatic`.
// Returns false, with the reason, when a forced backend cannot start.
bool start_display(DISPLAY_KIND kind, std::string* error = nullptr);
// The running backend; starts the automatic one at first use.
DISPLAY_BACKEND& display();
bool display_started();
// Ends the backend (after the last window is gone).
void stop_display();

std::unique_ptr<DISPLAY_BACKEND> create_headless_backend();
// In platform/display/x11*; null with the reason when the server cannot be reached.
std::unique_ptr<DISPLAY_BACKEND> create_x11_backend(std::string* error);

/*
 * Shows the program's top-level windows on an X server through Xlib and turns server events into
 * display_* calls. Requests start from a HWND, which `windows` maps to an XWIN record; events
 * start from an X window id, which `by_id` maps back, so both maps must change together. The
 * caller waits on event_fd(), then read_events() passes the queue through handle(). flush()
 * belongs before a wait, since it sends requests and wakes the wait for events already read.
 * Window records are updated ahead of the server's answers, which lets handlers tell the program's
 * own changes from a window manager's.
 */
#include "platform/display/x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <algorithm>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/display/x11_clipboard.h"
#include "platform/display/x11_cursor.h"
#include "platform/display/x11_keys.h"

namespace {

class X11_BACKEND;
// Set by the constructor and cleared by the destructor, so that x11_window_id can reach the
// backend without going through the DISPLAY_BACKEND interface.
X11_BACKEND* running = nullptr;

// Protocol errors (a request for a window that the server has already
// dropped, a focus change the window manager refused) are not fatal here.
int on_x_error(Display* dpy, XErrorEvent* e)
{
  // Only the first 20 errors are printed, so one repeated failure cannot flood stderr. Returning
  // lets the program go on, where Xlib's default handler would end it.
  static int reported = 0;
  if (reported < 20) {
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, e->request_code, e->minor_code);
    reported++;
  }
  return 0;
}

// The connection is gone: Xlib cannot go on, and neither can the program.
int on_x_io_error(Display*)
{
  display_connection_lost();
  std::exit(1);
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16. A zero mask gives 0, as
// the loop would otherwise not end.
int mask_shift(unsigned long mask)
{
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}

// Counts the set bits, which is the channel's width: 0xF800 gives 5.
int mask_bits(unsigned long mask)
{
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}

// X refuses windows of zero width or height with an error, so empty or inverted rectangles count
// as one pixel.
int width_of(const RECT& r) { return r.right - r.left > 0 ? r.right - r.left : 1; }
int height_of(const RECT& r) { return r.bottom - r.top > 0 ? r.bottom - r.top : 1; }

// Window titles are 8-bit (Latin-1) text; _NET_WM_NAME wants UTF-8.
std::string latin1_to_utf8(const char* text)
{
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p));
    } else {
      // Two bytes are enough for 0x80 to 0xFF: the top two bits go into the first and the low six
      // into the second, so 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
      out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
    }
  }
  return out;
}

// The state of one top-level window. `mapped` says what the program last asked for, not what the
// server has reported, and it stays true while the window is iconic. `client` is the last
// rectangle requested or reported, in root coordinates.
struct XWIN {
  Window id = 0;
  GC gc = nullptr;
  RECT client{};
  bool mapped = false;
  bool iconic = false;  // mapped by us, unmapped by the window manager
  // The window is to take the focus when its MapNotify arrives, because X refuses to focus a
  // window that is not viewable. At most one window carries this flag: setting it goes with
  // forget_focus_on_map().
  bool focus_on_map = false;
  bool topmost = false;
  RECT exposed{};
  bool has_exposed = false;
};

class X11_BACKEND : public DISPLAY_BACKEND {
 public:
  // Takes over the connection, which the destructor closes. The cursors are built on the same
  // connection and have to be released before it.
  explicit X11_BACKEND(Display* display) : dpy(display), cursors(std::make_unique<X11_CURSORS>(display))
  {
    screen = DefaultScreen(dpy);
    root = RootWindow(dpy, screen);
    visual = DefaultVisual(dpy, screen);
    depth = DefaultDepth(dpy, screen);
    red_shift = mask_shift(visual->red_mask);
    green_shift = mask_shift(visual->green_mask);
    blue_shift = mask_shift(visual->blue_mask);
    red_bits = mask_bits(visual->red_mask);
    green_bits = mask_bits(visual->green_mask);
    blue_bits = mask_bits(visual->blue_mask);
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    // Storage size and depth differ: a depth of 24 is commonly kept in 32 bits per pixel, and
    // present() needs the storage size to choose its path.
    for (int i = 0; i < count; i++)
      if (formats[i].depth == depth) bits_per_pixel = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    // With these conditions met, a pixel is three whole bytes moved into place, and present() may
    // fill a 32-bit buffer directly. Anything else goes through pixel_of().
    true_colour =
        visual->c_class == TrueColor && bits_per_pixel == 32 && red_bits == 8 && green_bits == 8 && blue_bits == 8;
    wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
    net_active_window = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    net_wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
    net_wm_state_above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
    net_wm_state_hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    wm_state = XInternAtom(dpy, "WM_STATE", False);
    // Held keys repeat as presses only, as Windows reports them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    // The queue waits on one descriptor. Events that Xlib has already read
    // (with the reply to some request) leave the connection quiet, so a
    // second descriptor of our own wakes the wait for them.
    epoll = epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking, because read_events() empties the counter by reading until a read fails.
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = ConnectionNumber(dpy);
    epoll_ctl(epoll, EPOLL_CTL_ADD, ConnectionNumber(dpy), &ev);
    ev.data.fd = wake;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
    running = this;
  }

  ~X11_BACKEND() override
  {
    // The pointer and the screen saver settings belong to the server's user, so they are given
    // back while the connection is still open.
    confine_pointer(nullptr);
    set_screen_saver(true);
    for (auto& [hwnd, w] : windows) {
      if (w.gc) XFreeGC(dpy, w.gc);
      XDestroyWindow(dpy, w.id);
    }
    windows.clear();
    by_id.clear();
    if (running == this) running = nullptr;
    cursors.reset();  // before the connection they belong to
    XCloseDisplay(dpy);
    if (epoll >= 0) close(epoll);
    if (wake >= 0) close(wake);
  }

  const char* name() const override { return "x11"; }

  bool foreign_clipboard() override
  {
    if (!clipboard) clipboard = std::make_unique<X11_CLIPBOARD>(dpy);
    return clipboard->foreign();
  }
  bool foreign_clipboard_text(std::string& latin1) override
  {
    if (!clipboard) clipboard = std::make_unique<X11_CLIPBOARD>(dpy);
    return clipboard->read_text(latin1);
  }
  void offer_clipboard() override
  {
    if (!clipboard) clipboard = std::make_unique<X11_CLIPBOARD>(dpy);
    clipboard->offer();
  }

  SIZE screen_size() const override { return {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)}; }

  int dpi() const override
  {
    int mm = DisplayWidthMM(dpy, screen);
    // Servers may report a physical width of zero or one that makes no sense. A width of 1920
    // pixels over 508 mm gives 1920 * 25.4 / 508 = 96; results outside 72 to 240 are replaced by
    // 96.
    if (mm <= 0) return 96;
    int d = static_cast<int>(std::lround(DisplayWidth(dpy, screen) * 25.4 / mm));
    return d < 72 || d > 240 ? 96 : d;
  }

  // Creates the window unmapped, with its properties in place before show_window maps it, since a
  // window manager reads them at that moment. A handle that already has a window is refused.
  bool create_window(const BACKEND_WINDOW& bw) override
  {
    if (windows.count(bw.hwnd)) return false;
    XSetWindowAttributes attrs{};
    // Without a background the server does not paint newly shown areas itself, which avoids a
    // flash before present() fills them. North-west gravity keeps the old contents at the top left
    // through a resize.
    attrs.background_pixmap = None;
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask | FocusChangeMask |
                       PropertyChangeMask;
    // Caption-less popups (tool tips, drop-down lists, menus) are not the
    // window manager's to decorate or place.
    bool unmanaged = (bw.style & WS_POPUP) && (bw.style & WS_CAPTION) != WS_CAPTION;
    attrs.override_redirect = unmanaged ? True : False;
    attrs.save_under = unmanaged ? True : False;
    unsigned long mask = CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect | CWSaveUnder;
    Window id = XCreateWindow(dpy, root, bw.client.left, bw.client.top, static_cast<unsigned>(width_of(bw.client)),
                              static_cast<unsigned>(height_of(bw.client)), 0, CopyFromParent, InputOutput,
                              CopyFromParent, mask, &attrs);
    if (!id) return false;
    XWIN w;
    w.id = id;
    w.client = bw.client;
    w.gc = XCreateGC(dpy, id, 0, nullptr);

    XClassHint hint{};
    hint.res_name = const_cast<char*>(bw.class_name ? bw.class_name : "");
    hint.res_class = const_cast<char*>(bw.class_name ? bw.class_name : "");
    XSetClassHint(dpy, id, &hint);

    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    XSetWMHints(dpy, id, &wm);

    XSizeHints size{};
    // The US flags present position and size as the user's choice, which window managers tend to
    // respect more than a program's own.
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = bw.client.left;
    size.y = bw.client.top;
    size.width = width_of(bw.client);
    size.height = height_of(bw.client);
    XSetWMNormalHints(dpy, id, &size);

    // With this protocol announced, a window manager closes the window by sending a message, which
    // handle() passes on, instead of cutting the client's connection.
    XSetWMProtocols(dpy, id, &wm_delete_window, 1);
    if (bw.dialog) {
      Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
      XChangeProperty(dpy, id, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (bw.owner) {
      auto owner = windows.find(bw.owner);
      // The hint needs the owner's X window, so it is left out when the owner has not been created
      // here.
      if (owner != windows.end()) XSetTransientForHint(dpy, id, owner->second.id);
    }
    if (bw.ex_style & WS_EX_TOPMOST) {
      w.topmost = true;
      write_state(w);
    }
    // The record must be stored before set_title, which looks the window up through find() and
    // would otherwise do nothing.
    windows[bw.hwnd] = w;
    by_id[id] = bw.hwnd;
    set_title(bw.hwnd, bw.title ? bw.title : "");
    return true;
  }

  void destroy_window(HWND hwnd) override
  {
    auto found = windows.find(hwnd);
    if (found == windows.end()) return;
    if (found->second.gc) XFreeGC(dpy, found->second.gc);
    XDestroyWindow(dpy, found->second.id);
    by_id.erase(found->second.id);
    windows.erase(found);
    XFlush(dpy);
  }

  void show_window(HWND hwnd, bool visible, bool activate) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    if (visible) {
      // Mapping also asks a window manager to restore an iconified window. `iconic` is left alone
      // here and cleared when the server or window manager reports the change.
      if (!w->mapped || w->iconic) XMapRaised(dpy, w->id);
      w->mapped = true;
      // The window that just rose may cover topmost ones, which restack() lifts again when there
      // is no window manager.
      restack();
      if (activate) {
        forget_focus_on_map();
        w->focus_on_map = true;
      }
    } else {
      if (w->mapped) XUnmapWindow(dpy, w->id);
      // Cleared before the UnmapNotify for this request is handled. set_iconic ignores windows
      // that are not mapped, so the program's own hiding is not taken for an iconification.
      w->mapped = false;
      w->focus_on_map = false;
    }
    XFlush(dpy);
  }

  void move_window(HWND hwnd, const RECT& client) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    // Stored ahead of the server's ConfigureNotify. When that event brings the same rectangle,
    // configured() drops it and the program does not hear its own move echoed.
    w->client = client;
    XMoveResizeWindow(dpy, w->id, client.left, client.top, static_cast<unsigned>(width_of(client)),
                      static_cast<unsigned>(height_of(client)));
  }

  void set_title(HWND hwnd, const char* title) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    // Sets the older WM_NAME property; the UTF-8 copy below serves window managers that read
    // _NET_WM_NAME.
    XStoreName(dpy, w->id, title);
    std::string utf8 = latin1_to_utf8(title);
    XChangeProperty(dpy, w->id, net_wm_name, utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  }

  void set_icon(HWND hwnd, int width, int height, const DWORD* argb) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    Atom icon = XInternAtom(dpy, "_NET_WM_ICON", False);
    if (!argb || width <= 0 || height <= 0) {
      XDeleteProperty(dpy, w->id, icon);
      return;
    }
    // Format 32 properties travel as longs.
    std::vector<unsigned long> data;
    data.reserve(2 + static_cast<std::size_t>(width) * height);
    // The property starts with width and height, followed by the pixels row by row: a 16 by 16
    // icon makes 2 + 256 = 258 items.
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    for (int i = 0; i < width * height; ++i) data.push_back(argb[i]);
    XChangeProperty(dpy, w->id, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(dpy);
  }

  void set_size_hints(HWND hwnd, SIZE min_client, SIZE max_client) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    XSizeHints size{};
    // XSetWMNormalHints replaces the whole property, so position and size are stated again along
    // with the limits.
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = w->client.left;
    size.y = w->client.top;
    size.width = width_of(w->client);
    size.height = height_of(w->client);
    // One positive minimum is enough, and the other side then becomes 1: a minimum of 200 by 0 is
    // sent as 200 by 1. A maximum needs both sides, since the flag covers both and a zero would
    // limit that side to nothing.
    if (min_client.cx > 0 || min_client.cy > 0) {
      size.flags |= PMinSize;
      size.min_width = min_client.cx > 0 ? min_client.cx : 1;
      size.min_height = min_client.cy > 0 ? min_client.cy : 1;
    }
    if (max_client.cx > 0 && max_client.cy > 0) {
      size.flags |= PMaxSize;
      size.max_width = max_client.cx;
      size.max_height = max_client.cy;
    }
    XSetWMNormalHints(dpy, w->id, &size);
  }

  void activate_window(HWND hwnd) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    XRaiseWindow(dpy, w->id);
    restack();
    // The latest activation wins: an earlier window's map must not take the
    // focus back. Nor is a focus change the server just reported echoed.
    forget_focus_on_map();
    // True while handle() is reporting a FocusIn for this very window. The focus is already there,
    // and asking again could set two windows taking it from each other.
    if (w->id == reported_focus) return;
    if (w->mapped) {
      focus(*w);
    } else {
      // Focus events sent from now until the map are out of date too.
      focus_request = NextRequest(dpy);
      w->focus_on_map = true;
    }
  }

  void present(HWND hwnd, const SURFACE& image, const RECT& area) override
  {
    XWIN* w = find(hwnd);
    // An unmapped window has nowhere to show pixels. The server sends Expose events once it is
    // visible, and these have the image shown then.
    if (!w || !w->mapped) return;
    RECT r = area;
    // Clipped to the image, because the loops below read its rows directly. An area with nothing
    // left inside ends here.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > image.width) r.right = image.width;
    if (r.bottom > image.height) r.bottom = image.height;
    if (r.right <= r.left || r.bottom <= r.top) return;
    int wd = r.right - r.left;
    int ht = r.bottom - r.top;
    pixels.resize(static_cast<std::size_t>(wd) * static_cast<std::size_t>(ht));
    // Only the header is made here; the data pointer is attached below. A line length of 0 lets
    // Xlib work it out from the width and the 32-bit padding.
    XImage* img = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(wd), static_cast<unsigned>(ht), 32, 0);
    if (!img) return;
    if (true_colour && img->bits_per_pixel == 32) {
      // Our own buffer in this machine's byte order; Xlib swaps for the server.
      img->data = reinterpret_cast<char*>(pixels.data());
      img->bytes_per_line = wd * 4;
      unsigned one = 1;
      // The byte at the lowest address of the value 1 is 1 on a little-endian machine and 0 on a
      // big-endian one.
      img->byte_order = *reinterpret_cast<unsigned char*>(&one) ? LSBFirst : MSBFirst;
      for (int y = 0; y < ht; y++) {
        const COLORREF* src = image.row(r.top + y) + r.left;
        std::uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wd);
        for (int x = 0; x < wd; x++) {
          COLORREF c = src[x];
          // COLORREF keeps red lowest, while the visual's masks decide the place here. With shifts
          // of 16, 8 and 0, the colour 0x000080FF becomes 0x00FF8000.
          dst[x] = (static_cast<std::uint32_t>(GetRValue(c)) << red_shift) |
                   (static_cast<std::uint32_t>(GetGValue(c)) << green_shift) |
                   (static_cast<std::uint32_t>(GetBValue(c)) << blue_shift);
        }
      }
      XPutImage(dpy, w->id, w->gc, img, 0, 0, r.left, r.top, static_cast<unsigned>(wd), static_cast<unsigned>(ht));
      // XDestroyImage frees the data it finds attached. This buffer belongs to `pixels`, so it has
      // to be detached first.
      img->data = nullptr;
    } else {
      // Other visuals: Xlib packs each pixel itself.
      std::vector<char> data(static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(ht));
      img->data = data.data();
      for (int y = 0; y < ht; y++) {
        const COLORREF* src = image.row(r.top + y) + r.left;
        for (int x = 0; x < wd; x++) XPutPixel(img, x, y, pixel_of(src[x]));
      }
      XPutImage(dpy, w->id, w->gc, img, 0, 0, r.left, r.top, static_cast<unsigned>(wd), static_cast<unsigned>(ht));
      // Detached for the same reason as above: the vector frees this memory itself.
      img->data = nullptr;
    }
    XDestroyImage(img);
    XFlush(dpy);
  }

  void warp_pointer(POINT screen) override
  {
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(dpy);
    // Reported at once, without waiting for the server, whose own motion event for the warp may
    // follow later.
    RAW_EVENT e;
    e.kind = RAW_KIND::move;
    e.pt = screen;
    e.time = GetTickCount();
    display_raw_input(e);
  }

  // X confines the pointer to a window only: an input-only window over the
  // rectangle, kept below the program's own windows, serves as the fence.
  void confine_pointer(const RECT* rect) override
  {
    // An earlier fence is removed first, so a new rectangle replaces the old one and a call with
    // null simply ends here.
    if (confined) {
      XUngrabPointer(dpy, CurrentTime);
      XDestroyWindow(dpy, fence);
      fence = 0;
      confined = false;
    }
    if (!rect) {
      XFlush(dpy);
      return;
    }
    XSetWindowAttributes attrs{};
    // Keeps a window manager from framing, moving or delaying the fence. It has to be viewable
    // when the grab below names it, or the grab fails.
    attrs.override_redirect = True;
    // An InputOnly window draws nothing, and X requires its depth and border width to be 0.
    fence = XCreateWindow(dpy, root, rect->left, rect->top, static_cast<unsigned>(width_of(*rect)),
                          static_cast<unsigned>(height_of(*rect)), 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect,
                          &attrs);
    XMapWindow(dpy, fence);
    XLowerWindow(dpy, fence);
    // The fence is passed both as grab window and as the window that confines the pointer. Owner
    // events are on, so the program's own windows still receive their pointer events.
    int r = XGrabPointer(dpy, fence, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, fence, None, CurrentTime);
    confined = r == GrabSuccess;
    // Another client may hold the pointer. The fence is then useless and is removed, leaving the
    // pointer free and `confined` false.
    if (!confined) {
      XDestroyWindow(dpy, fence);
      fence = 0;
    }
    XFlush(dpy);
  }

  void set_cursor(HWND hwnd, const CURSOR_SHAPE* shape) override
  {
    Cursor c = cursors->cursor(shape);
    if (hwnd) {
      XWIN* w = find(hwnd);
      if (w) XDefineCursor(dpy, w->id, c);
    } else {
      // Without a handle, the shape goes to the windows that exist now; one created later does not
      // inherit it.
      for (auto& [h, w] : windows) XDefineCursor(dpy, w.id, c);
    }
    XFlush(dpy);
  }

  void set_screen_saver(bool active) override
  {
    // The flag makes repeated calls harmless: a second "off" would otherwise save the timeout of 0
    // set by the first, and the user's setting would be lost. A timeout of 0 disables the saver.
    if (!active && !saver_saved) {
      XGetScreenSaver(dpy, &saver_timeout, &saver_interval, &saver_blanking, &saver_exposures);
      saver_saved = true;
      XSetScreenSaver(dpy, 0, saver_interval, saver_blanking, saver_exposures);
    } else if (active && saver_saved) {
      XSetScreenSaver(dpy, saver_timeout, saver_interval, saver_blanking, saver_exposures);
      saver_saved = false;
    }
    XFlush(dpy);
  }

  void set_owner(HWND hwnd, HWND owner) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    XWIN* o = owner ? find(owner) : nullptr;
    // An owner without a window here is treated like no owner, and the hint is removed.
    if (o)
      XSetTransientForHint(dpy, w->id, o->id);
    else
      XDeleteProperty(dpy, w->id, XA_WM_TRANSIENT_FOR);
    // It goes straight above its new owner when it lay below it; with a
    // window manager the request goes to it, as the conventions say.
    if (o && w->mapped && o->mapped && stacked_below(w->id, o->id)) {
      XWindowChanges change{};
      change.sibling = o->id;
      change.stack_mode = Above;
      XReconfigureWMWindow(dpy, w->id, screen, CWSibling | CWStackMode, &change);
      restack();
    }
    XFlush(dpy);
  }

  // A window manager keeps _NET_WM_STATE of mapped windows and is asked to
  // change it; without one the property is ours to write and the stacking
  // ours to keep.
  void set_topmost(HWND hwnd, bool topmost) override
  {
    XWIN* w = find(hwnd);
    if (!w) return;
    w->topmost = topmost;
    if (w->mapped && window_manager_running()) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w->id;
      e.xclient.message_type = net_wm_state;
      e.xclient.format = 32;
      e.xclient.data.l[0] = topmost ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
      e.xclient.data.l[1] = static_cast<long>(net_wm_state_above);
      e.xclient.data.l[3] = 1;  // an application's request
      // Sent to the root with these masks because that is where a window manager listens for such
      // requests.
      XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
      write_state(*w);
      restack();
    }
    XFlush(dpy);
  }

  // The pointer and keyboard follow the menu, not the window under them:
  // events over our own windows still go to them (owner_events).
  void grab_input(HWND hwnd) override
  {
    if (hwnd) {
      XWIN* w = find(hwnd);
      // X does not grant a grab on a window that is not viewable.
      if (!w || !w->mapped) return;
      // While the pointer is confined, the fence's grab already brings its events to the program.
      // A second grab would replace that one and let the pointer out, so only the keyboard is
      // taken.
      if (!confined)
        XGrabPointer(dpy, w->id, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
      XGrabKeyboard(dpy, w->id, True, GrabModeAsync, GrabModeAsync, CurrentTime);
      grabbed = true;
    } else if (grabbed) {
      // The pointer grab belongs to the fence while the pointer is confined, so closing a menu
      // must leave it in place.
      if (!confined) XUngrabPointer(dpy, CurrentTime);
      XUngrabKeyboard(dpy, CurrentTime);
      grabbed = false;
    }
    XFlush(dpy);
  }

  void beep() override
  {
    XBell(dpy, 0);
    XFlush(dpy);
  }

  int event_fd() const override { return epoll; }

  void read_events() override
  {
    std::uint64_t count;
    // Empties the wake counter before looking for events; left non-zero, it would keep event_fd()
    // readable and the caller's wait would return at once each time.
    while (read(wake, &count, sizeof count) > 0) {
    }
    // Checked again after each event, since handling one can make requests whose replies bring
    // further events into the queue.
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      handle(e);
    }
  }

  void flush() override
  {
    XFlush(dpy);
    // Looks only at events Xlib has already taken off the connection. The descriptor shows no sign
    // of them, so the wake counter is raised to end the next wait.
    if (XEventsQueued(dpy, QueuedAlready) > 0) {
      std::uint64_t one = 1;
      if (write(wake, &one, sizeof one) < 0) {
        // A full counter already wakes the wait.
      }
    }
  }

  // Whether the server's focus is now on one of our windows.
  bool focus_stays_ours()
  {
    Window now = 0;
    int revert = 0;
    XGetInputFocus(dpy, &now, &revert);
    // The server may answer with None or PointerRoot, which are special values and not windows.
    return now != None && now != PointerRoot && hwnd_of(now) != nullptr;
  }

  unsigned long window_id(HWND hwnd)
  {
    XWIN* w = find(hwnd);
    return w ? w->id : 0;
  }

 private:
  // Asks each time, so a window manager that starts or leaves while the program runs is noticed.
  // The cost is a round trip to the server. One that does not publish this property counts as
  // absent.
  bool window_manager_running()
  {
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(dpy, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                     Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
  }

  // Replaces the whole state list with the one entry, or removes it. That suits a window not yet
  // mapped or a screen without a window manager, where no one else keeps other states in the list.
  void write_state(const XWIN& w)
  {
    if (w.topmost)
      XChangeProperty(dpy, w.id, net_wm_state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&net_wm_state_above), 1);
    else
      XDeleteProperty(dpy, w.id, net_wm_state);
  }

  // True when `lower` lies below `upper`: in the window manager's stacking
  // list when one runs (it stacks frames round them), else among the root's
  // children.
  bool stacked_below(Window lower, Window upper)
  {
    std::vector<Window> order;  // bottom first
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (window_manager_running()) {
      Atom list = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
      if (XGetWindowProperty(dpy, root, list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
              Success &&
          data && format == 32) {
        // Xlib returns format 32 items as longs, also where a long has 64 bits, and Window has
        // that size, so the array can be read in place.
        const Window* ids = reinterpret_cast<Window*>(data);
        order.assign(ids, ids + count);
      }
      if (data) XFree(data);
    } else {
      Window root_back = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      // The server lists children from bottom to top, the same order as the window manager's list
      // above.
      if (XQueryTree(dpy, root, &root_back, &parent, &children, &n)) order.assign(children, children + n);
      if (children) XFree(children);
    }
    auto low = std::find(order.begin(), order.end(), lower), up = std::find(order.begin(), order.end(), upper);
    // A window missing from the list gives false, and set_owner then leaves the stacking alone.
    return low != order.end() && up != order.end() && low < up;
  }

  // Iconic as the window manager says: WM_STATE IconicState or
  // _NET_WM_STATE_HIDDEN; -1 when it says nothing either way.
  int wm_says_iconic(Window id)
  {
    int said = -1;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The property's type is WM_STATE as well, hence the same atom for name and type. Its first
    // item is the state.
    if (XGetWindowProperty(dpy, id, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count >= 1) {
      const long state = reinterpret_cast<long*>(data)[0];
      if (state == IconicState) said = 1;
      if (state == NormalState) said = 0;
    }
    if (data) XFree(data);
    // Cleared so that the second XFree cannot see the block just freed if the next request fails.
    data = nullptr;
    if (XGetWindowProperty(dpy, id, net_wm_state, 0, 32, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
      const Atom* atoms = reinterpret_cast<Atom*>(data);
      for (unsigned long i = 0; i < count; i++)
        if (atoms[i] == net_wm_state_hidden) said = 1;
    }
    if (data) XFree(data);
    return said;
  }

  // The window manager iconified or restored one of our windows.
  void set_iconic(HWND hwnd, bool iconic)
  {
    XWIN* w = find(hwnd);
    // UnmapNotify and PropertyNotify can both announce the same change. The comparison lets the
    // first through and drops the repeat.
    if (!w || !w->mapped || w->iconic == iconic) return;
    // Updated before the call out, so that a show_window made during it already sees the new
    // state.
    w->iconic = iconic;
    display_window_iconified(hwnd, iconic);
  }

  // Without a window manager the topmost windows are raised again over
  // whatever rose last.
  void restack()
  {
    bool any = false;
    // Looks for a mapped topmost window first, which spares the round trip to the server in the
    // usual case of none.
    for (auto& [h, w] : windows) any = any || (w.topmost && w.mapped);
    if (!any || window_manager_running()) return;
    for (auto& [h, w] : windows)
      if (w.topmost && w.mapped) XRaiseWindow(dpy, w.id);
  }

  // The pointer stays valid while other windows are added, as an unordered_map does not move its
  // elements, but not once this window is destroyed.
  XWIN* find(HWND hwnd)
  {
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : &found->second;
  }

  HWND hwnd_of(Window id)
  {
    auto found = by_id.find(id);
    return found == by_id.end() ? nullptr : found->second;
  }

  unsigned long pixel_of(COLORREF c) const
  {
    // Fits an 8-bit component to the channel's width: 255 becomes 255 >> 3 = 31 in 5 bits and 255
    // << 2 = 1020 in 10 bits.
    auto scale = [](unsigned v, int bits) { return bits >= 8 ? v << (bits - 8) : v >> (8 - bits); };
    return (static_cast<unsigned long>(scale(GetRValue(c), red_bits)) << red_shift) |
           (static_cast<unsigned long>(scale(GetGValue(c), green_bits)) << green_shift) |
           (static_cast<unsigned long>(scale(GetBValue(c), blue_bits)) << blue_shift);
  }

  void forget_focus_on_map()
  {
    for (auto& [h, other] : windows) other.focus_on_map = false;
  }

  void focus(XWIN& w)
  {
    // Read before the request is made, so it is the serial of the XSetInputFocus itself. Focus
    // events with a lower serial were produced before the server handled it.
    focus_request = NextRequest(dpy);
    XSetInputFocus(dpy, w.id, RevertToParent, CurrentTime);
    // A window manager that is running takes the request this way.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w.id;
    e.xclient.message_type = net_active_window;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
  }

  void handle(XEvent& e)
  {
    // The clipboard sees events first and keeps those it recognises as its own; they go no
    // further.
    if (clipboard && clipboard->handle(e)) return;
    switch (e.type) {
      case KeyPress:
      case KeyRelease:
        key(e.xkey);
        break;
      case ButtonPress:
      case ButtonRelease:
        button(e.xbutton);
        break;
      case MotionNotify: {
        // Only the latest of a run of moves matters.
        XEvent next;
        while (XCheckTypedEvent(dpy, MotionNotify, &next)) e = next;
        move({e.xmotion.x_root, e.xmotion.y_root});
        break;
      }
      case EnterNotify:
      case LeaveNotify:
        // The pointer can enter or leave without a motion event inside the window, so crossings
        // also bring the position up to date.
        move({e.xcrossing.x_root, e.xcrossing.y_root});
        break;
      case Expose:
        exposed(e.xexpose);
        break;
      case ConfigureNotify:
        configured(e.xconfigure);
        break;
      case UnmapNotify: {
        // Not our own hiding: the window manager iconified the window.
        if (HWND hwnd = hwnd_of(e.xunmap.window)) set_iconic(hwnd, true);
        break;
      }
      case MapNotify: {
        HWND hwnd = hwnd_of(e.xmap.window);
        // Silence from the window manager (-1) counts as restored; only a clear "iconic" holds the
        // change back.
        if (hwnd && wm_says_iconic(e.xmap.window) != 1) set_iconic(hwnd, false);
        XWIN* w = hwnd ? find(hwnd) : nullptr;
        // The window is viewable now, so the focus request that show_window or activate_window put
        // off can succeed. The flag is cleared first and the request is made once.
        if (w && w->focus_on_map) {
          w->focus_on_map = false;
          focus(*w);
        }
        break;
      }
      case PropertyNotify:
        // A window manager that keeps iconified windows mapped says so here.
        if (e.xproperty.atom == wm_state || e.xproperty.atom == net_wm_state)
          if (HWND hwnd = hwnd_of(e.xproperty.window)) {
            const int said = wm_says_iconic(e.xproperty.window);
            // With -1 the state known so far stands.
            if (said >= 0) set_iconic(hwnd, said == 1);
          }
        break;
      case ClientMessage:
        if (e.xclient.message_type == wm_protocols && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete_window) {
          HWND hwnd = hwnd_of(e.xclient.window);
          // Nothing is destroyed here: whether the window closes is the program's decision.
          if (hwnd) display_close_requested(hwnd);
        }
        break;
      case FocusIn:
      case FocusOut:
        // The other modes come from a keyboard grab starting or ending, such as the one in
        // grab_input for a menu. The focus itself has not moved then.
        if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) {
          // These details speak of focus that merely follows the pointer, or of no focus window at
          // all, and not of one of the program's windows gaining or losing it.
          if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyPointerRoot ||
              e.xfocus.detail == NotifyDetailNone)
            break;
          // Made before the server saw our latest focus request: it is out
          // of date, and acting on it would ask for the old focus again.
          if (e.xfocus.serial < focus_request) break;
          HWND hwnd = hwnd_of(e.xfocus.window);
          if (!hwnd) break;
          // Focus moving to another of our windows keeps the program active:
          // its FocusIn moves the activation, with no deactivation between.
          if (e.type == FocusOut && focus_stays_ours()) break;
          // Set only around the call, so that an activate_window made inside it recognises the
          // focus the server has just given. Losing the focus names no window.
          reported_focus = e.type == FocusIn ? e.xfocus.window : 0;
          display_focus_changed(hwnd, e.type == FocusIn);
          reported_focus = 0;
        }
        break;
      case MappingNotify:
        // Xlib caches the keyboard tables; without the refresh, keys would be read by the old
        // layout after a change.
        XRefreshKeyboardMapping(&e.xmapping);
        break;
      default:
        break;
    }
  }

  void key(XKeyEvent& xk)
  {
    // Index 0 is the key without modifiers, while XLookupString applies Shift and the others. The
    // key translation gets both symbols.
    KeySym base = XLookupKeysym(&xk, 0);
    KeySym shifted = NoSymbol;
    char text[8] = {0};
    int length = XLookupString(&xk, text, sizeof text, &shifted, nullptr);
    X11_KEY k = x11_key_from_keysym(base, shifted);
    if (k.vk == 0) return;
    RAW_EVENT e;
    e.kind = RAW_KIND::key;
    e.down = xk.type == KeyPress;
    e.vk = k.vk;
    e.extended = k.extended;
    // Only a press that yields exactly one byte sets the character. Arrow keys yield none and
    // leave 0, so it is derived from the key code later.
    if (e.down && length == 1) e.ch = static_cast<unsigned char>(text[0]);
    e.pt = {xk.x_root, xk.y_root};
    e.time = GetTickCount();
    display_raw_input(e);
  }

  void button(XButtonEvent& xb)
  {
    RAW_EVENT e;
    e.kind = RAW_KIND::button;
    switch (xb.button) {
      case Button1:
        e.button = MOUSE_BUTTON::left;
        break;
      case Button2:
        e.button = MOUSE_BUTTON::middle;
        break;
      case Button3:
        e.button = MOUSE_BUTTON::right;
        break;
      default:
        return;  // wheel steps
    }
    e.down = xb.type == ButtonPress;
    e.pt = {xb.x_root, xb.y_root};
    e.time = GetTickCount();
    display_raw_input(e);
  }

  void move(POINT screen)
  {
    RAW_EVENT e;
    e.kind = RAW_KIND::move;
    e.pt = screen;
    e.time = GetTickCount();
    display_raw_input(e);
  }

  void exposed(const XExposeEvent& xe)
  {
    HWND hwnd = hwnd_of(xe.window);
    XWIN* w = hwnd ? find(hwnd) : nullptr;
    if (!w) return;
    RECT r{xe.x, xe.y, xe.x + xe.width, xe.y + xe.height};
    if (!w->has_exposed) {
      w->exposed = r;
      w->has_exposed = true;
    } else {
      // Grows to the rectangle around both: (0,0,10,10) and (50,20,60,40) become (0,0,60,40). It
      // may cover areas that did not need showing, but one call is enough.
      if (r.left < w->exposed.left) w->exposed.left = r.left;
      if (r.top < w->exposed.top) w->exposed.top = r.top;
      if (r.right > w->exposed.right) w->exposed.right = r.right;
      if (r.bottom > w->exposed.bottom) w->exposed.bottom = r.bottom;
    }
    // The count tells how many Expose events of the same series still follow, so 0 marks the last
    // one.
    if (xe.count == 0) {
      w->has_exposed = false;
      display_window_exposed(hwnd, w->exposed);
    }
  }

  void configured(const XConfigureEvent& xc)
  {
    HWND hwnd = hwnd_of(xc.window);
    XWIN* w = hwnd ? find(hwnd) : nullptr;
    if (!w) return;
    // A window manager's frame makes the event's position relative to the
    // frame; the root's coordinates are the ones the program uses.
    int x = xc.x, y = xc.y;
    Window child;
    // Events sent by a window manager already carry root coordinates, as the conventions require,
    // and must not be translated again.
    if (!xc.send_event) XTranslateCoordinates(dpy, xc.window, root, 0, 0, &x, &y, &child);
    RECT client{x, y, x + xc.width, y + xc.height};
    if (client.left == w->client.left && client.top == w->client.top && client.right == w->client.right &&
        client.bottom == w->client.bottom)
      return;
    // Stored before the report, so a move_window made in answer to it starts from the current
    // rectangle and is not undone afterwards.
    w->client = client;
    display_window_configured(hwnd, client);
  }

  Display* dpy;
  int screen = 0;
  Window root = 0;
  std::unique_ptr<X11_CLIPBOARD> clipboard;  // made when the clipboard first has something to offer
  Visual* visual = nullptr;
  int depth = 24;
  int bits_per_pixel = 32;
  bool true_colour = false;
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  int red_bits = 8, green_bits = 8, blue_bits = 8;
  Atom wm_protocols = 0, wm_delete_window = 0, net_wm_name = 0, utf8_string = 0, net_active_window = 0;
  Atom net_wm_state = 0, net_wm_state_above = 0, net_wm_state_hidden = 0, wm_state = 0;
  std::unordered_map<HWND, XWIN> windows;
  unsigned long focus_request = 0;  // serial of our latest XSetInputFocus
  Window reported_focus = 0;        // the window a FocusIn being handled names
  // The reverse of `windows`: an entry is added in create_window and removed in destroy_window
  // together with its partner.
  std::unordered_map<Window, HWND> by_id;
  // Reused by present() from call to call, which saves an allocation each time an area is shown.
  std::vector<std::uint32_t> pixels;
  std::unique_ptr<X11_CURSORS> cursors;
  // 0 when there is none; it exists only while the pointer is confined.
  Window fence = 0;
  bool confined = false;
  // The server's screen saver settings while playback holds it off.
  bool saver_saved = false;
  int saver_timeout = 0, saver_interval = 0, saver_blanking = 0, saver_exposures = 0;
  bool grabbed = false;  // by an open menu
  int epoll = -1;
  int wake = -1;
};

}  // namespace

// A null name makes Xlib use the DISPLAY variable. On success the backend owns the connection; on
// failure the reason names the display that was tried.
std::unique_ptr<DISPLAY_BACKEND> create_x11_backend(std::string* error)
{
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    if (error) {
      const char* name = std::getenv("DISPLAY");
      *error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
    }
    return nullptr;
  }
  return std::make_unique<X11_BACKEND>(dpy);
}

// Gives 0 both when this backend is not running and when the handle has no top-level window here.
unsigned long x11_window_id(HWND hwnd) { return running ? running->window_id(hwnd) : 0; }

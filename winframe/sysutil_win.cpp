/*
 * Helpers for window places, the clipboard, printer set-up and text measuring, which hold no state
 * of their own between calls. A window's place is kept in the configuration under a name made from
 * its title; saving and restoring must build that name alike and agree on the 16-byte layout.
 * Restoring passes the rectangle through fit_rect_to_screen before the window moves. Path
 * shortening rests on measure_text, which picks the font and device context.
 */
#include "winframe/sysutil_win.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/config.h"
#include "foundation/sysutil.h"
#include "platform/base/lebytes.h"
#include "platform/kernel/memory.h"
#include "platform/user/sysparams.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"

namespace {

constexpr const char* POSITIONS_KEY = "Window Positions";

}  // namespace

void centre_window_pos(HWND window, HWND reference, int* x, int* y)
{
  RECT w{};
  GetWindowRect(window, &w);
  int width = w.right - w.left + 1;
  int height = w.bottom - w.top + 1;
  int screen_w = GetSystemMetrics(SM_CXSCREEN);
  int screen_h = GetSystemMetrics(SM_CYSCREEN);
  RECT r{0, 0, screen_w, screen_h};
  if (reference) GetWindowRect(reference, &r);
  // Without a reference the screen stands in for it: on a screen 800 wide, a width of 201 gives
  // (801 - 201) / 2 = 300.
  int px = r.left + ((r.right - r.left + 1) - width) / 2;
  int py = r.top + ((r.bottom - r.top + 1) - height) / 2;
  if (px < 0) px = 0;
  // Comes after the test for negative values, so a window wider than the screen ends up left of 0:
  // a width of 900 on 800 gives -101.
  if (px + width >= screen_w) px = screen_w - width - 1;
  if (py < 0) py = 0;
  if (py + height >= screen_h) py = screen_h - height - 1;
  if (x) *x = px;
  if (y) *y = py;
}

// Moves the rectangle into the usable area and returns 1 if it already fitted, 0 if it was
// changed.
int fit_rect_to_screen(RECT* rect)
{
  OSVERSION v{};
  int platform = get_os_version(&v);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN) + 1, GetSystemMetrics(SM_CYSCREEN) + 1};
  // These systems have a taskbar, and the work area leaves it out; elsewhere the full screen set
  // above stays in use.
  if (platform == OS_WIN95 || (platform == OS_WINNT && v.major >= 4))
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  RECT before = *rect;
  // Handles one axis. A span longer than the area is cut to it; otherwise it is shifted with its
  // length kept, so 700 to 900 in an area of 0 to 800 becomes 600 to 800.
  auto fit = [](LONG& low, LONG& high, LONG area_low, LONG area_high) {
    if (high - low > area_high - area_low) {
      low = area_low;
      high = area_high;
    } else if (low < area_low) {
      high += area_low - low;
      low = area_low;
    } else if (high > area_high) {
      low -= high - area_high;
      high = area_high;
    }
  };
  fit(rect->left, rect->right, area.left, area.right);
  fit(rect->top, rect->bottom, area.top, area.bottom);
  return EqualRect(&before, rect) ? 1 : 0;
}

// Keeps just letters and digits, so "My App - 1" becomes "MyApp1", and titles that differ in other
// characters alone share one saved place. The result is cut to fit, and a size of 0 writes
// nothing.
void window_pos_name(char* out, std::size_t size, const char* title)
{
  std::size_t n = 0;
  for (const char* p = title ? title : ""; *p && n + 1 < size; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) out[n++] = *p;
  if (size) out[n] = 0;
}

void save_window_pos(HWND window, const char* title)
{
  // A minimised window's rectangle is not its normal place, so the place saved earlier is left
  // alone.
  if (!window || IsIconic(window)) return;
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  char name[256];
  window_pos_name(name, sizeof name, title);
  // Left, top, right and bottom as 32-bit little-endian numbers, the order in which
  // restore_window_pos reads them.
  unsigned char data[16];
  put_le32(data, static_cast<std::uint32_t>(r.left));
  put_le32(data + 4, static_cast<std::uint32_t>(r.top));
  put_le32(data + 8, static_cast<std::uint32_t>(r.right));
  put_le32(data + 12, static_cast<std::uint32_t>(r.bottom));
  config_put_binary(POSITIONS_KEY, name, data, sizeof data);
}

bool restore_window_pos(HWND window, const char* title)
{
  char name[256];
  window_pos_name(name, sizeof name, title);
  // Any other size is not a place written by save_window_pos; the window then stays where it is.
  if (config_value_size(POSITIONS_KEY, name) != 16) return false;
  unsigned char data[16];
  if (config_get_binary(POSITIONS_KEY, name, data, sizeof data) != 16) return false;
  // Passes through a signed 32-bit type, so that a negative coordinate stays negative where LONG
  // is wider.
  auto field = [&](int at) { return static_cast<LONG>(static_cast<std::int32_t>(get_le32(data + at))); };
  RECT r{field(0), field(4), field(8), field(12)};
  // The screen may be smaller now than when the place was saved.
  fit_rect_to_screen(&r);
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
  return true;
}

void child_window_rect(HWND parent, HWND child, RECT* rect)
{
  GetWindowRect(child, rect);
  // A null source window means screen coordinates, and the RECT is converted as its two corner
  // points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
}

namespace {
// Criteria and result of one search; a null instance or class name matches every window.
struct APP_SEARCH {
  HINSTANCE instance;
  const char* class_name;
  HWND found;
};

// TRUE asks EnumWindows for the next window and FALSE ends the search, so the first match is the
// one found.
BOOL match_app_window(HWND window, LPARAM data)
{
  auto* s = reinterpret_cast<APP_SEARCH*>(data);
  if (s->instance && reinterpret_cast<HINSTANCE>(GetWindowLongPtr(window, GWLP_HINSTANCE)) != s->instance) return TRUE;
  if (s->class_name) {
    char name[101];
    GetClassName(window, name, sizeof name);
    // The buffer holds 100 characters and the NUL, so longer class names are compared by their
    // first 100.
    if (std::strncmp(name, s->class_name, 100) != 0) return TRUE;
  }
  s->found = window;
  return FALSE;
}
}  // namespace

HWND find_app_window(HINSTANCE instance, const char* class_name)
{
  APP_SEARCH s{instance, class_name, nullptr};
  EnumWindows(match_app_window, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// After success the system owns the data and the caller must not free it; after a false result it
// is still the caller's.
bool put_clipboard_data(UINT format, HANDLE data)
{
  if (!OpenClipboard(appln_data.frame_window)) return false;
  bool ok = EmptyClipboard() && SetClipboardData(format, data) != nullptr;
  CloseClipboard();
  return ok;
}

namespace {
// The NUL-ended name at a character offset, all of it inside the block.
bool name_in_block(const char* block, std::size_t size, std::size_t offset, std::string& name)
{
  if (offset >= size) return false;
  // The search is limited to the bytes left in the block, so a name without its NUL is refused
  // instead of being read past the end.
  const void* end = std::memchr(block + offset, 0, size - offset);
  if (!end) return false;
  name.assign(block + offset, static_cast<const char*>(end));
  return true;
}
}  // namespace

// The device mode goes in as the DC is made; a DC that takes it at creation
// takes it in a reset as well.
bool printer_setup_valid(HGLOBAL names, HGLOBAL mode)
{
  if (!names || !mode) return false;
  std::size_t size = GlobalSize(names);
  const auto* block = static_cast<const char*>(GlobalLock(names));
  if (!block) return false;
  std::string driver, device, port;
  bool ok = false;
  // A block too small for the header is refused before the copy, which would read beyond it.
  if (size >= sizeof(DEVNAMES)) {
    DEVNAMES d{};
    std::memcpy(&d, block, sizeof d);
    ok = name_in_block(block, size, d.wDriverOffset, driver) && name_in_block(block, size, d.wDeviceOffset, device) &&
         name_in_block(block, size, d.wOutputOffset, port);
  }
  // The three names are copies by now, so the block can be unlocked before CreateDC uses them. The
  // device mode is passed as a pointer and stays locked through that call.
  GlobalUnlock(names);
  if (!ok) return false;
  const void* device_mode = GlobalLock(mode);
  if (!device_mode) return false;
  HDC dc = CreateDC(driver.c_str(), device.c_str(), port.c_str(), device_mode);
  GlobalUnlock(mode);
  if (!dc) return false;
  DeleteDC(dc);
  return true;
}

// Two to the power of the bits per pixel over all planes: 24 bits give 16777216. A null dc asks
// the display, and if no context can be had the result is 1.
std::uint64_t dc_colour_count(HDC dc)
{
  HDC ic = dc ? dc : CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  int bits = ic ? GetDeviceCaps(ic, BITSPIXEL) * GetDeviceCaps(ic, PLANES) : 0;
  if (!dc && ic) DeleteDC(ic);
  if (bits < 0) bits = 0;
  // A shift by 64 or more is undefined for a 64-bit value.
  if (bits > 63) bits = 63;
  return std::uint64_t{1} << bits;
}

SIZE measure_text(const char* text, HFONT font, HWND window, bool external_leading)
{
  if (!text) text = "ABCpq^";
  // A given font wins, then the window's own, then the system font.
  if (!font && window) font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
  if (!font) font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  HDC dc = window ? GetDC(window) : nullptr;
  bool own_ic = !dc;
  if (own_ic) dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  SIZE size{0, 0};
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only measures, and DT_NOPREFIX counts an '&' as a character of its own.
  DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  size.cx = r.right - r.left;
  size.cy = r.bottom - r.top;
  if (external_leading) {
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm)) size.cy += tm.tmExternalLeading;
  }
  SelectObject(dc, old);
  // A context from CreateIC must be deleted, one from GetDC released; own_ic remembers which it
  // was.
  if (own_ic)
    DeleteDC(dc);
  else
    ReleaseDC(window, dc);
  return size;
}

// Each step puts "..." for the folder after the first separator; once that
// folder is "...", the step takes the next folder with it, so
// "C:\a1\b2\f.txt" goes to "C:\...\b2\f.txt", then "C:\...\f.txt".
bool fit_path_text(HWND window, char* out, std::size_t size, const char* path, int width)
{
  if (!out || size == 0) return false;
  std::string text = path ? path : "";
  auto fits = [&](const std::string& t) { return measure_text(t.c_str(), nullptr, window, false).cx <= width; };
  auto store = [&](const std::string& t) {
    std::size_t n = t.size() < size - 1 ? t.size() : size - 1;
    std::memcpy(out, t.data(), n);
    out[n] = 0;
  };
  for (;;) {
    // Stored before the test, so after a false result `out` still holds the last form tried, cut
    // to the buffer.
    store(text);
    // A form cut to the buffer is not the path: it has to fit there too.
    if (text.size() < size && fits(text)) return true;
    std::size_t first = text.find_first_of("/\\");
    if (first == std::string::npos) return false;
    std::size_t later = text.find_first_of("/\\", first + 1);
    // For "C:\...\b2\f.txt" first is 2 and later is 6 with "..." between them, so later moves on
    // to 9 and the result is "C:\...\f.txt".
    if (later != std::string::npos && text.compare(first + 1, later - first - 1, "...") == 0)
      later = text.find_first_of("/\\", later + 1);
    // No folder is left to drop. Without this return the loop would not end for a file name that
    // is itself too wide.
    if (later == std::string::npos) return false;
    text = text.substr(0, first + 1) + "..." + text.substr(later);
  }
}

/*
 * Shows read-only text in a scrolling window of its own. append splits the incoming text at line
 * ends and stores the characters back to back in one buffer, with an offset and length per line;
 * painting picks lines out of it by index. update_ranges derives the scroll limits from the line
 * count, the longest line and the font's sizes, so it has to run after any of these or the window
 * size changes. The parent is asked for the colours and told the number of lines.
 */
#include "winframe/textpane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/user/controls.h"
#include "winframe/ctrllib.h"
#include "winframe/winclass.h"

namespace {
// The end of the line starting at p: the first CR, LF or terminator.
const char* line_end(const char* p)
{
  for (;;) {
    char c = *p;
    if (c == '\n' || c == '\r' || c == 0) return p;
    ++p;
  }
}

// A limit of 0 gives 0, -1 keeps the current position, and other values are brought into 0..max,
// so a huge value means the end.
int clamp_position(int want, int max, int current)
{
  if (max == 0) return 0;
  if (want == -1) return current;
  return std::clamp(want, 0, max);
}
}  // namespace

TEXTPANE::TEXTPANE(HWND parent, const char* text, DWORD style, int id) : BASECTRL(nullptr, nullptr)
{
  flags |= CF_OWNS_WINDOW;
  hwnd = CreateWindowEx(0, class_name_nodc(), text ? text : "", style | WS_HSCROLL | WS_VSCROLL, 0, 0, 384, 256, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  // The object's pointer goes into the window's extra bytes after creation, and WM_SETFONT must
  // follow it, since handling that message here measures the line height and character width.
  if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  lines.reserve(256);
  if (hwnd && ctrl_lib.static_font) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.static_font), TRUE);
}

TEXTPANE::~TEXTPANE()
{
  clear();
  if (hwnd && IsWindow(hwnd)) {
    // The pointer is removed first, so the messages DestroyWindow sends cannot find the object
    // through it.
    SetWindowLongPtr(hwnd, 0, 0);
    DestroyWindow(hwnd);
  }
  hwnd = nullptr;
}

void TEXTPANE::clear()
{
  std::free(buffer);
  buffer = nullptr;
  lines.clear();
  used = capacity = longest = 0;
}

// Stores one line without its line end and returns the start of the next, or null at the
// terminator. CR LF counts as one end: "ab\r\ncd" stores "ab" and returns "cd". A text ending in a
// line break leads to one more, empty line when the caller goes on.
const char* TEXTPANE::append(const char* text)
{
  const char* end = line_end(text);
  auto length = static_cast<std::uint32_t>(end - text);
  if (used + length > capacity) {
    // Growing by at least the line's length is always enough, as used never exceeds capacity. With
    // 4000 of 4096 bytes used, a line of 200 takes it to 8192.
    capacity += std::max<std::uint32_t>(4096, length);
    buffer = static_cast<char*>(std::realloc(buffer, capacity));
  }
  // An empty first line comes here with a null buffer, which memcpy must not get.
  if (length) std::memcpy(buffer + used, text, length);
  // An offset and not a pointer, because realloc may move the buffer.
  lines.push_back(LINE{used, length});
  used += length;
  longest = std::max(longest, length);
  if (*end == 0) return nullptr;
  return end + ((end[0] == '\r' && end[1] == '\n') ? 2 : 1);
}

const char* TEXTPANE::add_line(const char* text, int show)
{
  const char* next = append(text);
  if (redraw && show && hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    int visible = (client.bottom - 1) / line_height;
    int last = line_count() - 1;
    // v_max still dates from before the new line, so this asks whether the view was above the end.
    // If so it jumps to the end with a full repaint; else the cheaper way below draws just the new
    // line.
    if (top_line < v_max) {
      update_ranges(-1, 10000000);
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateWindow(hwnd);
    } else {
      update_ranges(-1, -1);
      if (top_line + visible <= last) {
        ++top_line;
        ScrollWindow(hwnd, 0, -line_height, nullptr, nullptr);
        SetScrollPos(hwnd, SB_VERT, top_line, TRUE);
        // The uncovered strip is cleared and drawn by hand below, so the paint that ScrollWindow
        // asked for is cancelled.
        ValidateRect(hwnd, nullptr);
      }
      if (HDC dc = GetDC(hwnd)) {
        HGDIOBJ old = SelectObject(dc, pane_font);
        COLORREF back = prepare(dc);
        int y = (last - top_line) * line_height;
        // The strip the scroll uncovered, or the row never drawn, is cleared first.
        RECT strip{0, y, client.right, y + line_height};
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &strip, brush);
        DeleteObject(brush);
        draw_line(dc, last, y);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
      }
    }
  }
  // The parent gets the count also when nothing is drawn, for example while redraw is off.
  if (hwnd) SendMessage(GetParent(hwnd), MSG_PANE_LINES, lines.size(), 0);
  return next;
}

// A null text empties the pane and returns false, without a repaint here; an empty string makes
// one empty line and returns true.
bool TEXTPANE::set_text(const char* text)
{
  clear();
  if (text) {
    std::size_t n = std::strlen(text);
    // The whole length is enough for every line, as line ends are not stored, so append does not
    // have to grow the buffer. At least 1 avoids a malloc of 0.
    capacity = static_cast<std::uint32_t>(std::max<std::size_t>(n, 1));
    buffer = static_cast<char*>(std::malloc(capacity));
    first_column = top_line = 0;
    longest = 0;
    // One repaint at the end, and one count to the parent.
    for (const char* p = text; p;) p = append(p);
    // Gives back the room the line ends would have taken. A used of 0 is left out, since realloc
    // to size 0 may free the block.
    if (used < capacity && used > 0) {
      buffer = static_cast<char*>(std::realloc(buffer, used));
      capacity = used;
    }
    refresh(-1, -1);
  }
  if (hwnd) SendMessage(GetParent(hwnd), MSG_PANE_LINES, lines.size(), 0);
  return !lines.empty();
}

void TEXTPANE::refresh(int column, int top)
{
  if (!redraw || !hwnd) return;
  update_ranges(column, top);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

// Both limits are the content less what fits. A longest line of 120, a client width of 640 and
// characters 8 wide give 120 + 8 - 80 = 48, with 8 spare columns; 100 lines with 20 visible give
// 80. The sum is done in 64 bits before it is cut to int range.
void TEXTPANE::update_ranges(int column, int top)
{
  if (!hwnd) return;
  RECT client;
  GetClientRect(hwnd, &client);
  int visible = client.bottom / std::max(line_height, 1);
  long long h = static_cast<long long>(longest) + 8 - client.right / std::max(char_width, 1);
  h_max = static_cast<int>(std::clamp<long long>(h, 0, 0x7FFFFFFF));
  v_max = std::max(line_count() - visible, 0);
  SetScrollRange(hwnd, SB_HORZ, 0, h_max, FALSE);
  SetScrollRange(hwnd, SB_VERT, 0, v_max, FALSE);
  first_column = clamp_position(column, h_max, first_column);
  top_line = clamp_position(top, v_max, top_line);
  SetScrollPos(hwnd, SB_HORZ, first_column, FALSE);
  SetScrollPos(hwnd, SB_VERT, top_line, FALSE);
}

// The length with extra characters added per line, such as 2 for CR LF: 10 characters in 3 lines
// give 16.
std::uint64_t TEXTPANE::total_length(int extra) const
{
  return static_cast<std::uint64_t>(used) + static_cast<std::uint64_t>(extra) * lines.size();
}

// Left and right also scroll by lines, because the request goes out as WM_VSCROLL. It is posted,
// so the scrolling happens after the current message; false leaves the key to the caller.
bool TEXTPANE::key_to_scroll(UINT vk)
{
  int request;
  switch (vk) {
    case VK_PRIOR:
      request = SB_PAGEUP;
      break;
    case VK_NEXT:
      request = SB_PAGEDOWN;
      break;
    case VK_END:
      request = SB_BOTTOM;
      break;
    case VK_HOME:
      request = SB_TOP;
      break;
    case VK_LEFT:
    case VK_UP:
      request = SB_LINEUP;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      request = SB_LINEDOWN;
      break;
    default:
      return false;
  }
  PostMessage(hwnd, WM_VSCROLL, static_cast<WPARAM>(request), 0);
  return true;
}

// The system colours are set first, so the parent can replace them while it answers; its answer is
// the background colour for brushes. The origin is set last and shifts the text left: column 10
// with characters 8 wide puts x = 0 at -80.
COLORREF TEXTPANE::prepare(HDC dc)
{
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  LRESULT r =
      SendMessage(GetParent(hwnd), MSG_PANE_COLOURS, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, first_column * char_width, 0, nullptr);
  return static_cast<COLORREF>(r);
}

// The length has to be passed, as the stored lines have no terminator.
void TEXTPANE::draw_line(HDC dc, int index, int y)
{
  TabbedTextOut(dc, 0, y, line_text(index), static_cast<int>(line_length(index)), 0, nullptr, 0);
}

void TEXTPANE::paint()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = SelectObject(dc, pane_font);
  prepare(dc);
  RECT r = ps.rcPaint;
  if (r.right == 0 && r.top == 0) GetClientRect(hwnd, &r);
  // Starts at the row holding the top of the damaged area: a top of 40 with lines of 16 gives row
  // 2, drawn from y = 32.
  int row = r.top / line_height;
  int y = row * line_height;
  for (int i = row + top_line; i < line_count() && y < r.bottom; ++i, y += line_height) draw_line(dc, i, y);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

void TEXTPANE::scroll(int bar, int request, WPARAM wParam)
{
  RECT client;
  GetClientRect(hwnd, &client);
  bool vertical = bar == SB_VERT;
  int unit = vertical ? line_height : char_width;
  // At least 1, so that paging still moves in a window smaller than one line.
  int page = std::max(((vertical ? client.bottom : client.right) - 1) / std::max(unit, 1), 1);
  int max = vertical ? v_max : h_max;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(hwnd, bar, &info);
  int pos = info.nPos, now = pos;
  switch (request) {
    case SB_LINEUP:
      now = std::max(pos - 1, 0);
      break;
    case SB_LINEDOWN:
      now = std::min(pos + 1, max);
      break;
    case SB_PAGEUP:
      now = std::max(pos - page, 0);
      break;
    case SB_PAGEDOWN:
      now = std::min(pos + page, max);
      break;
    case SB_THUMBPOSITION:
      // The bar's own 32-bit track position while it is dragged: the 16 bits
      // of wParam would cut long texts. Sent by other code, wParam is all there is.
      now = info.nTrackPos != pos || HIWORD(wParam) == (pos & 0xFFFF) ? info.nTrackPos : HIWORD(wParam);
      now = std::clamp(now, 0, max);
      break;
    case SB_TOP:
      now = 0;
      break;
    case SB_BOTTOM:
      now = max;
      break;
    // Other requests, such as SB_THUMBTRACK, leave now equal to pos and end at the return below,
    // so the text moves when the thumb is released and not during the drag.
    default:
      break;
  }
  if (now == pos) return;
  if (vertical) {
    // Set before UpdateWindow, because paint picks its lines by top_line. From 10 to 13 with lines
    // of 16, the content moves by -48 pixels, which is up.
    top_line = now;
    ScrollWindow(hwnd, 0, (pos - now) * line_height, nullptr, nullptr);
  } else {
    first_column = now;
    ScrollWindow(hwnd, (pos - now) * char_width, 0, nullptr, nullptr);
  }
  UpdateWindow(hwnd);
  SetScrollPos(hwnd, bar, now, TRUE);
}

void TEXTPANE::set_font(HFONT font, bool repaint)
{
  pane_font = font;
  if (HDC dc = GetDC(hwnd)) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Never below 1, since both sizes are used as divisors. The font itself stays the caller's;
    // the pane does not delete it.
    line_height = std::max<int>(tm.tmHeight, 1);
    char_width = std::max<int>(tm.tmAveCharWidth, 1);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  if (repaint) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
}

LRESULT TEXTPANE::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto back = static_cast<COLORREF>(
          SendMessage(GetParent(window), MSG_PANE_COLOURS, wParam, reinterpret_cast<LPARAM>(window)));
      RECT r;
      GetClientRect(window, &r);
      HBRUSH brush = CreateSolidBrush(back);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_NCPAINT: {
      // The default handling draws the scroll bars first. The border is then drawn in the parent's
      // DC around the pane's box, with style telling which bars are present.
      LRESULT r = default_proc(window, message, wParam, lParam);
      HWND parent = GetParent(window);
      IBOX box;
      box_in_parent(box);
      if (HDC dc = GetDC(parent)) {
        DWORD style = (v_max ? WS_VSCROLL : 0) | (h_max ? WS_HSCROLL : 0);
        draw_3d_border(dc, box, nullptr, style, true);
        ReleaseDC(parent, dc);
      }
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), wParam);
      return 0;
    case WM_SETFONT:
      set_font(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(pane_font);
    case WM_SETREDRAW:
      // The flag holds back the drawing in add_line and refresh, while lines are still stored and
      // counted.
      redraw = static_cast<std::int16_t>(wParam != 0);
      return default_proc(window, message, wParam, lParam);
    case WM_SIZE:
      update_ranges(-1, -1);
      return default_proc(window, message, wParam, lParam);
    default:
      return default_proc(window, message, wParam, lParam);
  }
}

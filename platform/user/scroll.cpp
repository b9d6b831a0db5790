// Scroll bars: the geometry, painting and press tracking that a window's own
// bars and scroll-bar controls share.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/user/scroll_state.h"

namespace {
constexpr UINT_PTR repeat_timer = 0xFFF0;
constexpr UINT first_delay_ms = 400;
constexpr UINT repeat_delay_ms = 50;
constexpr int min_thumb = 8;

// The range the thumb travels over: positions min .. max - (page - 1).
std::int64_t travel(const SCROLL_STATE& s)
{
  // Widened before subtracting, since max - min can exceed an int. With min 0, max 100 and page 10
  // the result is 100 - 9 = 91, so the last reachable position is 91.
  std::int64_t span = static_cast<std::int64_t>(s.max) - s.min;
  if (s.page > 0) span -= static_cast<std::int64_t>(s.page) - 1;
  return span;
}

RECT along(const SB_LAYOUT& l, int from, int to)
{
  if (l.vertical) return RECT{l.bar.left, l.bar.top + from, l.bar.right, l.bar.top + to};
  return RECT{l.bar.left + from, l.bar.top, l.bar.left + to, l.bar.bottom};
}

void fill(HDC dc, RECT r, COLORREF c)
{
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

}  // namespace

void button_box(HDC dc, RECT r, bool pressed)
{
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  draw_button_bevel_rings(dc, r, pressed, true);
}

void arrow_glyph(HDC dc, RECT r, bool vertical, bool toward_start, bool enabled, bool pressed)
{
  // The triangle is built from one-pixel strips of width 2 * row + 1. A 16 by 16 button gives (16
  // - 4) / 3 = 4 strips, 1, 3, 5 and 7 pixels wide; `toward_start` decides whether the point or
  // the base comes first. A pressed glyph shifts one pixel right and down.
  int w = r.right - r.left, h = r.bottom - r.top;
  int size = std::max(1, (std::min(w, h) - 4) / 3);  // rows of the triangle
  int cx = r.left + w / 2 - (vertical ? 0 : size / 2) + (pressed ? 1 : 0);
  int cy = r.top + h / 2 - (vertical ? size / 2 : 0) + (pressed ? 1 : 0);
  auto draw = [&](int dx, int dy, COLORREF c) {
    for (int i = 0; i < size; ++i) {
      int row = toward_start ? i : size - 1 - i;
      if (vertical)
        fill(dc, RECT{cx - row + dx, cy + i + dy, cx + row + 1 + dx, cy + i + 1 + dy}, c);
      else
        fill(dc, RECT{cx + i + dx, cy - row + dy, cx + i + 1 + dx, cy + row + 1 + dy}, c);
    }
  };
  if (enabled) {
    draw(0, 0, GetSysColor(COLOR_BTNTEXT));
  } else {
    // The highlight copy goes first, one pixel right and down, so the grey glyph drawn over it
    // leaves just a light edge showing.
    draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, GetSysColor(COLOR_GRAYTEXT));
  }
}

namespace {

UINT scroll_message(int bar, HWND hwnd)
{
  if (bar == SB_HORZ) return WM_HSCROLL;
  if (bar == SB_VERT) return WM_VSCROLL;
  return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
}

SCROLL_STATE* state_of(HWND hwnd, int bar)
{
  // A control keeps its state pointer in its window data at offset 0. For a window's own bar,
  // window_bar_state creates the state on first use.
  if (bar == SB_CTL) return reinterpret_cast<SCROLL_STATE*>(GetWindowLongPtr(hwnd, 0));
  return window_bar_state(hwnd, bar);
}

// The bar's box on the screen, and its layout in those coordinates.
bool screen_layout(const SB_TRACK_TARGET& t, const SCROLL_STATE& s, SB_LAYOUT* out)
{
  // A control's box starts in client coordinates and a window bar's in window coordinates. Both
  // are moved to the screen because the press and MSG::pt are screen points.
  RECT box;
  bool vertical;
  if (t.bar == SB_CTL) {
    GetClientRect(t.hwnd, &box);
    POINT o{0, 0};
    ClientToScreen(t.hwnd, &o);
    OffsetRect(&box, o.x, o.y);
    vertical = (GetWindowLong(t.hwnd, GWL_STYLE) & SBS_VERT) != 0;
  } else {
    box = window_bar_box(t.hwnd, t.bar);
    RECT wr;
    GetWindowRect(t.hwnd, &wr);
    OffsetRect(&box, wr.left, wr.top);
    vertical = t.bar == SB_VERT;
  }
  if (IsRectEmpty(&box)) return false;
  *out = scroll_layout(s, box, vertical);
  return true;
}

void redraw(const SB_TRACK_TARGET& t, SB_PART pressed)
{
  // The pressed part is stored before drawing because scroll_paint reads it from the state. The
  // control is then repainted at once through UpdateWindow.
  if (SCROLL_STATE* s = state_of(t.hwnd, t.bar)) s->pressed = pressed;
  if (t.bar == SB_CTL) {
    InvalidateRect(t.hwnd, nullptr, FALSE);
    UpdateWindow(t.hwnd);
  } else {
    draw_window_bars(t.hwnd);
  }
}

void notify(const SB_TRACK_TARGET& t, int code, int pos)
{
  UINT m = scroll_message(t.bar, t.hwnd);
  // The message has room for 16 bits of position: 70000 arrives as 4464. A program with a larger
  // range can read the full value through SIF_TRACKPOS during the drag.
  SendMessage(t.notify, m, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(t.control));
}

int code_of(SB_PART p)
{
  switch (p) {
    case SB_PART::line_up:
      return SB_LINEUP;
    case SB_PART::line_down:
      return SB_LINEDOWN;
    case SB_PART::page_up:
      return SB_PAGEUP;
    case SB_PART::page_down:
      return SB_PAGEDOWN;
    default:
      return -1;
  }
}
}  // namespace

// A page that covers the whole range also counts as empty: min 0, max 9 and page 10 leave a travel
// of 9 - 9 = 0.
bool scroll_empty(const SCROLL_STATE& s) { return s.max <= s.min || travel(s) <= 0; }

SB_LAYOUT scroll_layout(const SCROLL_STATE& s, RECT bar, bool vertical)
{
  SB_LAYOUT l;
  l.bar = bar;
  l.vertical = vertical;
  l.length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  // On a bar too short for two square arrows they share the length: 20 long and 16 thick gives two
  // arrows of 10 and no track.
  l.arrow = std::min(std::max(thick, 0), l.length / 2);
  int track = l.length - 2 * l.arrow;
  std::int64_t span = travel(s);
  // Returning here leaves thumb_length at 0, which hit testing and painting take as "no thumb". It
  // also ensures that span is above 0 for the division below.
  if (track <= 0 || scroll_empty(s) || (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return l;
  int thumb;
  if (s.page == 0) {
    thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  } else {
    std::int64_t whole = static_cast<std::int64_t>(s.max) - s.min + 1;
    // The thumb takes the page's share of the track: with range 0..99, page 20 and a track of 200
    // it is 200 * 20 / 100 = 40 long. Very small shares are raised to min_thumb so the thumb can
    // still be grabbed.
    thumb = static_cast<int>(std::min<std::int64_t>(track, track * static_cast<std::int64_t>(s.page) / whole));
    thumb = std::max(thumb, min_thumb);
  }
  if (thumb > track) return l;
  int at = s.tracking ? s.track_pos : s.pos;
  std::int64_t off = std::clamp<std::int64_t>(static_cast<std::int64_t>(at) - s.min, 0, span);
  l.thumb_length = thumb;
  // Continuing that example, the span is 80 and the free room 160, so position 40 puts the thumb
  // 160 * 40 / 80 = 80 past the arrow. The product is computed in 64 bits.
  l.thumb_start = l.arrow + static_cast<int>((track - thumb) * off / span);
  return l;
}

SB_PART scroll_hit(const SB_LAYOUT& l, POINT p)
{
  if (!PtInRect(&l.bar, p)) return SB_PART::none;
  int a = l.vertical ? p.y - l.bar.top : p.x - l.bar.left;
  // The arrows are tested before the thumb, so they still respond on a bar without one.
  if (a < l.arrow) return SB_PART::line_up;
  if (a >= l.length - l.arrow) return SB_PART::line_down;
  if (l.thumb_length == 0) return SB_PART::none;
  if (a < l.thumb_start) return SB_PART::page_up;
  if (a >= l.thumb_start + l.thumb_length) return SB_PART::page_down;
  return SB_PART::thumb;
}

int scroll_pos_at(const SCROLL_STATE& s, const SB_LAYOUT& l, int thumb_start)
{
  int room = l.length - 2 * l.arrow - l.thumb_length;
  std::int64_t span = travel(s);
  if (room <= 0 || span <= 0) return s.min;
  std::int64_t off = std::clamp(thumb_start - l.arrow, 0, room);
  // The inverse of the thumb placement in scroll_layout, rounded to the nearest position by adding
  // room / 2. With room 160 and span 80, an offset of 81 gives (6480 + 80) / 160 = 41.
  return static_cast<int>(s.min + (off * span + room / 2) / room);
}

void scroll_paint(HDC dc, const SCROLL_STATE& s, const SB_LAYOUT& l, bool enabled)
{
  SB_PART pressed = s.pressed;
  bool can_scroll = enabled && !scroll_empty(s);
  RECT first = along(l, 0, l.arrow), last = along(l, l.length - l.arrow, l.length);
  // An arrow is greyed by its own disable bit, or together with the other one when the bar is
  // disabled or has nothing to scroll.
  bool up_on = can_scroll && !(s.disabled & ESB_DISABLE_LTUP);
  bool down_on = can_scroll && !(s.disabled & ESB_DISABLE_RTDN);
  button_box(dc, first, pressed == SB_PART::line_up);
  arrow_glyph(dc, first, l.vertical, true, up_on, pressed == SB_PART::line_up);
  button_box(dc, last, pressed == SB_PART::line_down);
  arrow_glyph(dc, last, l.vertical, false, down_on, pressed == SB_PART::line_down);
  COLORREF track = GetSysColor(COLOR_SCROLLBAR), dark = GetSysColor(COLOR_3DDKSHADOW);
  if (l.thumb_length == 0) {
    fill(dc, along(l, l.arrow, l.length - l.arrow), track);
    return;
  }
  int t0 = l.thumb_start, t1 = l.thumb_start + l.thumb_length;
  fill(dc, along(l, l.arrow, t0), pressed == SB_PART::page_up ? dark : track);
  fill(dc, along(l, t1, l.length - l.arrow), pressed == SB_PART::page_down ? dark : track);
  button_box(dc, along(l, t0, t1), false);
}

int scroll_apply(SCROLL_STATE& s, const SCROLLINFO& info)
{
  // The named fields are all stored before the limits are applied, so a call that sets range, page
  // and position together is judged by its new range.
  if (info.fMask & SIF_RANGE) {
    s.min = info.nMin;
    s.max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) s.page = info.nPage;
  if (info.fMask & SIF_POS) s.pos = info.nPos;
  // The page never exceeds the range, and the position stays where a page fits.
  std::int64_t whole = static_cast<std::int64_t>(s.max) - s.min + 1;
  if (whole < 0) whole = 0;
  if (static_cast<std::int64_t>(s.page) > whole) s.page = static_cast<UINT>(whole);
  std::int64_t top = s.max;
  if (s.page > 0) top = static_cast<std::int64_t>(s.max) - s.page + 1;
  // With range 0..99 and page 20 the highest position is 80, so a request for 95 ends at 80. The
  // inner max keeps the clamp bounds in order when max is below min, in which case the position
  // becomes min.
  s.pos = static_cast<int>(std::clamp<std::int64_t>(s.pos, s.min, std::max<std::int64_t>(s.min, top)));
  return s.pos;
}

void scroll_read(const SCROLL_STATE& s, SCROLLINFO* info)
{
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.track_pos : s.pos;
}

void scroll_track(const SB_TRACK_TARGET& t, POINT press)
{
  // Tracking runs its own message loop and returns when the button goes up, the capture is lost,
  // the window dies or WM_QUIT arrives. Notices and dispatched messages run program code that may
  // destroy the window, so the state is looked up again on each pass instead of being kept.
  SCROLL_STATE* s = state_of(t.hwnd, t.bar);
  SB_LAYOUT l;
  if (!s || !screen_layout(t, *s, &l)) return;
  SB_PART part = scroll_hit(l, press);
  if (part == SB_PART::none) return;
  if ((part == SB_PART::line_up && (s->disabled & ESB_DISABLE_LTUP)) ||
      (part == SB_PART::line_down && (s->disabled & ESB_DISABLE_RTDN)) || scroll_empty(*s))
    return;
  // Where inside the thumb it was grabbed. Taking this off the pointer position later keeps the
  // thumb from jumping its edge to the pointer.
  int grab = (l.vertical ? press.y - l.bar.top : press.x - l.bar.left) - l.thumb_start;
  SetCapture(t.hwnd);
  // A raise out of the loop leaves neither the capture nor the repeat timer.
  struct UNWIND {
    HWND hwnd;
    int bar;
    bool done = false;
    ~UNWIND()
    {
      // Runs its cleanup only when the loop is left by an exception; the normal exit sets `done`
      // and cleans up itself, since it also has closing notices to send.
      if (done || !IsWindow(hwnd)) return;
      KillTimer(hwnd, repeat_timer);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (SCROLL_STATE* st = state_of(hwnd, bar)) st->tracking = false;
    }
  } unwind{t.hwnd, t.bar};
  if (part == SB_PART::thumb) {
    s->tracking = true;
    s->track_pos = s->pos;
  } else {
    // The first step is sent on the press itself; holding the button then repeats it after 400 ms
    // and every 50 ms from there on.
    notify(t, code_of(part), 0);
    SetTimer(t.hwnd, repeat_timer, first_delay_ms, nullptr);
  }
  redraw(t, part);
  POINT at = press;
  bool inside = true;
  for (;;) {
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // This inner loop has taken WM_QUIT off the queue, so it is posted again for the outer loop
      // to end on.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (GetCapture() != t.hwnd || !IsWindow(t.hwnd)) break;
    s = state_of(t.hwnd, t.bar);
    if (!s) break;
    if (m.message == WM_TIMER && m.hwnd == t.hwnd && m.wParam == repeat_timer) {
      // Setting a timer with the same window and id replaces it, which switches from the long
      // first delay to the short repeat.
      SetTimer(t.hwnd, repeat_timer, repeat_delay_ms, nullptr);
      // The layout is computed afresh because the program may have moved the thumb or changed the
      // range since the last notice.
      if (!screen_layout(t, *s, &l)) continue;
      // A page repeat stops once the thumb has reached the pointer.
      if (inside && scroll_hit(l, at) == part) notify(t, code_of(part), 0);
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      at = m.pt;
      if (!screen_layout(t, *s, &l)) continue;
      if (part == SB_PART::thumb) {
        int a = (l.vertical ? at.y - l.bar.top : at.x - l.bar.left) - grab;
        int pos = scroll_pos_at(*s, l, a);
        // Pointer moves that round to the same position send nothing, so the program hears only of
        // real changes.
        if (pos != s->track_pos) {
          s->track_pos = pos;
          notify(t, SB_THUMBTRACK, pos);
          if (SCROLL_STATE* again = state_of(t.hwnd, t.bar)) again->track_pos = pos;
          redraw(t, part);
        }
      } else {
        // Sliding off the pressed part draws it released and pauses the repeats; sliding back
        // resumes both.
        bool now = scroll_hit(l, at) == part;
        if (now != inside) {
          inside = now;
          redraw(t, inside ? part : SB_PART::none);
        }
      }
      continue;
    }
    // Other mouse and keyboard input is dropped while the button is held. Everything else, such as
    // WM_PAINT, is still dispatched, so windows keep drawing during the drag.
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) ||
        (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
      continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  unwind.done = true;
  if (IsWindow(t.hwnd)) {
    KillTimer(t.hwnd, repeat_timer);
    if (GetCapture() == t.hwnd) ReleaseCapture();
    s = state_of(t.hwnd, t.bar);
    if (s && part == SB_PART::thumb) {
      // `tracking` stays set during SB_THUMBPOSITION so that a program asking for SIF_TRACKPOS
      // still gets the dragged position. Once it is cleared the thumb is drawn at `pos` again, and
      // so springs back if the program did not set a new one.
      int pos = s->track_pos;
      notify(t, SB_THUMBPOSITION, pos);
      if ((s = state_of(t.hwnd, t.bar))) s->tracking = false;
    }
    // SB_ENDSCROLL follows any SB_THUMBPOSITION, and is sent after a lost capture too. The notice
    // may destroy the window, hence the new check before drawing.
    notify(t, SB_ENDSCROLL, 0);
    if (IsWindow(t.hwnd)) redraw(t, SB_PART::none);
  }
}

// The EDIT class's layout and painting: line breaks at CR LF (and LF), word
// wrapping for multi-line fields without horizontal scrolling, positions and
// points, scrolling the caret into view, and painting the visible lines.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/edit.h"

namespace {
// Turns a field's text into a table of lines and works out all positions, scrolling and drawing
// from it. edit_measure_font has to run first, because the measuring DC and the character widths
// come from it. edit_layout then rebuilds e.lines and leaves at least one entry there, which the
// other functions rely on when they index the table. Horizontal results are shifted by x_offset
// and vertical ones by first_line, so scrolling changes these two numbers and leaves the table
// alone.
int visible_lines(const EDIT& e)
{
  RECT r = edit_format_rect(e);
  return std::max(1, static_cast<int>(r.bottom - r.top) / e.line_height);
}

// The cast matters where char is signed: byte 233 would otherwise index the table at -23.
int char_width(const EDIT& e, char c) { return e.char_widths[static_cast<unsigned char>(c)]; }

// Breaks the run [start, end) into lines that fit `width`, at blanks where it can.
void wrap(const EDIT& e, int start, int end, int width, std::vector<EDIT_LINE>& out)
{
  const std::string& t = e.text;
  while (true) {
    // blank starts at -1 for each output line, so a blank from the line before is never used as a
    // break.
    int x = 0, i = start, blank = -1;
    while (i < end) {
      int w = char_width(e, t[static_cast<std::size_t>(i)]);
      // The test i > start lets the first character through even when it is wider than the field,
      // so each line takes at least one character and the loop moves on.
      if (x + w > width && i > start) break;
      if (t[static_cast<std::size_t>(i)] == ' ') blank = i;
      x += w;
      ++i;
    }
    // An empty run ends here too, giving one empty line for an empty paragraph.
    if (i >= end) {
      out.push_back(EDIT_LINE{start, end});
      return;
    }
    // The blank stays at the end of the upper line. With 10-pixel characters and a width of 35,
    // "ab cdef" breaks before 'c': blank is 2, so the lines are [0,3), then [3,6) cut inside the
    // word for want of a blank, then [6,7).
    int cut = blank >= start ? blank + 1 : i;
    out.push_back(EDIT_LINE{start, cut});
    start = cut;
  }
}
}  // namespace

// The right edge is kept from passing the left one: a client 0 pixels wide gives left 1 and right
// 1, so the width is 0 and not negative.
RECT edit_format_rect(const EDIT& e)
{
  RECT r;
  GetClientRect(e.hwnd, &r);
  r.left += 1;
  r.right = std::max(r.left, r.right - 1);
  return r;
}

// The memory DC is made once and keeps the font selected, which edit_text_width depends on. The
// fallback to SYSTEM_FONT matches edit_paint, so measured and drawn widths agree.
void edit_measure_font(EDIT& e)
{
  if (!e.measure_dc) e.measure_dc = CreateCompatibleDC(nullptr);
  SelectObject(e.measure_dc, e.font ? reinterpret_cast<HGDIOBJ>(e.font) : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(e.measure_dc, &tm);
  // At least 1, since visible_lines and edit_point_to_pos divide by it.
  e.line_height = std::max(1, static_cast<int>(tm.tmHeight));
  GetCharWidth32(e.measure_dc, 0, 255, e.char_widths);
}

int edit_text_width(const EDIT& e, const char* s, int n)
{
  if (n <= 0) return 0;
  SIZE sz{};
  GetTextExtentPoint32(e.measure_dc, s, n, &sz);
  return sz.cx;
}

void edit_layout(EDIT& e)
{
  e.lines.clear();
  const std::string& t = e.text;
  int n = static_cast<int>(t.size());
  // A single-line field has one line over the whole text, line breaks included.
  if (!edit_multiline(e)) {
    e.lines.push_back(EDIT_LINE{0, n});
    return;
  }
  bool wrapping = !(edit_style(e) & ES_AUTOHSCROLL);
  RECT fr = edit_format_rect(e);
  int width = std::max(1, static_cast<int>(fr.right - fr.left));
  int start = 0;
  // Runs to i == n so that the text after the last break gets its line. "ab\r\ncd" gives [0,2) and
  // [4,6); "ab\r\n" gives [0,2) and the empty line [4,4), where the caret can stand.
  for (int i = 0; i <= n; ++i) {
    bool at_end = i == n;
    bool lf = !at_end && t[static_cast<std::size_t>(i)] == '\n';
    if (!at_end && !lf) continue;
    int end = i;
    // end > start keeps the look back inside the current line. A CR without LF after it stays in
    // the text.
    if (lf && end > start && t[static_cast<std::size_t>(end - 1)] == '\r') --end;
    if (wrapping)
      wrap(e, start, end, width, e.lines);
    else
      e.lines.push_back(EDIT_LINE{start, end});
    start = i + 1;
  }
  if (e.lines.empty()) e.lines.push_back(EDIT_LINE{0, 0});
}

int edit_line_of(const EDIT& e, int pos)
{
  // The last line that starts at or before the position.
  auto it =
      std::upper_bound(e.lines.begin(), e.lines.end(), pos, [](int p, const EDIT_LINE& l) { return p < l.start; });
  if (it == e.lines.begin()) return 0;
  return static_cast<int>(it - e.lines.begin()) - 1;
}

static int align_offset(const EDIT& e, const EDIT_LINE& l)
{
  DWORD s = edit_style(e);
  // A single-line field that scrolls sideways stays left-aligned.
  if (!(s & (ES_CENTER | ES_RIGHT)) || (!edit_multiline(e) && (s & ES_AUTOHSCROLL))) return 0;
  RECT fr = edit_format_rect(e);
  int room = static_cast<int>(fr.right - fr.left) - edit_text_width(e, e.text.c_str() + l.start, l.end - l.start);
  if (room <= 0) return 0;
  // In a field 200 wide, a line of 120 leaves 80: it moves 80 to the right for ES_RIGHT, 40 when
  // centred.
  return (s & ES_RIGHT) ? room : room / 2;
}

POINT edit_pos_to_point(const EDIT& e, int pos)
{
  int li = edit_line_of(e, pos);
  const EDIT_LINE& l = e.lines[static_cast<std::size_t>(li)];
  // A position within the CR LF is drawn at the end of the shown text.
  int in = std::clamp(pos, l.start, l.end) - l.start;
  RECT fr = edit_format_rect(e);
  int x = fr.left - e.x_offset + align_offset(e, l) + edit_text_width(e, e.text.c_str() + l.start, in);
  int y = fr.top + (li - e.first_line) * e.line_height;
  return POINT{x, y};
}

int edit_point_to_pos(const EDIT& e, POINT p)
{
  RECT fr = edit_format_rect(e);
  // floor, not integer division: at y = -1 with lines of 16 it gives -1, the line above the view,
  // where division would give 0.
  int li = e.first_line + static_cast<int>(std::floor((p.y - fr.top) / static_cast<double>(e.line_height)));
  li = std::clamp(li, 0, static_cast<int>(e.lines.size()) - 1);
  const EDIT_LINE& l = e.lines[static_cast<std::size_t>(li)];
  int x = p.x - fr.left + e.x_offset - align_offset(e, l);
  // The boundary nearest to x, from the running widths of the line's characters.
  int best = l.start, prev = 0;
  for (int i = l.start; i < l.end; ++i) {
    int w = edit_text_width(e, e.text.c_str() + l.start, i + 1 - l.start);
    // The middle of a character decides. If one runs from 20 to 30, x = 24 gives the position
    // before it and x = 25 the one after.
    if (x < (prev + w) / 2) return i;
    prev = w;
    best = i + 1;
  }
  return best;
}

bool edit_scroll_caret(EDIT& e)
{
  int old_x = e.x_offset, old_line = e.first_line;
  RECT fr = edit_format_rect(e);
  int width = std::max(1, static_cast<int>(fr.right - fr.left));
  int li = edit_line_of(e, e.caret);
  if (edit_multiline(e)) {
    int rows = visible_lines(e);
    if (li < e.first_line) e.first_line = li;
    if (li >= e.first_line + rows) e.first_line = li - rows + 1;
  }
  const EDIT_LINE& l = e.lines[static_cast<std::size_t>(li)];
  int cx = edit_text_width(e, e.text.c_str() + l.start, std::clamp(e.caret, l.start, l.end) - l.start);
  // Jumps of a quarter of the width, so typing does not scroll on every key.
  if (cx < e.x_offset) e.x_offset = std::max(0, cx - width / 4);
  // With a width of 200 and the caret at 200, the offset becomes 50 and the caret shows at 150.
  if (cx >= e.x_offset + width) e.x_offset = cx - width + width / 4;
  bool moved = old_x != e.x_offset || old_line != e.first_line;
  if (moved) {
    edit_update_bars(e);
    edit_invalidate(e);
  }
  return moved;
}

void edit_update_bars(EDIT& e)
{
  DWORD s = static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE));
  if (!edit_multiline(e)) return;
  if (s & WS_VSCROLL) {
    // With 20 lines and 5 rows the range is 0 to 19 and the page 5, so the thumb stops at 15.
    // SIF_DISABLENOSCROLL greys the bar instead of removing it, which would change the client
    // width.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  static_cast<int>(e.lines.size()) - 1,
                  static_cast<UINT>(visible_lines(e)),
                  e.first_line,
                  0};
    SetScrollInfo(e.hwnd, SB_VERT, &si, e.redraw);
  }
  if (s & WS_HSCROLL) {
    RECT fr = edit_format_rect(e);
    int widest = 0;
    for (const EDIT_LINE& l : e.lines) {
      int w = 0;
      for (int i = l.start; i < l.end; ++i) w += char_width(e, e.text[static_cast<std::size_t>(i)]);
      widest = std::max(widest, w);
    }
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  widest,
                  static_cast<UINT>(std::max(1L, static_cast<long>(fr.right - fr.left))),
                  e.x_offset,
                  0};
    SetScrollInfo(e.hwnd, SB_HORZ, &si, e.redraw);
  }
}

void edit_invalidate(EDIT& e)
{
  // Switching redraw off holds back the painting only; the caret still follows.
  if (e.redraw) InvalidateRect(e.hwnd, nullptr, TRUE);
  if (e.focused) {
    POINT c = edit_pos_to_point(e, e.caret);
    SetCaretPos(c.x, c.y);
  }
}

void edit_paint(EDIT& e)
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(e.hwnd, &ps);
  if (!dc) {
    EndPaint(e.hwnd, &ps);
    return;
  }
  DWORD style = edit_style(e);
  bool enabled = IsWindowEnabled(e.hwnd) != FALSE;
  bool plain = enabled && !(style & ES_READONLY);
  HGDIOBJ old_font = SelectObject(dc, e.font ? reinterpret_cast<HGDIOBJ>(e.font) : GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(plain ? COLOR_WINDOW : COLOR_BTNFACE));
  // A disabled or read-only field asks for the colours of a static.
  UINT ask = plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
  // Default colours are set before this message, so the parent can replace them in the DC; the
  // text colour is read back afterwards.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(GetParent(e.hwnd), ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(e.hwnd)));
  if (!brush) brush = GetSysColorBrush(plain ? COLOR_WINDOW : COLOR_BTNFACE);
  COLORREF text_colour = GetTextColor(dc);
  RECT client;
  GetClientRect(e.hwnd, &client);
  FillRect(dc, &ps.rcPaint, brush);
  SetBkMode(dc, TRANSPARENT);
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  bool show_sel = lo != hi && (e.focused || (style & ES_NOHIDESEL));
  RECT fr = edit_format_rect(e);
  // One row more than fits, for a line partly shown at the bottom.
  int rows = edit_multiline(e) ? visible_lines(e) + 1 : 1;
  HRGN clip = CreateRectRgn(fr.left, fr.top, fr.right, client.bottom);
  SelectClipRgn(dc, clip);
  for (int li = e.first_line; li < static_cast<int>(e.lines.size()) && li < e.first_line + rows; ++li) {
    const EDIT_LINE& l = e.lines[static_cast<std::size_t>(li)];
    POINT at = edit_pos_to_point(e, l.start);
    const char* s = e.text.c_str();
    auto run = [&](int a, int b, bool selected) {
      if (b <= a) return;
      int x = edit_pos_to_point(e, a).x;
      if (selected) {
        int x2 = edit_pos_to_point(e, b).x;
        RECT r{x, at.y, x2, at.y + e.line_height};
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, text_colour);
      }
      TextOut(dc, x, at.y, s + a, b - a);
    };
    if (!show_sel) {
      run(l.start, l.end, false);
      continue;
    }
    // For the selection 2 to 5, the line [0,8) is drawn as 0-2 plain, 2-5 highlighted and 5-8
    // plain. On a line outside the selection both ends clamp to the same place, so the middle
    // piece is empty.
    int a = std::clamp(lo, l.start, l.end), b = std::clamp(hi, l.start, l.end);
    run(l.start, a, false);
    run(a, b, true);
    run(b, l.end, false);
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  SelectObject(dc, old_font);
  EndPaint(e.hwnd, &ps);
}

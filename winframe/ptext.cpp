/*
 * Turns marked-up text into lines of runs, measures them and draws them. append_text feeds
 * parse_line, which stores each run with the colour, underline and tab count in force at that
 * point; layout then computes the widths and the common line pitch, and paint places the runs from
 * those figures. Text without a final newline stays in open_line, where a later append continues
 * it until layout closes it. Since paint walks the closed lines alone, layout has to run after the
 * last append. Text and underline colours carry on from line to line until a property changes
 * them.
 */
#include "winframe/ptext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/scanner.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

namespace {
// Both markers have a non-zero top byte, which an ordinary 0x00BBGGRR colour does not, so they
// cannot be mistaken for one.
constexpr COLORREF DEFAULT_COLOUR = 0xFFFFFFFF;
constexpr COLORREF NO_UNDERLINE = 0xFFFFFFFE;

// Numbers in the text (widths, margins, tab counts) are kept to 16 bits and
// positions to 2^24 pixels, so no text can overflow the layout's sums.
constexpr int NUMBER_LIMIT = 32767;
constexpr int64_t POSITION_LIMIT = int64_t(1) << 24;

int position(int64_t v) { return int(std::clamp(v, -POSITION_LIMIT, POSITION_LIMIT)); }

// The product is formed in 64 bits and then limited: 8 characters of 7 pixels give 56, while 32767
// times a wide character stops at 2^24.
int tab_unit(int tab_width, int char_width) { return position(int64_t(tab_width) * char_width); }

// Advances `pos` by a run's tab stops of `unit` pixels each.
int tab_advance(int pos, int tabs, int unit)
{
  // Counts whole stops already passed and adds the new ones. With a unit of 56 and pos 100, one
  // tab gives 56 * (1 + 1) = 112. A negative count moves forward by its absolute value, so -2
  // gives 168. A unit of 0 or less leaves pos alone and avoids a division by zero.
  if (!tabs || unit <= 0) return pos;
  return position(int64_t(unit) * (std::abs(int64_t(tabs)) + pos / unit));
}
}  // namespace

PTEXT::PTEXT(FORM* form, HWND window, const char* text) : BASECTRL(window)
{
  // Sent before subclass, so the message does not reach window_proc and start a layout with no
  // text yet; the layout below then follows the font change.
  if (ctrl_lib.pretty_font) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.pretty_font), FALSE);
  const char* p = parse_control_text(text);
  if (p) {
    const char* body = p;
    // A text of just "*" means that the real text is the form's next argument.
    if (std::string(p) == "*") body = form ? form->next_pointer<const char>() : nullptr;
    if (body && *body) append_text(body);
    layout();
  }
  subclass();
}

PTEXT::~PTEXT()
{
  // The window may already be gone by now. If it is still there, it is unhooked before
  // DestroyWindow so that the messages of its destruction do not come to a half-destroyed object.
  if (hwnd && IsWindow(hwnd)) {
    unsubclass();
    if (flags & CF_OWNS_WINDOW) DestroyWindow(hwnd);
  }
  free_lines();
}

void PTEXT::set_text(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  // Output longer than 1023 bytes is cut off, still with its terminating null.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  append_text(text);
}

void PTEXT::free_lines()
{
  if (open_line) lines.push_back(std::move(open_line));
  lines.clear();
}

// Opens a line on first use and gives it the justification, tab width and indent of the last
// closed line, so these properties last until changed. half_height is not copied and holds for one
// line.
PTEXTLINE& PTEXT::line()
{
  if (!open_line) {
    open_line = std::make_unique<PTEXTLINE>();
    if (!lines.empty()) {
      const PTEXTLINE& last = *lines.back();
      open_line->justification = last.justification;
      open_line->tab_width = last.tab_width;
      open_line->indent = last.indent;
    }
  }
  return *open_line;
}

void PTEXT::append_text(const char* text)
{
  if (!text) return;
  while (*text) text = parse_line(text);
}

// Expects c on the property letter and returns the position after the value. The letter is
// consumed in each case, so the caller's loop moves on even over an unknown one. A value that
// fails to scan is logged and the old setting stays.
const char* PTEXT::parse_property(const char* c, int& tabs)
{
  char letter = *c++;
  auto colour_value = [&](COLORREF& into, const char* error) {
    std::uint32_t v;
    if (scan_hex(&c, &v))
      into = v;
    else
      log_internal_error("%s", error);
  };
  auto int_value = [&](int& into, const char* error) {
    std::int32_t v;
    if (scan_int(&c, &v))
      into = std::clamp<std::int32_t>(v, -NUMBER_LIMIT, NUMBER_LIMIT);
    else
      log_internal_error("%s", error);
  };
  // A bare T or t counts as 1, and T=3 as 3. The lower-case letter subtracts, which is how a run
  // gets a negative count.
  auto tab_count = [&]() {
    std::uint32_t n = 1;
    if (*c == '=') {
      ++c;
      if (!scan_uint(&c, &n)) n = 1;
    }
    return static_cast<int64_t>(std::min<std::uint32_t>(n, NUMBER_LIMIT));
  };
  auto add_tabs = [&](int64_t n) { tabs = int(std::clamp<int64_t>(tabs + n, -NUMBER_LIMIT, NUMBER_LIMIT)); };
  // These letters need a value, so the character after them is skipped unseen. T, t and U look for
  // the '=' themselves because their value is optional.
  switch (letter) {
    case 'B':
    case 'C':
    case 'F':
    case 'I':
    case 'J':
    case 'W':
    case 'X':
    case 'Y':
      if (*c) ++c;  // the '=' or whatever stands in its place
      break;
    default:
      break;
  }
  switch (letter) {
    case 'B':
      colour_value(background, "Hex colour value expected for background colour in PTEXT text.\n");
      break;
    case 'C':
      colour_value(text_colour, "Hex colour value expected in PTEXT text.\n");
      break;
    case 'F':
      // The style is a single character. A comma or closing brace is left for the caller, so an
      // empty value changes nothing.
      if (*c && *c != ',' && *c != '}') frame_style = *c++;
      break;
    case 'H':
      line().half_height = true;
      break;
    case 'I':
      int_value(line().indent, "Bad indent property in PTEXT text.\n");
      break;
    case 'J':
      if (*c == 'L' || *c == 'C' || *c == 'R' || *c == 'J')
        line().justification = *c;
      else
        log_internal_error("%s", "Bad line justification property in PTEXT text.\n");
      // A wrong letter is stepped over too, so the caller next sees the separator.
      if (*c) ++c;
      break;
    case 'T':
      add_tabs(tab_count());
      break;
    case 't':
      add_tabs(-tab_count());
      break;
    case 'U':
      if (*c == '=') {
        ++c;
        colour_value(underline_colour, "Underline colour expected in PTEXT text.\n");
      } else {
        // A bare U switches underlining on or off. It copies the text colour of this moment, so a
        // later C property does not recolour the underline.
        underline_colour = underline_colour == NO_UNDERLINE ? text_colour : NO_UNDERLINE;
      }
      break;
    case 'W':
      int_value(line().tab_width, "Bad tabwidth property in PTEXT text.\n");
      break;
    case 'X':
      int_value(x_margin, "Bad xmargin property in PTEXT text.\n");
      break;
    case 'Y':
      int_value(y_margin, "Bad ymargin property in PTEXT text.\n");
      break;
    default:
      log_internal_error("Substring property expected after '%c' in PTEXT text.\n", '{');
      break;
  }
  return c;
}

// Alternates between tabs and properties on one side and a run of plain text on the other. A tab,
// a single '{' or a newline ends the run.
const char* PTEXT::parse_line(const char* c)
{
  while (*c) {
    int tabs = 0;
    for (;;) {
      if (*c == '\t') {
        ++tabs;
        ++c;
      } else if (*c == '{' && c[1] != '{') {
        ++c;
        while (*c && *c != '}') {
          c = parse_property(c, tabs);
          if (*c == '}') break;
          if (*c == ',') {
            ++c;
            continue;
          }
          if (!*c) break;
          ++c;
          log_internal_error("%s", "Comma expected between properties in PTEXT text.\n");
        }
        if (*c == '}') ++c;
      } else {
        break;
      }
    }
    std::string run;
    int spaces = 0;
    while (*c && *c != '\n' && *c != '\t' && !(*c == '{' && c[1] != '{')) {
      if (*c == '{') {  // "{{" keeps both braces
        run += "{{";
        c += 2;
        continue;
      }
      if (*c == ' ') ++spaces;
      run.push_back(*c++);
    }
    // Called even when there is no run, because the push at a newline needs an open line; a blank
    // line of text thus becomes a line without runs.
    PTEXTLINE& l = line();
    if (!run.empty()) {
      auto r = std::make_unique<PTEXTRUN>();
      r->colour = text_colour;
      r->tabs = tabs;
      r->underline = underline_colour;
      r->text = std::move(run);
      l.runs.push_back(std::move(r));
      l.space_count += spaces;
    }
    if (*c == '\n') {
      // The move leaves open_line empty, so the next call of line() starts a new one that takes
      // its settings from this line.
      lines.push_back(std::move(open_line));
      return c + 1;
    }
  }
  return c;
}

void PTEXT::layout()
{
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  char_width = tm.tmAveCharWidth;
  // A line left open by the text is closed here so that it gets measured; text appended later
  // starts on a new line.
  if (open_line) lines.push_back(std::move(open_line));
  block_width = 0;
  line_pitch = 0;
  for (auto& l : lines) {
    l->width = 0;
    l->height = 0;
    int indent = l->indent;
    int unit = tab_unit(l->tab_width, char_width);
    for (auto& r : l->runs) {
      SIZE s{0, 0};
      if (!r->text.empty()) GetTextExtentPoint32(dc, r->text.c_str(), static_cast<int>(r->text.size()), &s);
      r->width = s.cx;
      if (r->tabs) {
        l->width = tab_advance(l->width, r->tabs, unit);
        // A forward tab counts from the line's left edge and cancels the indent for the rest of
        // the line: with an indent of 20 and a unit of 56, the run starts at 56, not 76. A
        // negative count keeps the indent.
        if (r->tabs > 0) indent = 0;
      }
      l->width = position(int64_t(l->width) + r->width);
      l->height = std::max(l->height, static_cast<int>(s.cy));
    }
    block_width = std::max(block_width, l->width + indent);
    line_pitch = std::max(line_pitch, l->height);
  }
  block_height = 0;
  // Needs a second loop because the tallest line sets the pitch for the whole block. With a pitch
  // of 16, two full lines and a half one make 40.
  for (auto& l : lines) block_height += l->half_height ? line_pitch / 2 : line_pitch;
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

void PTEXT::paint()
{
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  int W = client.right, H = client.bottom;
  HBRUSH fill = background == DEFAULT_COLOUR ? nullptr : CreateSolidBrush(background);
  FillRect(dc, &client, fill ? fill : (ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE)));
  if (fill) DeleteObject(fill);
  int mode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, font());
  int x0 = x_margin >= 0 ? x_margin : (W - block_width) / 2;
  int y = y_margin >= 0 ? y_margin : (H - block_height) / 2;
  // A 'J' line is stretched only if the gap to fill is at most a fifth of the block's width with
  // its margins. For a block of 200 and margins of 10 the limit is 44, so a short last line with
  // 60 to spare is drawn flush left.
  int threshold = (block_width + (x_margin > 0 ? 2 * x_margin : 0)) * 20 / 100;
  auto run_colour = [](COLORREF c) { return c == DEFAULT_COLOUR ? GetSysColor(COLOR_WINDOWTEXT) : c; };
  for (auto& l : lines) {
    int extra = W - l->width - 2 * x0;
    char j = l->justification;
    if (j == 'J' && extra > threshold) j = 'L';
    if (j == 'J') {
      // GDI spreads the extra pixels over the line's spaces, and GetTextExtentPoint32 then
      // includes them. That is why each run is measured again below instead of using the width
      // from layout.
      SetTextJustification(dc, l->space_count ? extra : 0, l->space_count);
      int x = x0;
      for (auto& r : l->runs) {
        SetTextColor(dc, run_colour(r->colour));
        TextOut(dc, x, y, r->text.c_str(), static_cast<int>(r->text.size()));
        SIZE s{0, 0};
        GetTextExtentPoint32(dc, r->text.c_str(), static_cast<int>(r->text.size()), &s);
        x += s.cx;
      }
      // The setting stays in the DC, so without this reset the following lines would be stretched
      // too.
      SetTextJustification(dc, 0, 0);
    } else {
      int left = j == 'C' ? (W - l->width) / 2 : j == 'R' ? W - x0 - l->width : x0;
      // Repeats the tab and indent steps of layout. The two must stay in step, or runs would drift
      // from the widths by which the line was placed.
      int pos = 0, indent = l->indent, unit = tab_unit(l->tab_width, char_width);
      for (auto& r : l->runs) {
        if (r->tabs) {
          pos = tab_advance(pos, r->tabs, unit);
          if (r->tabs > 0) indent = 0;
        }
        int x = left + pos + indent;
        SetTextColor(dc, run_colour(r->colour));
        TextOut(dc, x, y, r->text.c_str(), static_cast<int>(r->text.size()));
        if (r->underline != NO_UNDERLINE) {
          HPEN pen = CreatePen(PS_SOLID, 1, run_colour(r->underline));
          HGDIOBJ old_pen = SelectObject(dc, pen);
          MoveToEx(dc, x, y + l->height - 1, nullptr);
          LineTo(dc, x + r->width, y + l->height - 1);
          SelectObject(dc, old_pen);
          DeleteObject(pen);
        }
        pos = position(int64_t(pos) + r->width);
      }
    }
    y += l->half_height ? line_pitch / 2 : line_pitch;
  }
  SelectObject(dc, old);
  SetBkMode(dc, mode);
  EndPaint(hwnd, &ps);
}

void PTEXT::paint_frame()
{
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  IBOX box;
  box_in_parent(box);
  // The frame lies around the control, outside its client area, so it is drawn through the
  // parent's DC in parent coordinates.
  box.x1 -= 1;
  box.y1 -= 1;
  HDC dc = GetDC(parent);
  draw_bevel_box(dc, box, frame_style, nullptr);
  ReleaseDC(parent, dc);
}

LRESULT PTEXT::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SIZE:
    case WM_ENABLE:
      return default_and_repaint(window, message, wParam, lParam, FALSE);
    case WM_SETFONT: {
      LRESULT r = default_proc(window, message, wParam, lParam);
      // Widths and pitch depend on the font, so they are measured again once the default procedure
      // has handled the change.
      layout();
      return r;
    }
    case WM_SETTEXT:
      append_text(reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // paint fills the whole client area itself, so a separate erase would just flicker.
      return 1;
    case WM_NCPAINT:
      if (frame_style && !(flags & CF_NATIVE_3D)) {
        paint_frame();
        return 0;
      }
      return default_proc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      if (swallow_syscommand(wParam, MSG_STATIC_SYSCMD)) return 0;
      return default_proc(window, message, wParam, lParam);
    default:
      return default_proc(window, message, wParam, lParam);
  }
}

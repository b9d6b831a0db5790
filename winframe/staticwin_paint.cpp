// STATICWIN's painters: plain text, coloured segments, aligned lines and
// bitmaps; and the formatter of paint type V.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/staticwin.h"

namespace {
HBRUSH face_brush() { return ctrl_lib.face_brush ? ctrl_lib.face_brush : GetSysColorBrush(COLOR_BTNFACE); }

SIZE line_extent(HDC dc, const char* text, int n)
{
  // An empty run measures 0 by 0, so its height is not the font's; paint_lines puts in a height of
  // its own for that case.
  SIZE s{0, 0};
  if (n > 0) GetTextExtentPoint32(dc, text, n, &s);
  return s;
}

// One coloured segment of a line.
struct COLOURSEG {
  COLORREF colour;
  std::string text;
};
// Once a line has this many segments, a further single '{' is kept as ordinary text in the last
// one.
constexpr int MAX_SEGMENTS = 16;

// Splits a line at its colour switches; false after a malformed switch.
bool split_segments(const char* line, COLORREF first, std::vector<COLOURSEG>& out)
{
  bool ok = true;
  out.clear();
  const char* c = line;
  // A line that opens with a switch gets its first segment from that switch; any other line, an
  // empty one too, starts in the colour `first`. So "a{FF}b{{c" gives "a" in `first` and "b{c" in
  // 0xFF, which as a COLORREF is red.
  if (*c != '{' || c[1] == '{') out.push_back({first, ""});
  while (*c) {
    if (*c == '{' && c[1] == '{') {
      if (out.empty()) out.push_back({first, ""});
      out.back().text.push_back('{');
      c += 2;
      continue;
    }
    if (*c == '{' && static_cast<int>(out.size()) < MAX_SEGMENTS) {
      ++c;
      // Digits are read as a COLORREF, with blue in the highest of its three bytes. "{}" has no
      // digits and gives 0, black.
      std::uint32_t value = 0;
      while (std::isxdigit(static_cast<unsigned char>(*c))) {
        value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(*c))
                                                            ? *c - '0'
                                                            : std::tolower(static_cast<unsigned char>(*c)) - 'a' + 10);
        ++c;
      }
      // A switch without '}' still starts its segment, and the character that ended the digits
      // becomes text: "{FFx" gives "x" in 0xFF and a false result.
      if (*c == '}')
        ++c;
      else
        ok = false;
      out.push_back({static_cast<COLORREF>(value), ""});
      continue;
    }
    if (out.empty()) out.push_back({first, ""});
    out.back().text.push_back(*c++);
  }
  return ok;
}
}  // namespace

// Resolved at each painting, so a change of the system colours shows at the next one.
COLORREF STATICWIN::colour() const { return text_colour == 0xFFFFFFFF ? GetSysColor(COLOR_WINDOWTEXT) : text_colour; }

void STATICWIN::paint_text(HDC dc, const RECT& r)
{
  char text[1024];
  GetWindowText(hwnd, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, font());
  int mode = SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &r, face_brush());
  SetTextColor(dc, colour());
  UINT format = DT_NOCLIP | (justification == 1 ? DT_CENTER : justification == 2 ? DT_RIGHT : DT_LEFT);
  // DT_VCENTER works only together with DT_SINGLELINE, so a text with a line break loses both and
  // starts at the top.
  format |= std::strchr(text, '\n') ? 0 : (DT_SINGLELINE | DT_VCENTER);
  if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (IsWindowEnabled(hwnd)) {
    RECT box = r;
    DrawText(dc, text, -1, &box, format);
  } else {
    // Packs the alignment for draw_disabled_text: 0, 1 or 2 for left, centre or right, plus 4 for
    // vertical centring. A centred single line gives 5.
    UINT align = (justification == 1 ? 1u : justification == 2 ? 2u : 0u) | ((format & DT_VCENTER) ? 4u : 0u);
    draw_disabled_text(dc, font(), r.left, r.top, r.right, r.bottom, text, align);
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

void STATICWIN::paint_colour_line(HDC dc, const RECT& r, const char* line)
{
  std::vector<COLOURSEG> segments;
  if (!split_segments(line, colour(), segments)) alert_error("Error parsing static colour text.");
  HGDIOBJ old = SelectObject(dc, font());
  int mode = SetBkMode(dc, TRANSPARENT);
  // The segments are joined without their switches, so that the width and height used for placing
  // are those of the visible text.
  std::string whole;
  for (const auto& s : segments) whole += s.text;
  SIZE size = line_extent(dc, whole.c_str(), static_cast<int>(whole.size()));
  FillRect(dc, &r, face_brush());
  int y = r.top + (r.bottom - r.top - size.cy) / 2;
  // Right-justified segments are drawn from last to first, each moving x back by its own width
  // before it is drawn. With the right edge at 100 and widths of 30 and 20, the second segment
  // starts at 78 and the first at 48.
  if (justification == 2) {
    int x = r.right - 2;
    for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
      x -= line_extent(dc, s->text.c_str(), static_cast<int>(s->text.size())).cx;
      SetTextColor(dc, s->colour);
      TextOut(dc, x, y, s->text.c_str(), static_cast<int>(s->text.size()));
    }
  } else {
    int x = justification == 1 ? r.left + (r.right - r.left - size.cx) / 2 : r.left + 2;
    for (const auto& s : segments) {
      SetTextColor(dc, s.colour);
      TextOut(dc, x, y, s.text.c_str(), static_cast<int>(s.text.size()));
      x += line_extent(dc, s.text.c_str(), static_cast<int>(s.text.size())).cx;
    }
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

void STATICWIN::paint_lines(HDC dc, const RECT& r)
{
  constexpr int MAX_LINES = 200;
  char text[2048];
  GetWindowText(hwnd, text, sizeof text);
  struct LINE {
    const char* text;
    int length;
    char align;
    SIZE size;
  };
  // The entries point into `text`, which therefore must stay unchanged until the last line is
  // drawn.
  std::vector<LINE> lines;
  // The font has to be selected before the loop, because the line extents are measured with it.
  HGDIOBJ old = SelectObject(dc, font());
  // An alignment holds for the lines after it too, until another "{J:x}" prefix changes it.
  char align = 'L';
  for (const char* c = text; c && static_cast<int>(lines.size()) < MAX_LINES;) {
    const char* end = std::strchr(c, '\n');
    int n = end ? static_cast<int>(end - c) : static_cast<int>(std::strlen(c));
    // The length test comes first, so that the prefix is looked for within this line and never
    // across its end.
    if (n >= 5 && c[0] == '{' && c[1] == 'J' && c[2] == ':' && c[4] == '}') {
      align = c[3];
      c += 5;
      n -= 5;
    }
    SIZE s = line_extent(dc, c, n);
    // Gives an empty line some height. A text ending in a line break has such a line at its end,
    // which counts in the centring.
    if (n == 0) s.cy = 10;
    lines.push_back({c, n, align, s});
    c = end ? end + 1 : nullptr;
  }
  int width = 0, height = 0;
  for (const auto& l : lines) {
    width = std::max(width, static_cast<int>(l.size.cx));
    height += l.size.cy;
  }
  FillRect(dc, &r, face_brush());
  int w = r.right - r.left;
  // The block is as wide as its widest line and is centred as a whole. In a width of 100 with a
  // widest line of 60, left is 20: a 40 wide line starts at 20 for 'L', at 30 for 'C', and at 40
  // for any other letter, ending at the block's right edge, 80.
  int left = r.left + (w - width) / 2;
  int y = r.top + (r.bottom - r.top - height) / 2;
  int mode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour());
  for (const auto& l : lines) {
    int x = l.align == 'L'   ? left
            : l.align == 'C' ? r.left + (w - l.size.cx) / 2
                             : r.right - (left - r.left) - l.size.cx;
    TextOut(dc, x, y, l.text, l.length);
    y += l.size.cy;
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

void STATICWIN::paint_bitmap(HDC dc, const RECT& r)
{
  char name[32];
  // For paint type 'M' the window text is the name of a bitmap resource, loaded anew at each
  // painting and freed at the end.
  GetWindowText(hwnd, name, sizeof name);
  HBITMAP bitmap = name[0] ? LoadBitmap(appln_data.instance, name) : nullptr;
  if (!bitmap) return;
  if (IsWindowEnabled(hwnd)) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    // These two colours count for a monochrome bitmap: its 0 bits take the text colour and its 1
    // bits the background colour.
    SetTextColor(dc, colour());
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    StretchBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap must leave the DC before DeleteObject, which fails on a bitmap that is still
    // selected.
    SelectObject(source, old);
    DeleteDC(source);
  }
  DeleteObject(bitmap);
}

void format_values(char* out, std::size_t size, const char* format, const void* values)
{
  if (!size) return;
  std::string result;
  const auto* base = static_cast<const unsigned char*>(values);
  std::size_t offset = 0;
  // Rounds the offset up to a multiple of the item's size, as a C compiler lays out a structure.
  // With 8-byte pointers, "%d%s" reads the int at 0 and moves from 4 to 8 for the pointer. Null
  // values leave the caller's preset zero in place.
  auto take = [&](std::size_t bytes, void* into) {
    offset = (offset + bytes - 1) / bytes * bytes;
    if (base) std::memcpy(into, base + offset, bytes);
    offset += bytes;
  };
  for (const char* c = format ? format : ""; *c;) {
    if (*c != '%') {
      result.push_back(*c++);
      continue;
    }
    const char* start = c++;
    if (*c == '%') {
      result.push_back('%');
      ++c;
      continue;
    }
    while (*c && std::strchr("-+ #0", *c)) ++c;
    while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
    if (*c == '.') {
      ++c;
      while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
    }
    bool wide = false;
    if (*c == 'l') {
      wide = true;
      ++c;
    }
    char conversion = *c;
    // Copies from '%' up to the unknown letter and takes no value for it; the letter itself
    // follows as plain text in the next round. So "%5.2f" comes out as it stands, and a lone '%'
    // at the end is kept.
    if (!conversion || !std::strchr("diuxXcs", conversion)) {
      result.append(start, c);
      continue;
    }
    ++c;
    std::string directive(start, c);
    // One conversion yields at most 255 characters; longer output is cut.
    char piece[256];
    if (conversion == 's') {
      const char* text = nullptr;
      take(sizeof text, &text);
      std::snprintf(piece, sizeof piece, directive.c_str(), text ? text : "(null)");
    } else if (wide) {
      long value = 0;
      take(sizeof value, &value);
      std::snprintf(piece, sizeof piece, directive.c_str(), value);
    } else {
      int value = 0;
      take(sizeof value, &value);
      std::snprintf(piece, sizeof piece, directive.c_str(), value);
    }
    result += piece;
  }
  // Goes through "%s" because the result may itself hold percent signs, which must not be read as
  // conversions.
  std::snprintf(out, size, "%s", result.c_str());
}

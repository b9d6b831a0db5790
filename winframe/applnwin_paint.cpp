// The frame's status bar: the prompt area (one box, or panes for prompts with
// tab-separated parts) and the status box with its texts.
#include <cstring>

#include "platform/user/user.h"
#include "winframe/applnwin.h"

namespace {

COLORREF face_colour() { return GetSysColor(COLOR_BTNFACE); }

// The sunken bevel on the box's edge lines, right and bottom included (the
// layout gives the lines' coordinates): shadow on the top and left, highlight
// on the right and bottom; filled inside with brush when given.
RECT inside_of(const RECT& box) { return RECT{box.left + 1, box.top + 1, box.right, box.bottom}; }

void sunken_box(HDC dc, const RECT& r, HBRUSH brush)
{
  // A box without width or height, such as one the layout has not set yet, draws nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (brush) {
    RECT inside = inside_of(r);
    FillRect(dc, &inside, brush);
  }
  // The ring's right and bottom are one further out than the box's, because the box gives its last
  // lines themselves: with edges at 0 and 10 the fill covers 1 to 9 and the ring ends before 11.
  draw_bevel_ring(dc, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, GetSysColor(COLOR_BTNSHADOW),
                  GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Makes a new font on each call; the caller deletes it after selecting the old font back into the
// DC.
HFONT status_font()
{
  return CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS SANS SERIF");
}

// The frame's DC for the length of one paint, unless the caller gave one.
struct FRAME_DC {
  HWND window;
  HDC dc;
  bool own;
  FRAME_DC(HWND w, HDC given) : window(w), dc(given), own(!given)
  {
    if (own) dc = GetDC(window);
  }
  ~FRAME_DC()
  {
    // A caller's DC is left alone; only one taken here is released, when the paint function
    // returns and its own objects are already out of the DC.
    if (own && dc) ReleaseDC(window, dc);
  }
};

}  // namespace

// The length is passed because a pane's part ends at a tab, not at a terminator. In a box from 10
// to 110 a text 40 wide starts at 40 when centred and at 69 when right-aligned. One wider than the
// box starts at 11 whatever the alignment, so its beginning shows and its end is clipped.
void draw_text_in_box(HDC dc, const RECT& box, WORD alignment, const char* text, int length, HBRUSH brush)
{
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, text, length, &size);
  int x = box.left + 1;
  if (alignment == ALIGN_CENTRE) {
    x = (box.left + box.right - size.cx) / 2;
    if (x < box.left + 1) x = box.left + 1;
  } else if (alignment == ALIGN_RIGHT) {
    x = box.right - 1 - size.cx;
    if (x < box.left + 1) x = box.left + 1;
  }
  RECT inside = inside_of(box);
  if (brush && x > inside.left) {
    RECT gap{inside.left, inside.top, x, inside.bottom};
    FillRect(dc, &gap, brush);
  }
  // Opaque from x to the right edge, so that no part of a longer text stays.
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT cell{x, inside.top, inside.right, inside.bottom};
  int y = inside.top + ((inside.bottom - inside.top) - tm.tmHeight) / 2;
  if (y < inside.top) y = inside.top;
  // The y above is the top of the text, so the DC must align to top left for this call; the
  // caller's setting is put back.
  UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, text, static_cast<UINT>(length), nullptr);
  SetTextAlign(dc, align);
  if (brush && x + size.cx < inside.right) {
    RECT gap{x + size.cx, inside.top, inside.right, inside.bottom};
    FillRect(dc, &gap, brush);
  }
}

// Chooses one text by rank: the prompt, then the control prompt, then the information text. Only a
// prompt can be split over the panes.
void APPLNWIN::paint_prompt_area(HDC given, int flags)
{
  if (!(flags & (PAINT_TEXT | PAINT_BACKGROUND)) || !hwnd) return;
  FRAME_DC frame(hwnd, given);
  HDC dc = frame.dc;
  if (!dc) return;

  const char* text = nullptr;
  COLORREF colour = 0, background = face_colour();
  WORD alignment = ALIGN_LEFT;
  bool parts = false;
  if (flags & PAINT_TEXT) {
    if (prompt_kind) {
      text = prompt_text;
      colour = prompt_colour;
      background = prompt_background;
      alignment = prompt_align;
      parts = prompt_has_parts != 0;
    } else if (control_prompt) {
      text = control_prompt;
      colour = control_prompt_colour;
    } else if (info_text[0]) {
      text = info_text;
      colour = info_colour;
      alignment = info_align;
    }
  } else if (prompt_kind) {
    // A repaint of the background alone still uses the prompt's colour, so that an error's
    // background is kept.
    background = prompt_background;
  }

  HFONT font = status_font();
  HGDIOBJ old_font = SelectObject(dc, font);
  HBRUSH brush = CreateSolidBrush(background);
  SetTextColor(dc, colour);
  SetBkColor(dc, background);
  SetBkMode(dc, OPAQUE);
  const bool fill = (flags & PAINT_BACKGROUND) != 0;

  // Each pane takes the next tab-separated part: "A\tB" in three panes fills the first two and
  // leaves the third without text.
  if (text && parts && pane_count > 0) {
    if (single_box) sunken_box(dc, prompt_area, fill ? brush : nullptr);
    const char* rest = text;
    int left = prompt_area.left;
    for (int i = 0; i < pane_count && left < prompt_area.right; i++) {
      int right = left + pane_width[i];
      if (right > prompt_area.right) right = prompt_area.right;
      RECT pane{left, prompt_area.top, right, prompt_area.bottom};
      // A pane past the last part is filled even when only the text was asked for, so that an
      // earlier part does not stay visible.
      if (!single_box || !rest) sunken_box(dc, pane, fill || !rest ? brush : nullptr);
      if (rest) {
        const char* tab = std::strchr(rest, '\t');
        int length = tab ? static_cast<int>(tab - rest) : static_cast<int>(std::strlen(rest));
        // The cache holds at most 31 characters, so a part of 32 or more differs in length and is
        // redrawn each time. Shorter unchanged parts are skipped unless all panes are asked for.
        bool changed = length > PANE_CACHE || std::strlen(pane_cache[i]) != static_cast<std::size_t>(length) ||
                       std::strncmp(pane_cache[i], rest, static_cast<std::size_t>(length)) != 0;
        if ((flags & PAINT_ALL_PANES) || changed) {
          // With fill the pane already has its background, so no brush is needed for the gaps.
          draw_text_in_box(dc, pane, pane_align[i], rest, length, fill ? nullptr : brush);
          int kept = length < PANE_CACHE - 1 ? length : PANE_CACHE - 1;
          std::memcpy(pane_cache[i], rest, static_cast<std::size_t>(kept));
          pane_cache[i][kept] = 0;
        }
        rest = tab ? tab + 1 : nullptr;
      }
      // right is the pane's own edge line, so the next pane starts one further: from 0 with width
      // 40 the lines are at 0 and 40, and the next pane begins at 41.
      left = right + 1;
    }
  } else {
    // With a text and no PAINT_BACKGROUND only the ring is drawn here. The two columns inside each
    // side edge then keep their colour, so a change of background needs that flag too.
    sunken_box(dc, prompt_area, fill || !text ? brush : nullptr);
    if (text) {
      RECT inner{prompt_area.left + 2, prompt_area.top, prompt_area.right - 2, prompt_area.bottom};
      draw_text_in_box(dc, inner, alignment, text, static_cast<int>(std::strlen(text)), brush);
    }
  }

  // The font must be out of the DC before it is deleted; the brush was never selected.
  SelectObject(dc, old_font);
  DeleteObject(font);
  DeleteObject(brush);
}

void APPLNWIN::paint_status_panes(HDC given, int flags)
{
  if (!(flags & (PAINT_STATUS_FRAME | PAINT_STATUS_LEFT | PAINT_STATUS_RIGHT | PAINT_STATUS_THIRD)) || !hwnd) return;
  FRAME_DC frame(hwnd, given);
  HDC dc = frame.dc;
  if (!dc) return;
  const RECT& box = status_box;
  if (flags & PAINT_STATUS_FRAME) sunken_box(dc, box, nullptr);
  if (!(flags & (PAINT_STATUS_LEFT | PAINT_STATUS_RIGHT | PAINT_STATUS_THIRD))) return;

  HFONT font = status_font();
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, face_colour());
  // A system brush, not owned here, so it is not deleted below.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  const int top = box.top + 1, bottom = box.bottom;
  // The third pane's width comes off first. With a box from 0 to 200 and a third pane of 40,
  // middle is 80: the left text gets 2 to 78, the right 82 to 158 and the third 162 to 198.
  const int middle = (box.left + box.right - third_width) / 2;
  const UINT text_format = status_format | DT_SINGLELINE | DT_VCENTER;
  // Each place is cleared first: a shorter text must not leave the end of a longer one.
  auto status_text = [&](const char* text, COLORREF colour, int left, int right) {
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, face);
    if (text[0]) {
      SetTextColor(dc, colour);
      DrawText(dc, text, -1, &r, text_format);
    }
  };
  if (flags & PAINT_STATUS_LEFT) status_text(left_status, left_colour, box.left + 2, middle - 2);
  if (flags & PAINT_STATUS_RIGHT) status_text(right_status, right_colour, middle + 2, box.right - third_width - 2);
  // A width of 0 means there is no third pane.
  if ((flags & PAINT_STATUS_THIRD) && third_width) {
    RECT r{box.right - third_width + 2, top, box.right - 2, bottom};
    FillRect(dc, &r, face);
    SetTextColor(dc, THIRD_PANE_COLOUR);
    // DT_NOPREFIX shows an '&' as it is; for the other two texts status_format decides.
    DrawText(dc, third_text, -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, old_font);
  DeleteObject(font);
}

// TEXTPANE: a read-only, scrolling list of lines over one text buffer; the
// text viewer's pane. Lines end at CR, LF or CR LF; the text after the last
// line end is a line of its own, even when empty.
#pragma once

#include <cstdint>
#include <vector>

#include "winframe/basectrl.h"

// Sent to the parent before the pane draws text or erases: wParam the DC,
// lParam the pane. The parent sets the DC's colours and returns the background.
constexpr UINT MSG_PANE_COLOURS = 0x670;
// Sent to the parent after add_line and set_text: wParam the line count.
constexpr UINT MSG_PANE_LINES = 0x671;

class TEXTPANE : public BASECTRL {
 public:
  TEXTPANE(HWND parent, const char* text, DWORD style, int id);
  ~TEXTPANE() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Appends the text's first line; the start of the next line, or null when
  // this was the last. With `show` (and redraw on) the view follows the end.
  const char* add_line(const char* text, int show);
  // Replaces every line (null: none); true when there is at least one.
  bool set_text(const char* text);
  void clear();
  // Ranges again with these positions (-1 keeps one), then a full repaint.
  void refresh(int column, int top);
  void update_ranges(int column, int top);
  // The sum over the lines of (length + extra).
  std::uint64_t total_length(int extra) const;
  // Posts the WM_VSCROLL of a navigation key; false for any other key.
  bool key_to_scroll(UINT vk);

  int line_count() const { return static_cast<int>(lines.size()); }
  const char* line_text(int i) const { return buffer + lines[static_cast<std::size_t>(i)].start; }
  std::uint32_t line_length(int i) const { return lines[static_cast<std::size_t>(i)].length; }

  HFONT pane_font = nullptr;
  int char_width = 8;
  int line_height = 16;
  int top_line = 0;
  int first_column = 0;
  std::uint32_t longest = 0;
  int h_max = 0;
  int v_max = 0;
  std::int16_t redraw = 1;
  char* buffer = nullptr;
  std::uint32_t used = 0;
  std::uint32_t capacity = 0;

 private:
  struct LINE {
    std::uint32_t start;  // offset in the buffer, so growing it keeps the record valid
    std::uint32_t length;
  };
  // Stores the text's first line; the start of the next, or null.
  const char* append(const char* text);
  void paint();
  void scroll(int bar, int request, WPARAM wParam);
  void draw_line(HDC dc, int index, int y);
  COLORREF prepare(HDC dc);
  void set_font(HFONT font, bool repaint);
  std::vector<LINE> lines;
};

// PTEXT: a static of several lines of marked-up text: run colours and
// underlines, per-line justification, indents, tab stops in character widths,
// half-height lines, a background colour, margins and a bevelled frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "winframe/basectrl.h"

struct PTEXTRUN {
  COLORREF colour = 0xFFFFFFFF;     // -1: the system window-text colour
  int tabs = 0;                     // tab stops before the run; negative keeps the indent
  COLORREF underline = 0xFFFFFFFE;  // -2: none
  std::string text;
  int width = 0;
};

struct PTEXTLINE {
  char justification = 'L';  // L, C, R or J
  bool half_height = false;
  int tab_width = 8;  // in average character widths
  int width = 0, height = 0;
  int indent = 0;
  int space_count = 0;
  std::vector<std::unique_ptr<PTEXTRUN>> runs;
};

class PTEXT : public BASECTRL {
 public:
  PTEXT(FORM* form, HWND window, const char* text);
  ~PTEXT() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void set_text(const char* format, ...) override __attribute__((format(printf, 2, 3)));

  void append_text(const char* text);
  // Parses through the next line end; the position after it.
  const char* parse_line(const char* text);
  void layout();
  void free_lines();

  int block_width = 0, line_pitch = 0, block_height = 0;
  int x_margin = -1, y_margin = -1;  // negative centres the block
  int char_width = 0;
  COLORREF background = 0xFFFFFFFF;  // -1: the 3D face colour
  char frame_style = 0;
  std::vector<std::unique_ptr<PTEXTLINE>> lines;
  std::unique_ptr<PTEXTLINE> open_line;
  COLORREF text_colour = 0xFFFFFFFF;
  COLORREF underline_colour = 0xFFFFFFFE;

 private:
  PTEXTLINE& line();
  const char* parse_property(const char* c, int& tabs);
  void paint();
  void paint_frame();
};

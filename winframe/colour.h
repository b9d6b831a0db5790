// The colour controls: COLOURBOX, a swatch; COLOURBTN, a push button with a
// swatch and an arrow that can also offer the drawing's paper colour; both
// open the "PALETTEPOPUP" form under themselves, whose PALETTEGRID shows the
// standard palette, the user's 16 custom colours (kept under "Custom
// Colours") and optionally a paper cell, with "other..." for the system's
// colour chooser.
#pragma once

#include <cstdint>

#include "foundation/ibox.h"
#include "winframe/button.h"

class FORM;

// Sent to the parent by a control with flag L after the user changed its
// colour: wParam the id, lParam the colour (COLOUR_PAPER for the paper cell).
constexpr UINT MSG_COLOUR_CHANGED = 0x660;
constexpr COLORREF COLOUR_NONE = static_cast<COLORREF>(-1);
constexpr COLORREF COLOUR_PAPER = static_cast<COLORREF>(-2);

constexpr int STANDARD_COLOUR_COUNT = 24;
extern const COLORREF standard_palette[STANDARD_COLOUR_COUNT];
extern COLORREF custom_colours[16];
// The drawing's paper colour, offered by 'A' in a COLOURBTN text; the editor
// keeps it up to date.
extern COLORREF program_paper_colour;

// Reads "Custom Colours" while none has been read yet; the count read.
int load_custom_colours();
// Writes the 16 colours over "Custom Colours"; how many writes succeeded.
int save_custom_colours();
// Forgets what was loaded (tests).
void reset_custom_colours();
// The closest colour a "DISPLAY" device context shows.
COLORREF display_colour(COLORREF colour);

int palette_popup_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

class COLOURBOX : public BASECTRL {
 public:
  COLOURBOX(FORM* form, HWND window, const char* text);
  ~COLOURBOX() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;

  COLORREF* var = nullptr;
  COLORREF colour = 0;
  std::uint16_t pstyle = 0;

 private:
  void open();
  void paint();
};

class COLOURBTN : public BUTTON {
 public:
  COLOURBTN(FORM* form, HWND window, const char* text);
  ~COLOURBTN() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  bool press(int buttons) override;
  void paint() override;
  void bind(COLORREF* variable);

  COLORREF* var = nullptr;
  COLORREF colour = 0;
  COLORREF pcolour = COLOUR_NONE;
  std::uint16_t sco = 0;

 private:
  // The paper marker is not a colour: it passes the display step unchanged.
  COLORREF shown(COLORREF c) const { return sco && c != COLOUR_PAPER ? display_colour(c) : c; }
};

class PALETTEGRID : public BASECTRL {
 public:
  PALETTEGRID(FORM* form, HWND window, const char* text);
  ~PALETTEGRID() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  // (0, 0, width, height) that the grid needs.
  void size(IBOX* box) const;

  COLORREF* var = nullptr;
  COLORREF selected = COLOUR_NONE;
  int columns = 8;
  HBITMAP picture = nullptr;
  const COLORREF* custom = nullptr;
  const COLORREF* standard = nullptr;
  COLORREF paper = 0;
  int custom_count = 0, standard_count = 0, paper_count = 0;
  int custom_top = 0, standard_top = 3, paper_top = 0;
  int hot_custom = -1, hot_standard = -1, hot_paper = -1;

 private:
  IBOX cell_box(int top, int index) const;
  IBOX paper_box() const;
  bool in_section(int top, int count, POINT p) const;
  void paint_picture();
  void ring(const IBOX& cell, bool hot);
};

// The popup under a control's window; the end code (172 a cell, 173
// "other...", 2 Cancel, -1 none) with the clicked colour in *chosen.
int run_palette_popup(HWND control, COLORREF* chosen, COLORREF paper, int paper_count);

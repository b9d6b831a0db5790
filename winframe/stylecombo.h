// BRUSHCOMBO and PENCOMBO: owner-drawn combo boxes offering the fill styles
// and line styles of the graphics styles, each item with a painted sample. The
// choice is a style byte: for brushes the style in the low 4 bits and the
// hatch in the high 4, for pens the pen style.
#pragma once

#include "winframe/combobox.h"

struct STYLEITEM {
  const char* name;
  BYTE style;
};

class STYLECOMBO : public COMBOBOX {
 public:
  STYLECOMBO(FORM* form, HWND window, const char* text, const STYLEITEM* items, int count);
  ~STYLECOMBO() override;
  void exchange(int direction) override;
  void bind(BYTE* variable);

  const STYLEITEM* items;
  int item_count;

 protected:
  // Fills the item's memory bitmap: the sample in `box` after the common background.
  virtual void draw_sample(HDC dc, const RECT& box, const STYLEITEM& item) = 0;
  virtual bool highlight_whole_box() const = 0;
  int draw_styled_item(DRAWITEMSTRUCT* record);

 private:
  bool made_from_text = false;
};

class BRUSHCOMBO : public STYLECOMBO {
 public:
  BRUSHCOMBO(FORM* form, HWND window, const char* text);
  int draw_item(DRAWITEMSTRUCT* record, int unused) override;

 protected:
  void draw_sample(HDC dc, const RECT& box, const STYLEITEM& item) override;
  bool highlight_whole_box() const override { return false; }
};

class PENCOMBO : public STYLECOMBO {
 public:
  PENCOMBO(FORM* form, HWND window, const char* text);
  int draw_item(DRAWITEMSTRUCT* record, int unused) override;

 protected:
  void draw_sample(HDC dc, const RECT& box, const STYLEITEM& item) override;
  bool highlight_whole_box() const override { return true; }
};

extern const STYLEITEM brush_styles[8];
extern const STYLEITEM pen_styles[6];

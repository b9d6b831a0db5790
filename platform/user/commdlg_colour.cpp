// ChooseColor: 48 basic and 16 custom cells; fully open, the colour also by
// hue, saturation and luminosity or red, green and blue, with a sample and
// "Add to Custom Colours". The caller's custom colours change on OK only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user/commdlg_internal.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {
// Cells are numbered row by row, eight to a row, and cell numbers 0 to 47 index this table
// directly, so the order here is the order on screen. RGB(64, 0, 64) stands twice, at 38 and 46.
constexpr COLORREF basic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// The order must match the values arrays in show_values() and typed(): entries 0 to 2 are hue,
// saturation and luminosity, 3 to 5 red, green and blue.
constexpr int EDIT_IDS[6] = {COLORDLG_HUE, COLORDLG_SAT, COLORDLG_LUM, COLORDLG_RED, COLORDLG_GREEN, COLORDLG_BLUE};
// What shows only when the dialog is fully open.
constexpr int FULL_IDS[] = {0x2B9,          0x2BA,         0x2BB,        0x2BC,        0x2BD,
                            0x2BE,          COLORDLG_HUE,  COLORDLG_SAT, COLORDLG_LUM, COLORDLG_RED,
                            COLORDLG_GREEN, COLORDLG_BLUE, COLORDLG_ADD};
constexpr int COLLAPSED_WIDTH = 148;  // dialog units

// One value, colour_, stands behind the fields, the sample and the answer. A click on a cell or a
// typed number changes it, and the path taken then brings the fields and the painting back in
// step. The work is done on copies, and finish() alone writes to the caller's structure, so Cancel
// leaves it untouched.
class COLOURDLG : public COMMDLG {
 public:
  explicit COLOURDLG(CHOOSECOLOR& cc) : cc_(cc)
  {
    // Without a caller's array all sixteen start white. A given array must hold sixteen entries,
    // since all are read here and written back by finish().
    for (int i = 0; i < 16; ++i) custom_[i] = cc.lpCustColors ? cc.lpCustColors[i] : RGB(255, 255, 255);
    colour_ = (cc.Flags & CC_RGBINIT) ? cc.rgbResult & 0xFFFFFF : 0;
  }

 protected:
  bool init(HWND h) override
  {
    dialog_ = h;
    // The loop runs on after a match, so the colour listed twice marks cell 46, not 38. Custom
    // cells are searched only when no basic cell matched, and there the first match wins.
    for (int i = 0; i < 48; ++i)
      if (basic[i] == colour_) selected_ = i;
    for (int i = 0; selected_ < 0 && i < 16; ++i)
      if (custom_[i] == colour_) selected_ = 48 + i;
    RECT full;
    GetWindowRect(h, &full);
    // Measured while the window still has its full width; open_fully() below may shrink it.
    full_width_ = full.right - full.left;
    RECT du{0, 0, COLLAPSED_WIDTH, 0};
    MapDialogRect(h, &du);
    RECT client;
    GetClientRect(h, &client);
    // Only the client part gets narrower, the borders stay. With a window of 456 pixels, a client
    // area of 450 and 148 units mapping to 222, the result is 456 - (450 - 222) = 228.
    collapsed_width_ = full_width_ - (client.right - du.right);
    bool prevent = (cc_.Flags & CC_PREVENTFULLOPEN) != 0;
    if (prevent) EnableWindow(GetDlgItem(h, COLORDLG_DEFINE), FALSE);
    open_fully((cc_.Flags & CC_FULLOPEN) && !prevent);
    show_values();
    return true;
  }

  INT_PTR message(HWND h, UINT m, WPARAM w, LPARAM l) override
  {
    switch (m) {
      case WM_PAINT:
        paint();
        return TRUE;
      case WM_LBUTTONDOWN: {
        // The two halves are signed 16-bit coordinates; without the casts, -1 would be read as
        // 65535.
        int cell = cell_at(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
        if (cell >= 0) choose_cell(cell);
        return TRUE;
      }
      case WM_LBUTTONDBLCLK:
        // The first press of the double click came as WM_LBUTTONDOWN and has already chosen the
        // cell, so finish() returns that cell's colour.
        if (cell_at(POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))}) >= 0) finish();
        return TRUE;
      case WM_COMMAND:
        switch (LOWORD(w)) {
          case IDOK:
            finish();
            return TRUE;
          case IDCANCEL:
            EndDialog(h, 0);
            return TRUE;
          case COLORDLG_DEFINE:
            open_fully(true);
            return TRUE;
          case COLORDLG_ADD:
            custom_[next_custom_] = colour_;
            selected_ = 48 + next_custom_;
            // Additions go round the sixteen cells: after index 15 the next one replaces index 0.
            next_custom_ = (next_custom_ + 1) % 16;
            InvalidateRect(h, nullptr, FALSE);
            return TRUE;
          default:
            // SetDlgItemText raises EN_CHANGE just as typing does. Without the updating_ test,
            // filling the fields would call typed() again and again with half-updated values.
            if (HIWORD(w) == EN_CHANGE && !updating_) typed(LOWORD(w));
            return FALSE;
        }
      default:
        return FALSE;
    }
  }

 private:
  RECT frame(int id) const { return child_rect_in(dialog_, id); }

  // Each cell is an equal share of its frame, drawn two pixels smaller on every side to leave room
  // for the selection mark. In a frame 160 wide a column is 20, so basic cell 10 (row 1, column 2)
  // spans x from 42 to 58 past the frame's left edge.
  RECT cell_rect(int cell) const
  {
    bool custom = cell >= 48;
    int index = custom ? cell - 48 : cell;
    int rows = custom ? 2 : 6;
    RECT f = frame(custom ? COLORDLG_CUSTOM : COLORDLG_BASIC);
    int cw = (f.right - f.left) / 8, ch = (f.bottom - f.top) / rows;
    int x = f.left + (index % 8) * cw, y = f.top + (index / 8) * ch;
    return RECT{x + 2, y + 2, x + cw - 2, y + ch - 2};
  }

  int cell_at(POINT p) const
  {
    for (int i = 0; i < 64; ++i) {
      RECT r = cell_rect(i);
      // Growing by the same two pixels undoes the inset of cell_rect(), so neighbouring cells meet
      // and a click between two drawn squares still hits one.
      InflateRect(&r, 2, 2);
      if (PtInRect(&r, p)) return i;
    }
    return -1;
  }

  void paint()
  {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog_, &ps);
    for (int i = 0; i < 64; ++i) {
      RECT r = cell_rect(i);
      HBRUSH b = CreateSolidBrush(i < 48 ? basic[i] : custom_[i - 48]);
      FillRect(dc, &r, b);
      // The brush made for this cell is freed at once, since a new one is made for each cell at
      // every paint. The stock brushes used for the frames are not ours to delete.
      DeleteObject(b);
      FrameRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      if (i == selected_) {
        RECT f = r;
        InflateRect(&f, 2, 2);
        FrameRect(dc, &f, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
    }
    if (full_) {
      RECT s = frame(COLORDLG_SAMPLE);
      HBRUSH b = CreateSolidBrush(colour_);
      FillRect(dc, &s, b);
      DeleteObject(b);
      FrameRect(dc, &s, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    EndPaint(dialog_, &ps);
  }

  void choose_cell(int cell)
  {
    selected_ = cell;
    colour_ = cell < 48 ? basic[cell] : custom_[cell - 48];
    // A clicked custom cell becomes the target of the next "Add to Custom Colours", and later
    // additions go on from there.
    if (cell >= 48) next_custom_ = cell - 48;
    show_values();
    InvalidateRect(dialog_, nullptr, FALSE);
  }

  // Both widths must have been worked out by init() before this runs. The height is passed back
  // unchanged.
  void open_fully(bool full)
  {
    full_ = full;
    for (int id : FULL_IDS) ShowWindow(GetDlgItem(dialog_, id), full ? SW_SHOW : SW_HIDE);
    // Opening is one way: once full, the button that asks for it has nothing left to do.
    if (full) EnableWindow(GetDlgItem(dialog_, COLORDLG_DEFINE), FALSE);
    RECT r;
    GetWindowRect(dialog_, &r);
    SetWindowPos(dialog_, nullptr, 0, 0, full ? full_width_ : collapsed_width_, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog_, nullptr, TRUE);
  }

  // The six fields from the colour, without their changes coming back.
  void show_values()
  {
    int hsl[3];
    rgb_to_hsl(colour_, &hsl[0], &hsl[1], &hsl[2]);
    const int values[6] = {hsl[0], hsl[1], hsl[2], GetRValue(colour_), GetGValue(colour_), GetBValue(colour_)};
    updating_ = true;
    for (int i = 0; i < 6; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "%d", values[i]);
      SetDlgItemText(dialog_, EDIT_IDS[i], text);
    }
    updating_ = false;
  }

  // An empty field or one without leading digits counts as 0, and a number past the range is held
  // to its end: 300 in the red field gives 255. The text in the field is not corrected.
  int field(int id, int max) const
  {
    char text[16];
    GetDlgItemText(dialog_, id, text, sizeof text);
    return std::clamp(std::atoi(text), 0, max);
  }

  // The tests rely on the identifiers of each group being consecutive and on the hue group lying
  // below the red group. Changes from other controls leave the colour alone.
  void typed(int id)
  {
    if (id >= COLORDLG_RED && id <= COLORDLG_BLUE) {
      colour_ = RGB(field(COLORDLG_RED, 255), field(COLORDLG_GREEN, 255), field(COLORDLG_BLUE, 255));
    } else if (id >= COLORDLG_HUE && id <= COLORDLG_LUM) {
      // Hue ends at 239 because it is a circle, where 240 would be 0 again; the other two run up
      // to and including 240.
      colour_ = hsl_to_rgb(field(COLORDLG_HUE, 239), field(COLORDLG_SAT, 240), field(COLORDLG_LUM, 240));
    } else {
      return;
    }
    // Only the other group follows, so the field being typed in keeps its text.
    int hsl[3];
    rgb_to_hsl(colour_, &hsl[0], &hsl[1], &hsl[2]);
    const int values[6] = {hsl[0], hsl[1], hsl[2], GetRValue(colour_), GetGValue(colour_), GetBValue(colour_)};
    bool rgb_typed = id >= COLORDLG_RED;
    updating_ = true;
    // Typing in red, green or blue rewrites entries 0 to 2; typing in hue, saturation or
    // luminosity rewrites 3 to 5.
    for (int i = rgb_typed ? 0 : 3; i < (rgb_typed ? 3 : 6); ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "%d", values[i]);
      SetDlgItemText(dialog_, EDIT_IDS[i], text);
    }
    updating_ = false;
    InvalidateRect(dialog_, nullptr, FALSE);
  }

  void finish()
  {
    cc_.rgbResult = colour_;
    // All sixteen entries go back, including those the user did not change.
    if (cc_.lpCustColors) std::memcpy(cc_.lpCustColors, custom_, sizeof custom_);
    EndDialog(dialog_, 1);
  }

  CHOOSECOLOR& cc_;
  COLORREF custom_[16];
  COLORREF colour_;
  int selected_ = -1;  // 0..47 basic, 48..63 custom
  int next_custom_ = 0;
  bool full_ = false;
  bool updating_ = false;
  int full_width_ = 0;
  int collapsed_width_ = 0;
  HWND dialog_ = nullptr;
};

// One channel's level on the hue circle of 240 steps: it climbs from m1 to m2 over the first 40,
// stays at m2 up to 120, falls back by 160 and rests at m1. The added 20 rounds to nearest: with
// m1 = 0, m2 = 240 and hue 20 the result is 4820 / 40 = 120.
int hue_part(int m1, int m2, int hue)
{
  // Callers pass hue + 80 and hue - 80, so values below 0 or past 239 must wrap; -80 becomes 160.
  // The second remainder is needed because % keeps the sign in C++.
  hue = (hue % 240 + 240) % 240;
  if (hue < 40) return m1 + ((m2 - m1) * hue + 20) / 40;
  if (hue < 120) return m2;
  if (hue < 160) return m1 + ((m2 - m1) * (160 - hue) + 20) / 40;
  return m1;
}
}  // namespace

// A cell number outside 0 to 47 gives black.
COLORREF basic_colour(int cell) { return cell >= 0 && cell < 48 ? basic[cell] : 0; }

void rgb_to_hsl(COLORREF c, int* hue, int* saturation, int* luminosity)
{
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  int sum = mx + mn, diff = mx - mn;
  // The sum of the largest and smallest channel runs to 510 and is scaled to 240; adding 255, half
  // the divisor, rounds it. RGB(255, 128, 0) has sum 255 and gives 61455 / 510 = 120.
  int l = (sum * 240 + 255) / 510;
  int s = 0, h = 160;  // greys: no saturation, the hue of the scale's convention
  if (diff) {
    // The spread is measured against the largest one possible at this lightness: sum in the dark
    // half, 510 - sum in the light half. As diff is not 0 here, neither divisor can be 0.
    s = sum <= 255 ? (diff * 240 + sum / 2) / sum : (diff * 240 + (510 - sum) / 2) / (510 - sum);
    // Each distance from the largest channel is scaled to 0..40, a sixth of the circle. For
    // RGB(255, 128, 0), gd is 20 and bd is 40, so the red case gives hue 20.
    int rd = ((mx - r) * 40 + diff / 2) / diff, gd = ((mx - g) * 40 + diff / 2) / diff,
        bd = ((mx - b) * 40 + diff / 2) / diff;
    if (r == mx)
      h = bd - gd;
    else if (g == mx)
      h = 80 + rd - bd;
    else
      h = 160 + gd - rd;
    // The red case can go below zero: RGB(255, 0, 255) gives 0 - 40, which wraps to 200.
    h = (h % 240 + 240) % 240;
  }
  *hue = h;
  *saturation = std::min(s, 240);
  *luminosity = std::min(l, 240);
}

COLORREF hsl_to_rgb(int hue, int saturation, int luminosity)
{
  int l = std::clamp(luminosity, 0, 240), s = std::clamp(saturation, 0, 240);
  if (s == 0) {
    int v = (l * 255 + 120) / 240;
    return RGB(v, v, v);
  }
  // On the 0..240 scale: m2 the upper, m1 the lower of the two levels.
  int m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
  // The two levels lie evenly about the luminosity. Luminosity 180 at full saturation gives m2 =
  // 240 and m1 = 120, which for hue 0 becomes RGB(255, 128, 128).
  int m1 = 2 * l - m2;
  auto level = [](int v) { return std::clamp((v * 255 + 120) / 240, 0, 255); };
  // Red and blue read the same curve as green, a third of the circle ahead and behind.
  return RGB(level(hue_part(m1, m2, hue + 80)), level(hue_part(m1, m2, hue)), level(hue_part(m1, m2, hue - 80)));
}

BOOL ChooseColor(CHOOSECOLOR* cc)
{
  set_commdlg_error(0);
  if (!cc) {
    set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  COMMDLG_ANSWER answer;
  // With a prepared answer no window is made, and the custom colours are left as they were.
  if (commdlg_headless_answer("ChooseColor", &answer)) {
    if (answer.ok) cc->rgbResult = answer.colour & 0xFFFFFF;
    return answer.ok;
  }
  COLOURDLG dlg(*cc);
  LPCCHOOKPROC hook = (cc->Flags & CC_ENABLEHOOK) ? cc->lpfnHook : nullptr;
  // finish() ends the dialog with 1 and Cancel with 0; anything but 1 is reported as FALSE.
  return dlg.run("CHOOSECOLORDLG", cc->hwndOwner, hook, cc) == 1;
}

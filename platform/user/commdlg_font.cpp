// ChooseFont: the scalable families fontconfig knows, four styles, sizes in
// points (within CF_LIMITSIZE), with CF_EFFECTS strike-out, underline and a
// text colour, and a sample. The height is -MulDiv(points, 96, 72); a face
// the user kept keeps the name it was given in.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/commdlg_internal.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {
struct NAMED_COLOUR {
  const char* name;
  COLORREF colour;
};
constexpr NAMED_COLOUR colours[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};
// The index is 2 for bold plus 1 for italic; init() and current() both compute with this order.
constexpr const char* styles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// These are only suggestions in the list; current() accepts any whole number within the limits.
constexpr int sizes[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 128, 256};

// Turns a height at 96 pixels to the inch into points, ignoring its sign: -16 gives 12, and -13
// gives 9.75, rounded to 10. Height 0 asks for a default and is shown as 10.
int points_of(LONG height) { return height < 0 ? MulDiv(-height, 72, 96) : height > 0 ? MulDiv(height, 72, 96) : 10; }

// init() fills the controls from the caller's font and keeps a copy in start_. From then on the
// controls hold the state, and current() reads them back into a LOGFONT both for the sample and
// for OK. The caller's structure is written only in finish(), once current() has accepted the
// size.
class FONTDLG : public COMMDLG {
 public:
  explicit FONTDLG(CHOOSEFONT& cf) : cf_(cf) {}

 protected:
  bool init(HWND h) override
  {
    dialog_ = h;
    LOGFONT start{};
    if ((cf_.Flags & CF_INITTOLOGFONTSTRUCT) && cf_.lpLogFont) start = *cf_.lpLogFont;
    given_face_ = start.lfFaceName;
    HDC dc = GetDC(nullptr);
    // A null family name asks for one call of add_family per family; the object travels in the
    // LPARAM because the callback is static.
    EnumFontFamilies(dc, nullptr, add_family, reinterpret_cast<LPARAM>(this));
    ReleaseDC(nullptr, dc);
    HWND faces = GetDlgItem(h, FONTDLG_FACE);
    // A face that is not installed is added to the list, so opening the dialog and pressing OK
    // does not swap it for another.
    if (!given_face_.empty() && SendMessage(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(given_face_.c_str())) < 0)
      SendMessage(faces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(given_face_.c_str()));
    // Searched anew because the face may only just have been added. Without a given face the first
    // row is selected.
    LRESULT at = given_face_.empty() ? 0
                                     : SendMessage(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(given_face_.c_str()));
    SendMessage(faces, CB_SETCURSEL, static_cast<WPARAM>(std::max<LRESULT>(at, 0)), 0);

    for (const char* s : styles) SendDlgItemMessage(h, FONTDLG_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Weights from 600 up count as bold: weight 700 with italic gives 3, "Bold Italic".
    int style = (start.lfWeight >= 600 ? 2 : 0) + (start.lfItalic ? 1 : 0);
    SendDlgItemMessage(h, FONTDLG_STYLE, CB_SETCURSEL, static_cast<WPARAM>(style), 0);

    int lo = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMin : 1, hi = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMax : 999;
    for (int s : sizes) {
      // Limits of 8 to 14 leave 8, 9, 10, 11, 12 and 14 in the list.
      if (s < lo || s > hi) continue;
      char text[8];
      std::snprintf(text, sizeof text, "%d", s);
      SendDlgItemMessage(h, FONTDLG_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    char size[16];
    // The opening size is shown even when it lies outside the limits; the check comes when
    // current() reads the field.
    std::snprintf(size, sizeof size, "%d", points_of(start.lfHeight));
    SetDlgItemText(h, FONTDLG_SIZE, size);

    bool effects = (cf_.Flags & CF_EFFECTS) != 0;
    for (int id : {FONTDLG_STRIKEOUT, FONTDLG_UNDERLINE, FONTDLG_COLOUR, 0x443, 0x430})
      ShowWindow(GetDlgItem(h, id), effects ? SW_SHOW : SW_HIDE);
    CheckDlgButton(h, FONTDLG_STRIKEOUT, start.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(h, FONTDLG_UNDERLINE, start.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    int chosen = -1;
    for (const NAMED_COLOUR& c : colours) {
      LRESULT i = SendDlgItemMessage(h, FONTDLG_COLOUR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
      // The colour is stored with the row that CB_ADDSTRING reports, so colour() can fetch it
      // without knowing the names.
      SendDlgItemMessage(h, FONTDLG_COLOUR, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(c.colour));
      if (c.colour == (cf_.rgbColors & 0xFFFFFF)) chosen = static_cast<int>(i);
    }
    if (chosen < 0) {
      // A colour outside the list stays what it was unless another is picked.
      LRESULT i = SendDlgItemMessage(h, FONTDLG_COLOUR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Custom"));
      SendDlgItemMessage(h, FONTDLG_COLOUR, CB_SETITEMDATA, static_cast<WPARAM>(i),
                         static_cast<LPARAM>(cf_.rgbColors & 0xFFFFFF));
      chosen = static_cast<int>(i);
    }
    SendDlgItemMessage(h, FONTDLG_COLOUR, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    // Kept whole so that current() can carry over what the dialog has no control for, such as the
    // character set.
    start_ = start;
    return true;
  }

  INT_PTR message(HWND h, UINT m, WPARAM w, LPARAM) override
  {
    if (m == WM_PAINT) {
      paint_sample();
      return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    switch (LOWORD(w)) {
      case IDOK:
        finish();
        return TRUE;
      case IDCANCEL:
        EndDialog(h, 0);
        return TRUE;
      default:
        // These notifications can alter the font, so the sample is drawn afresh. CBN_EDITCHANGE
        // covers a size being typed, where no list row is selected.
        if (HIWORD(w) == CBN_SELCHANGE || HIWORD(w) == BN_CLICKED || HIWORD(w) == CBN_EDITCHANGE) {
          RECT r = sample_rect();
          InvalidateRect(h, &r, TRUE);
        }
        return FALSE;
    }
  }

 private:
  static int add_family(const LOGFONT* font, const TEXTMETRIC*, DWORD, LPARAM data)
  {
    auto* self = reinterpret_cast<FONTDLG*>(data);
    SendDlgItemMessage(self->dialog_, FONTDLG_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
    // Returning non-zero keeps the enumeration going.
    return 1;
  }

  // Reads the selected row, not the edit text; with nothing selected the result is empty.
  std::string combo_text(int id) const
  {
    HWND c = GetDlgItem(dialog_, id);
    LRESULT i = SendMessage(c, CB_GETCURSEL, 0, 0);
    char text[LF_FACESIZE + 8] = "";
    // CB_GETLBTEXT takes no buffer size, so the length is asked first. It excludes the zero, hence
    // "less than" and not "at most".
    if (i >= 0 && SendMessage(c, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < static_cast<LRESULT>(sizeof text))
      SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // The font as the dialog shows it; false with the size field out of range.
  bool current(LOGFONT* out, int* points) const
  {
    char text[16];
    GetDlgItemText(dialog_, FONTDLG_SIZE, text, sizeof text);
    char* end = nullptr;
    long p = std::strtol(text, &end, 10);
    while (end && *end == ' ') ++end;
    int lo = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMin : 1, hi = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMax : 999;
    // Refuses an empty field, text without a number and anything but spaces after it: "12 "
    // passes, "12pt" and "10.5" do not. Nothing is written to the outputs then.
    if (!end || end == text || *end || p < lo || p > hi) return false;
    LOGFONT f = start_;
    std::string face = combo_text(FONTDLG_FACE);
    // The comparison ignores case, so a caller who gave "arial" gets that spelling back even if
    // the list says "Arial".
    if (strcasecmp(face.c_str(), given_face_.c_str()) == 0) face = given_face_;
    std::snprintf(f.lfFaceName, LF_FACESIZE, "%s", face.c_str());
    LRESULT style = SendDlgItemMessage(dialog_, FONTDLG_STYLE, CB_GETCURSEL, 0, 0);
    // Only two weights come back: a font given with weight 900 is shown as bold and returned with
    // 700.
    f.lfWeight = style >= 2 ? 700 : 400;
    f.lfItalic = (style == 1 || style == 3) ? 1 : 0;
    // The negative sign asks for character height without internal leading. 12 points give -16, 10
    // points give -13.
    f.lfHeight = -MulDiv(static_cast<int>(p), 96, 72);
    // A width left over from the caller's font would distort the new size; 0 lets the font's own
    // proportions decide.
    f.lfWidth = 0;
    // Without CF_EFFECTS the boxes are hidden, and strike-out and underline stay as start_ had
    // them.
    if (cf_.Flags & CF_EFFECTS) {
      f.lfStrikeOut = IsDlgButtonChecked(dialog_, FONTDLG_STRIKEOUT) == BST_CHECKED;
      f.lfUnderline = IsDlgButtonChecked(dialog_, FONTDLG_UNDERLINE) == BST_CHECKED;
    }
    *out = f;
    *points = static_cast<int>(p);
    return true;
  }

  COLORREF colour() const
  {
    LRESULT i = SendDlgItemMessage(dialog_, FONTDLG_COLOUR, CB_GETCURSEL, 0, 0);
    // With no row selected the caller's colour stands.
    return i >= 0 ? static_cast<COLORREF>(
                        SendDlgItemMessage(dialog_, FONTDLG_COLOUR, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))
                  : cf_.rgbColors;
  }

  RECT sample_rect() const { return child_rect_in(dialog_, FONTDLG_SAMPLE); }

  void paint_sample()
  {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog_, &ps);
    LOGFONT f;
    int points;
    // With an unusable size no sample is drawn, but BeginPaint and EndPaint still run, or the
    // window would go on asking to be painted.
    if (current(&f, &points)) {
      RECT r = sample_rect();
      HFONT font = CreateFontIndirect(&f);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, (cf_.Flags & CF_EFFECTS) ? colour() : RGB(0, 0, 0));
      DrawText(dc, "AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      // The old font goes back first, as a font must not be deleted while selected into a device
      // context.
      SelectObject(dc, old);
      DeleteObject(font);
    }
    EndPaint(dialog_, &ps);
  }

  void finish()
  {
    LOGFONT f;
    int points;
    if (!current(&f, &points)) {
      char text[80];
      int lo = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMin : 1, hi = (cf_.Flags & CF_LIMITSIZE) ? cf_.nSizeMax : 999;
      std::snprintf(text, sizeof text, "Size must be a whole number of points from %d to %d.", lo, hi);
      MessageBox(dialog_, text, "Font", MB_OK | MB_ICONEXCLAMATION);
      // The dialog stays open, with the focus on the field that has to change.
      SetFocus(GetDlgItem(dialog_, FONTDLG_SIZE));
      return;
    }
    if (cf_.lpLogFont) *cf_.lpLogFont = f;
    // iPointSize is in tenths of a point, so 12 points are stored as 120.
    cf_.iPointSize = points * 10;
    if (cf_.Flags & CF_EFFECTS) cf_.rgbColors = colour();
    EndDialog(dialog_, 1);
  }

  CHOOSEFONT& cf_;
  LOGFONT start_{};
  std::string given_face_;
  HWND dialog_ = nullptr;
};
}  // namespace

BOOL ChooseFont(CHOOSEFONT* cf)
{
  set_commdlg_error(0);
  // lpLogFont is required even without CF_INITTOLOGFONTSTRUCT, because the chosen font is returned
  // through it.
  if (!cf || !cf->lpLogFont) {
    set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  COMMDLG_ANSWER answer;
  if (commdlg_headless_answer("ChooseFont", &answer)) {
    if (!answer.ok) return FALSE;
    *cf->lpLogFont = answer.font;
    // An answer without a point size has it worked out from the height: -16 gives 12 points and so
    // 120.
    cf->iPointSize = answer.point_size ? answer.point_size : points_of(answer.font.lfHeight) * 10;
    if (cf->Flags & CF_EFFECTS) cf->rgbColors = answer.colour;
    return TRUE;
  }
  FONTDLG dlg(*cf);
  LPCFHOOKPROC hook = (cf->Flags & CF_ENABLEHOOK) ? cf->lpfnHook : nullptr;
  return dlg.run("CHOOSEFONTDLG", cf->hwndOwner, hook, cf) == 1;
}

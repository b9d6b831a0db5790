// The kind-code table: one row per framework control class.
#include "winframe/form_kinds.h"

#include "winframe/bar.h"
#include "winframe/button.h"
#include "winframe/checklist.h"
#include "winframe/colour.h"
#include "winframe/combobox.h"
#include "winframe/editbox.h"
#include "winframe/graphicbtn.h"
#include "winframe/ptext.h"
#include "winframe/scrollbar.h"
#include "winframe/selector.h"
#include "winframe/spinedit.h"
#include "winframe/staticwin.h"
#include "winframe/stylecombo.h"
#include "winframe/tabform.h"

namespace {
// Maps the kind code of a dialog item to the control class that wraps it. find_kind looks the code
// up in rows, and FORM::build then calls the row's make for a single item, or make_run for a group
// of buttons handled by one object. The make functions give the different constructors one common
// signature, so the table can hold plain function pointers; makers whose class takes no letter
// leave that parameter unnamed. The objects come from new, and the form's control list takes them
// over and deletes them.
BASECTRL* make_graphicbtn(FORM* form, HWND item, const char* text, char) { return new GRAPHICBTN(form, item, text); }
// One object stands for count neighbouring windows beginning at first. FORM::build calls this with
// a count of at least 2 and uses make_graphicbtn for a lone button.
BASECTRL* make_btnarray(FORM* form, HWND first, const char* text, int count)
{
  return new BTNARRAY(form, first, text, count);
}
BASECTRL* make_checkbtn(FORM* form, HWND item, const char* text, char) { return new CHECKBTN(form, item, text); }
BASECTRL* make_checkgroup(FORM* form, HWND first, const char* text, int count)
{
  return new CHECKGROUP(form, first, text, count);
}
BASECTRL* make_staticwin(FORM* form, HWND item, const char* text, char) { return new STATICWIN(form, item, text); }
BASECTRL* make_checkflag(FORM* form, HWND item, const char* text, char) { return new CHECKFLAG(form, item, text); }
BASECTRL* make_groupbox(FORM* form, HWND item, const char* text, char) { return new GROUPBOX(form, item, text); }
BASECTRL* make_scrollbar(FORM* form, HWND item, const char* text, char) { return new SCROLLBAR(form, item, text); }
BASECTRL* make_combobox(FORM* form, HWND item, const char* text, char) { return new COMBOBOX(form, item, text); }
// The letter tells the constructor which code was met, as 0x82 ('S') and 0x83 ('L') share this
// class.
BASECTRL* make_intedit(FORM* form, HWND item, const char* text, char letter)
{
  return new INTEDIT(form, item, text, letter);
}
// Serves three codes, 0x84 ('F'), 0x85 ('D') and 0x88 ('A'), which differ here by the letter
// alone.
BASECTRL* make_fptedit(FORM* form, HWND item, const char* text, char letter)
{
  return new FPTEDIT(form, item, text, letter);
}
BASECTRL* make_textedit(FORM* form, HWND item, const char* text, char) { return new TEXTEDIT(form, item, text); }
BASECTRL* make_propedit(FORM* form, HWND item, const char* text, char) { return new PROPEDIT(form, item, text); }
BASECTRL* make_intspin(FORM* form, HWND item, const char* text, char letter)
{
  return new INTSPIN(form, item, text, letter);
}
BASECTRL* make_fptspin(FORM* form, HWND item, const char* text, char letter)
{
  return new FPTSPIN(form, item, text, letter);
}
BASECTRL* make_ptext(FORM* form, HWND item, const char* text, char) { return new PTEXT(form, item, text); }
BASECTRL* make_brushcombo(FORM* form, HWND item, const char* text, char) { return new BRUSHCOMBO(form, item, text); }
BASECTRL* make_pencombo(FORM* form, HWND item, const char* text, char) { return new PENCOMBO(form, item, text); }
BASECTRL* make_checklist(FORM* form, HWND item, const char* text, char) { return new CHECKLIST(form, item, text); }
BASECTRL* make_ownerdrawbtn(FORM* form, HWND item, const char* text, char)
{
  return new OWNERDRAWBTN(form, item, text);
}
BASECTRL* make_bar(FORM* form, HWND item, const char* text, char) { return new BAR(form, item, text); }
BASECTRL* make_selector(FORM* form, HWND item, const char* text, char) { return new SELECTOR(form, item, text); }
// Unlike the other makers, this one passes on neither form nor text, so text after the kind code
// does not reach the control.
BASECTRL* make_tabcontrol(FORM*, HWND item, const char*, char) { return new TABCONTROL(item); }
BASECTRL* make_colourbox(FORM* form, HWND item, const char* text, char) { return new COLOURBOX(form, item, text); }
BASECTRL* make_colourbtn(FORM* form, HWND item, const char* text, char) { return new COLOURBTN(form, item, text); }
BASECTRL* make_palettegrid(FORM* form, HWND item, const char* text, char) { return new PALETTEGRID(form, item, text); }

// The order of the rows is free, but a code must appear once, since the first match wins. The
// codes start at 0x80, above plain ASCII, so an item titled "OK" (first byte 0x4F) finds no row
// and goes to create_app_control, as does 0x99. A null make_run means that grouped items still get
// a control each.
const KIND_ROW rows[] = {
    {0x80, 0, make_bar, nullptr},          {0x81, 0, make_colourbox, nullptr},
    {0x82, 'S', make_intedit, nullptr},    {0x83, 'L', make_intedit, nullptr},
    {0x84, 'F', make_fptedit, nullptr},    {0x85, 'D', make_fptedit, nullptr},
    {0x86, 0, make_textedit, nullptr},     {0x87, 0, make_propedit, nullptr},
    {0x88, 'A', make_fptedit, nullptr},    {0x90, 0, make_graphicbtn, make_btnarray},
    {0x91, 0, make_ownerdrawbtn, nullptr}, {0x92, 0, make_checkbtn, make_checkgroup},
    {0x93, 0, make_groupbox, nullptr},     {0x94, 0, make_staticwin, nullptr},
    {0x95, 0, make_selector, nullptr},     {0x96, 0, make_checklist, nullptr},
    {0x97, 0, make_combobox, nullptr},     {0x98, 0, make_scrollbar, nullptr},
    {0x9A, 0, make_ptext, nullptr},        {0x9B, 'S', make_intspin, nullptr},
    {0x9C, 'L', make_intspin, nullptr},    {0x9D, 'F', make_fptspin, nullptr},
    {0x9E, 'D', make_fptspin, nullptr},    {0x9F, 'A', make_fptspin, nullptr},

    {0xA0, 0, make_checkflag, nullptr},    {0xA1, 0, make_brushcombo, nullptr},
    {0xA2, 0, make_pencombo, nullptr},     {0xA3, 0, make_tabcontrol, nullptr},
    {0xA4, 0, make_colourbtn, nullptr},    {0xA5, 0, make_palettegrid, nullptr},
};
}  // namespace

const KIND_ROW* find_kind(BYTE kind)
{
  for (const KIND_ROW& r : rows)
    if (r.kind == kind) return &r;
  // Null is a normal result, not an error: FORM::build then asks create_app_control.
  return nullptr;
}

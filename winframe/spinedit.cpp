/*
 * Builds a spin control from an edit field and two arrow buttons placed inside a dialog item, for
 * integer and real values. The constructors create the field, let it parse the control text, and
 * read the step from what the field leaves over. An arrow press arrives in window_proc as a note
 * and calls step, which changes the field by plus or minus incval. Changes made in the field or by
 * an arrow are passed to the parent as MSG_SPIN_CHANGE. Validation and variable exchange are left
 * to the field.
 */
#include "winframe/spinedit.h"

#include <cstdint>
#include <string>

#include "foundation/scanner.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"

namespace {
// Bitmap-name face, no focus rectangle, auto-repeat, two-pixel bevel, two colours per state.
constexpr DWORD arrow_options = 0x100C6080;
constexpr DWORD field_style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

// Takes the next field and trims blanks and tabs, so " 5 " gives "5"; null or all-blank input
// gives an empty string. The caller's own pointer does not move.
std::string rest_field(const char* rest)
{
  std::string f = rest ? take_field(rest) : std::string();
  std::size_t a = f.find_first_not_of(" \t"), b = f.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : f.substr(a, b - a + 1);
}
}  // namespace

// Takes ownership of the field, which may be null.
SPINEDIT::SPINEDIT(HWND item, EDITBOX* field) : BASECTRL(item), inner(field)
{
  // The frame is drawn in WM_NCPAINT, so the plain border goes.
  SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~WS_BORDER);
  SetWindowText(hwnd, "");
  up = make_arrow(SPIN_UP_ID, "SPINUP");
  down = make_arrow(SPIN_DOWN_ID, "SPINDN");
  RECT r;
  GetClientRect(hwnd, &r);
  // With a client area of 100 by 20 and a scroll bar 16 wide, e is 9: the field is 83 by 17 at (1,
  // 2), and the arrows are 15 by 9 at (84, 1) and (84, 10).
  int w = r.right, h = r.bottom, c = GetSystemMetrics(SM_CXVSCROLL), e = h / 2 - 1;
  if (inner) MoveWindow(inner->hwnd, 1, 2, w - c - 1, h - 3, FALSE);
  MoveWindow(up->hwnd, w - c, 1, c - 1, e, FALSE);
  MoveWindow(down->hwnd, w - c, h - e - 1, c - 1, e, FALSE);
  // Comes last because window_proc uses both arrows without testing them for null.
  subclass();
}

SPINEDIT::~SPINEDIT()
{
  // Must come first: window_proc uses the three children deleted next.
  unsubclass();
  delete inner;
  // The arrows own their windows.
  delete up;
  delete down;
  if ((flags & CF_OWNS_WINDOW) && IsWindow(hwnd)) DestroyWindow(hwnd);
}

GRAPHICBTN* SPINEDIT::make_arrow(int id, const char* bitmap)
{
  auto* arrow = new GRAPHICBTN(hwnd, id, bitmap, arrow_options, 1);
  // Presses reach the spin edit as notes only: a click notice would come back as its command.
  arrow->flags |= CF_REFUSES_FOCUS | CF_L;
  arrow->set_colours({RGB(0, 0, 0), RGB(255, 255, 255)});
  return arrow;
}

// Real fields are tested as integer ones are: a bad or out-of-range value keeps the form open.
bool SPINEDIT::validate(bool quiet) { return !inner || inner->validate(quiet); }

void SPINEDIT::exchange(int direction)
{
  if (inner) inner->exchange(direction);
}

// Runs after the field has parsed its text, since only then are its name and flags known.
void SPINEDIT::adopt_name()
{
  set_name(inner && inner->name ? inner->name : "");
  if (!inner) return;
  // The form asks the spin edit whether it is bound and made from a text.
  flags |= inner->flags & (CF_BOUND | CF_FROM_TEXT | CF_DEFAULT);
  inner->flags |= CF_NATIVE_3D;
}

template <class FIELD>
bool SPINEDIT::read_text(FIELD* f, FORM* form, const char* text, std::string& inc)
{
  // The field parses first and takes its own arguments from the form; only then may a "*" step
  // take the next one. False means no step was given, and the caller keeps its incval.
  const char* rest = f ? f->parse_text(form, text) : nullptr;
  adopt_name();
  if (!f || !rest || !*rest) return false;
  inc = rest_field(rest);
  return true;
}

void SPINEDIT::erase(HDC dc)
{
  RECT r;
  GetClientRect(hwnd, &r);
  int c = GetSystemMetrics(SM_CXVSCROLL);
  RECT box{r.left + 1, r.top + 1, r.right - c + 2, r.bottom - 1};
  // The colour follows the field's enabled state, so WM_ENABLE must switch the field before it
  // asks for an erase.
  bool enabled = inner && IsWindowEnabled(inner->hwnd);
  FillRect(dc, &box, enabled ? GetSysColorBrush(COLOR_WINDOW) : ctrl_lib.face_brush);
}

LRESULT SPINEDIT::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SETFOCUS:
      if (inner) inner->set_focus(true);
      break;
    case WM_ENABLE:
      if (inner) EnableWindow(inner->hwnd, static_cast<BOOL>(wParam));
      EnableWindow(up->hwnd, static_cast<BOOL>(wParam));
      EnableWindow(down->hwnd, static_cast<BOOL>(wParam));
      SendMessage(window, WM_ERASEBKGND, 0, 0);
      return 0;
    // The children send their commands to this window as their parent; each goes back to the child
    // with that id.
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case SPIN_FIELD_ID:
          if (inner) inner->on_command(wParam, lParam);
          break;
        case SPIN_UP_ID:
          up->on_command(wParam, lParam);
          break;
        case SPIN_DOWN_ID:
          down->on_command(wParam, lParam);
          break;
      }
      return 0;
    case MSG_INT_CHANGE:
    case MSG_REAL_CHANGE:
      SendMessage(GetParent(window), MSG_SPIN_CHANGE, static_cast<WPARAM>(get_id()), 0);
      return 0;
    case MSG_BUTTON_NOTE:
      // A step that fails, as it does without a field, beeps and sends no change to the parent.
      if (step(wParam == SPIN_UP_ID))
        SendMessage(GetParent(window), MSG_SPIN_CHANGE, static_cast<WPARAM>(get_id()), 0);
      else
        MessageBeep(0);
      return 0;
    case WM_ERASEBKGND: {
      // Gets its own DC instead of using wParam, because WM_ENABLE above sends this message with a
      // wParam of 0.
      HDC dc = GetDC(window);
      erase(dc);
      ReleaseDC(window, dc);
      return 1;
    }
    case WM_PAINT: {
      // BeginPaint also takes the pending frame, which ValidateRect would leave to come back.
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCPAINT: {
      if (flags & CF_NATIVE_3D) break;
      IBOX box;
      box_in_parent(box);
      --box.x2;
      --box.y2;
      HWND parent = GetParent(window);
      HDC dc = GetDC(parent);
      draw_3d_border(dc, box, nullptr, 0x200000, true);
      ReleaseDC(parent, dc);
      return 0;
    }
  }
  return BASECTRL::window_proc(window, message, wParam, lParam);
}

// ---- INTSPIN

INTSPIN::INTSPIN(FORM* form, HWND item, const char* text, char size_letter)
    : SPINEDIT(item, INTEDIT::create(item, field_style, SPIN_FIELD_ID, size_letter))
{
  INTEDIT* f = field();
  std::string inc;
  if (!read_text(f, form, text, inc)) return;
  const char* c = inc.c_str();
  if (inc == "*") {
    std::intptr_t v = form->next_value();
    // Fields of a size other than L cut the step to 16 bits: 70000 would become 4464.
    incval = f->size == 'L' ? static_cast<std::int32_t>(v) : static_cast<std::int16_t>(v);
  } else if (inc[0] == '%') {
    std::int32_t n = 0, shown = 0;
    ++c;
    scan_int(&c, &n);
    f->get_number(&shown);
    // A percentage of the value shown now, worked out once: "%10" with 250 shown gives 25. With 5
    // shown it gives 0, which is raised to 1 so that the arrows still move. The 64-bit product
    // cannot overflow.
    incval = static_cast<std::int32_t>(static_cast<std::int64_t>(shown) * n / 100);
    if (incval == 0) incval = 1;
  } else if (f->unit) {
    std::int32_t v = 0;
    if (scan_length(&c, &v, f->unit, f->unit)) incval = v;
  } else {
    incval = 0;
    scan_int(&c, &incval);
  }
}

// The cast holds because the constructor makes the field with INTEDIT::create; the result can be
// null, so callers test it.
INTEDIT* INTSPIN::field() const { return static_cast<INTEDIT*>(inner); }
bool INTSPIN::get_number(std::int32_t* out) { return field() && field()->get_number(out); }
void INTSPIN::set_number(std::int32_t value)
{
  if (field()) field()->set_number(value);
}
bool INTSPIN::step(bool up) { return field() && field()->step(up ? incval : -incval, true); }

// ---- FPTSPIN

FPTSPIN::FPTSPIN(FORM* form, HWND item, const char* text, char kind_letter)
    : SPINEDIT(item, FPTEDIT::create(item, field_style, SPIN_FIELD_ID, kind_letter))
{
  FPTEDIT* f = field();
  std::string inc;
  if (!read_text(f, form, text, inc)) return;
  const char* c = inc.c_str();
  if (inc == "*") {
    double r = form->next_arg().real;
    // Kinds other than D round the step to float precision.
    incval = f->kind == 'D' ? r : static_cast<float>(r);
  } else if (inc[0] == '%') {
    std::int32_t n = 0;
    double shown = 0;
    ++c;
    scan_int(&c, &n);
    f->get_value(&shown);
    // "%10" with 2.5 shown gives 0.25; only a result of exactly 0 is replaced by 1.
    incval = n * shown / 100.0;
    if (incval == 0) incval = 1.0;
  } else {
    double r;
    // r has no value unless the scan succeeds, so a failed one leaves incval alone.
    if (scan_real(&c, &r)) incval = r;
  }
}

FPTEDIT* FPTSPIN::field() const { return static_cast<FPTEDIT*>(inner); }
bool FPTSPIN::step(bool up) { return field() && field()->step(up ? incval : -incval, true); }

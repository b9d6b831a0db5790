/*
 * Gives dialog controls their shared behaviour. A control text is split into a name, flag bits and
 * a system-command mask, and the remainder goes back to the derived class; the flags and mask
 * later decide how system commands are swallowed and reported. Several operations a form calls are
 * neutral defaults here, while the text, number and validation helpers work straight on the
 * window. The free functions at the end let one control serve further windows, each keeping its
 * own procedure in a per-window record.
 */
#include "winframe/basectrl.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/messages.h"
#include "winframe/winclass.h"

namespace {
char* copy_text(const char* text)
{
  // Null and empty both become null, so a test of the name pointer alone tells whether a control
  // has a name.
  if (!text || !*text) return nullptr;
  std::size_t n = std::strlen(text);
  auto* out = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(out, text, n + 1);
  return out;
}

DWORD flag_of(char c)
{
  switch (c) {
    case 'D':
      return CF_D;
    case 'U':
      return CF_U;
    case 'X':
      return CF_X;
    case 'L':
      return CF_L;
    case 'S':
      return CF_S;
    case 'R':
      return CF_R;
    case 'T':
      return CF_T;
    case 'E':
      return CF_E;
    // The mark and the digits are matched as characters: "D!2" sets CF_D, CF_DEFAULT and
    // CF_OPTION_2. A result of 0 means the letter is unknown, which the parser relies on.
    case '!':
      return CF_DEFAULT;
    case '1':
      return CF_OPTION_1;
    case '2':
      return CF_OPTION_2;
    case '3':
      return CF_OPTION_3;
    case '4':
      return CF_OPTION_4;
    default:
      return 0;
  }
}
}  // namespace

BASECTRL::BASECTRL(HWND window, const char* control_name) : BASEWIN(window), name(copy_text(control_name)) {}

BASECTRL::~BASECTRL()
{
  std::free(name);
  name = nullptr;
}

LRESULT BASECTRL::default_and_repaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL erase)
{
  // The default procedure runs first so that the repaint shows the state it has just set; its
  // result is kept because the caller must return it.
  LRESULT r = default_proc(window, message, wParam, lParam);
  InvalidateRect(window, nullptr, erase);
  UpdateWindow(window);
  return r;
}

LRESULT BASECTRL::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return default_proc(window, message, wParam, lParam);
}

void BASECTRL::set_text(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  SetWindowText(hwnd, text);
}

int BASECTRL::on_command(WPARAM, LPARAM) { return 0; }
int BASECTRL::on_scroll(WPARAM, LPARAM) { return 0; }
int BASECTRL::draw_item(DRAWITEMSTRUCT*, int) { return 0; }
bool BASECTRL::validate(bool) { return true; }
void BASECTRL::exchange(int) {}

// The window call counts the terminator, hence max + 1: the buffer must hold one byte more than
// max.
int BASECTRL::get_text(char* buffer, int max) { return GetWindowText(hwnd, buffer, max + 1); }

bool BASECTRL::get_number(std::int32_t* out)
{
  char text[32];
  GetWindowText(hwnd, text, sizeof text);
  const char* p = text;
  if (!*p) return false;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // Unsigned arithmetic lets a large value wrap instead of overflowing: "0xFFFFFFFF" gives -1, and
  // "-0x10" gathers 16 and then negates it to -16.
  std::uint32_t value = 0;
  int digits = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
      value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(*p))
                                                          ? *p - '0'
                                                          : std::toupper(static_cast<unsigned char>(*p)) - 'A' + 10);
  } else {
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
      value = value * 10 + static_cast<std::uint32_t>(*p - '0');
  }
  while (*p == ' ' || *p == '\t') ++p;
  // At least one digit is required and nothing but blanks may follow, so "12 " is 12 while "12a",
  // "+" and "0x" fail before the result is stored.
  if (!digits || *p) return false;
  *out = static_cast<std::int32_t>(negative ? 0u - value : value);
  return true;
}

void BASECTRL::set_number(std::int32_t value) { set_text("%ld", static_cast<long>(value)); }

const char* BASECTRL::parse_control_text(const char* text)
{
  // Plain text goes to the window when there is one, and null tells the derived class that no
  // fields follow.
  if (!text || *text != '=') {
    if (text && hwnd) SetWindowText(hwnd, text);
    return nullptr;
  }
  const char* p = text + 1;
  while (*p == ' ') ++p;
  char n[64];
  std::size_t len = 0;
  if (*p == '"') {
    for (++p; *p; ++p) {
      // A doubled quote stands for one quote and a single one ends the name. Inside quotes a comma
      // belongs to the name, so ="A, ""B""",D is named A, "B".
      if (*p == '"') {
        if (p[1] != '"') {
          ++p;
          break;
        }
        ++p;
      }
      if (len < 63) n[len++] = *p;
    }
  } else {
    for (; *p && *p != ','; ++p)
      if (len < 63) n[len++] = *p;
  }
  n[len] = 0;
  while (*p && *p != ',') ++p;  // what is past 63 characters
  set_name(n);
  // Assignment, not OR: flags set before the parse are lost, so a class has to add its own bits
  // afterwards.
  flags = CF_FROM_TEXT;
  if (*p != ',') return p;
  for (++p; *p && *p != ','; ++p) {
    char c = *p;
    // F is tested before the flag table because it sets bits 0, 1 and 6 of the system-command mask
    // and has no flag bit; in the table it would count as unknown and beep.
    if (c == 'F') {
      syscmd_mask |= 0x1 | 0x2 | 0x40;
    } else if (DWORD f = flag_of(c)) {
      flags |= f;
    } else {
      MessageBeep(0);
    }
  }
  // With "=TOTAL,DL,5" this points at "5". When nothing follows the flags it points at the
  // terminator, so the result is an empty string and not null.
  return *p == ',' ? p + 1 : p;
}

void BASECTRL::set_name(const char* text)
{
  std::free(name);
  name = copy_text(text);
}

void BASECTRL::make_name()
{
  char text[104] = {};
  CHILDNAMEREQ req{};
  req.asker = this;
  HWND parent = GetParent(hwnd);
  if (parent && SendMessage(parent, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&req))) {
    std::snprintf(text, 100, "%s", req.text);
  } else if (get_id() > 255 && name) {
    std::snprintf(text, 100, "%s", name);
  } else {
    char window_text[100];
    GetWindowText(hwnd, window_text, sizeof window_text);
    std::size_t n = 0;
    for (const char* c = window_text; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) text[n++] = *c;
    text[n] = 0;
  }
  // The qualified call is needed because set_name in this class replaces the control's name and
  // hides the one that builds the macro name. Null makes that one fall back to the control id.
  BASEWIN::set_name(text[0] ? text : nullptr);
}

void BASECTRL::inflate(int n, const IBOX* box)
{
  RECT r;
  GetWindowRect(hwnd, &r);
  if (box) {
    // The box is joined with a window rectangle in screen coordinates, so it must be in screen
    // coordinates too; the conversion to the parent's client area comes after the union.
    RECT b = ibox_to_rect(*box);
    UnionRect(&r, &r, &b);
  }
  POINT p{r.left, r.top};
  if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &p);
  SetWindowPos(hwnd, nullptr, p.x - n, p.y - n, r.right - r.left + 2 * n, r.bottom - r.top + 2 * n,
               SWP_NOACTIVATE | SWP_NOZORDER);
}

HFONT BASECTRL::font()
{
  auto f = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
  return f ? f : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void BASECTRL::enable_with_label(BOOL on)
{
  EnableWindow(hwnd, on);
  if (HWND label = GetWindow(hwnd, GW_HWNDPREV)) EnableWindow(label, on);
}

void BASECTRL::box_in_parent(IBOX& box)
{
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  if (HWND parent = GetParent(hwnd)) {
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
  }
  box = rect_to_ibox(RECT{a.x, a.y, b.x, b.y});
}

bool BASECTRL::validate_text(int minimum, int maximum, const char* classes, bool quiet)
{
  char message[100] = "";
  int n = GetWindowTextLength(hwnd);
  // Equal bounds switch the length test off, so 0 and 0 accept any length.
  if (minimum != maximum) {
    if (n < minimum)
      std::snprintf(message, sizeof message, "must have at least %d characters!", minimum);
    else if (n > maximum)
      std::snprintf(message, sizeof message, "cannot have more than %d characters!", maximum);
  }
  if (!message[0] && classes && *classes) {
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowText(hwnd, text.data(), n + 1);
    for (char c : text) {
      if (!c) break;
      unsigned char u = static_cast<unsigned char>(c);
      // Letters and digits are judged by class alone: "a0_" accepts "ab_1" but refuses "Ab" at the
      // A, and listing b by itself does not admit a b.
      bool ok = std::islower(u)   ? std::strchr(classes, 'a') != nullptr
                : std::isupper(u) ? std::strchr(classes, 'A') != nullptr
                : std::isdigit(u) ? std::strchr(classes, '0') != nullptr
                                  : std::strchr(classes, c) != nullptr;
      if (!ok) {
        std::snprintf(message, sizeof message, "contains invalid character(s): %c.", c);
        break;
      }
    }
  }
  if (!message[0]) return true;
  if (!quiet) {
    char label[32] = "";
    // The label is looked up under the id one below the control's. Dropping & and : turns "&Name:"
    // into "Name" for the alert.
    if (HWND parent = GetParent(hwnd)) GetDlgItemText(parent, get_id() - 1, label, sizeof label);
    char cleaned[32];
    std::size_t k = 0;
    for (const char* c = label; *c; ++c)
      if (*c != '&' && *c != ':') cleaned[k++] = *c;
    cleaned[k] = 0;
    if (cleaned[0])
      alert_error("Field '%s' %s", cleaned, message);
    else
      alert_error("Text field %s", message);
    SetFocus(hwnd);
  }
  return false;
}

bool BASECTRL::swallow_syscommand(WPARAM command, UINT notice)
{
  // The command's low four bits are ignored and the next five select the mask bit: 0xF060 gives
  // bit 6. Bits from 16 up do not fit the WORD mask and are never swallowed.
  unsigned bit = ((command & 0xFFFF) >> 4) & 31;
  if (bit >= 16 || !(syscmd_mask & (1u << bit))) return false;
  if (flags & CF_S) SendMessage(GetParent(hwnd), notice, static_cast<WPARAM>(get_id()), static_cast<LPARAM>(command));
  return true;
}

void name_by_id(BASECTRL* control)
{
  if (control->name) return;
  char id[8];
  // Four hex digits keep names equally long: id 18 becomes "0012". The mask keeps a negative id
  // within the small buffer.
  std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(control->get_id()) & 0xFFFF);
  control->set_name(id);
}

const char* list_item_text(HWND window, UINT get, WPARAM index, LRESULT length, char*& buffer, int& buffer_max)
{
  if (length < 0) {
    buffer[0] = 0;
    return buffer;
  }
  // Growing drops the old text, so a pointer returned earlier dies here. The buffer must come from
  // new[], and the caller must have allocated one before asking for a negative length.
  if (length > buffer_max) {
    delete[] buffer;
    buffer_max = static_cast<int>(length);
    buffer = new char[static_cast<std::size_t>(buffer_max) + 1 + sizeof(void*)]();
  }
  SendMessage(window, get, index, reinterpret_cast<LPARAM>(buffer));
  buffer[length] = 0;
  return buffer;
}

void share_window(BASEWIN* control, HWND window)
{
  SetProp(window, thisptr_name(), control);
  // The window's own procedure has to be recorded before the next line replaces it. The window
  // must not be running subclass_proc yet, or that would be recorded as its own.
  remember_subclassed_proc(window, reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC)));
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc));
}

void unshare_window(HWND window)
{
  if (!IsWindow(window)) return;
  // The procedure goes back before the property and the record are removed, so subclass_proc is
  // not left installed on a window without its object.
  if (WNDPROC own = subclassed_proc(window)) SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  RemoveProp(window, thisptr_name());
  forget_subclassed_proc(window);
}

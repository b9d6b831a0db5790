// The edit field classes of forms: texts, property texts, integers and lengths, reals.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/dynstr.h"
#include "foundation/numformat.h"
#include "foundation/scanner.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/editbox.h"
#include "winframe/form.h"

namespace {
// Text fields and property fields that tie an edit control to caller data. Each constructor parses
// the control text field by field, takes '*' values and bound variables from the form's arguments
// in that same order, then calls setup() and subclass() and loads the bound variable through
// exchange(1). Any other direction writes the window text back. Neither class owns the bound
// variable, so it has to outlive the field. TEXTEDIT also keeps a table of allowed characters and
// a length range, which validate() checks and set_limit() passes to the control.
constexpr int text_most = 32766;

std::string trimmed(std::string s)
{
  // A text of blanks alone gives npos, which substr() would reject by throwing, so it returns
  // empty. "  12 " has a = 2 and b = 3 and gives "12".
  std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// An empty string counts as blank too. The number readers call this where their scan stopped, so
// "12 " passes and "12x" is refused.
bool blanks_only(const char* c)
{
  while (*c == ' ' || *c == '\t') ++c;
  return *c == 0;
}

// ---- TEXTEDIT

TEXTEDIT::TEXTEDIT(FORM* form, HWND window, const char* text) : EDITBOX(window, 0)
{
  const char* p = parse_control_text(text);
  setup();
  if (p) {
    std::string set;
    // Only "*," asks for the set from an argument; a '*' followed by anything else is an ordinary
    // member of the set.
    if (p[0] == '*' && p[1] == ',') {
      const char* s = reinterpret_cast<const char*>(form->next_value());
      if (s) set = s;
      p += 2;
    } else {
      set = take_field(p);
    }
    // Allowed entries hold their own index and the others 0, which is what validate() compares.
    unsigned char table[256] = {};
    bool any = false;
    auto allow = [&](int from, int to) {
      for (int c = from; c <= to; ++c) table[c] = static_cast<unsigned char>(c);
      any = true;
    };
    // The set "0A-" allows digits, capitals and the hyphen. 'U' only changes the window style, so
    // a set of "U" alone leaves charset null and restricts nothing.
    for (char ch : set) {
      unsigned char c = static_cast<unsigned char>(ch);
      switch (ch) {
        case '0':
          allow('0', '9');
          break;
        case 'A':
          allow('A', 'Z');
          break;
        case 'a':
          allow('a', 'z');
          break;
        case '7':
          allow(32, 127);
          break;
        case 'X':
          allow(128, 255);
          break;
        case 'C':
          allow(',', ',');
          break;
        case 'U':
          SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | ES_UPPERCASE);
          break;
        default:
          allow(c, c);
      }
    }
    if (any) {
      charset = new unsigned char[256];
      std::memcpy(charset, table, 256);
    }
    // A length that does not read leaves the member's default, 0 or 9999.
    auto length = [&](int* out) {
      std::string f = trimmed(take_field(p));
      std::int32_t v;
      const char* c = f.c_str();
      if (f == "*")
        *out = static_cast<int>(form->next_value());
      else if (scan_int(&c, &v) && blanks_only(c))
        *out = v;
    };
    length(&min_length);
    length(&max_length);
    // One argument carries both the buffer and its capacity. Unbound fields take a start text
    // instead, where "-" leaves the window's text as it is.
    if (is_bound()) {
      FORMARG a = form->next_arg();
      text_var = reinterpret_cast<char*>(a.value);
      text_capacity = a.capacity;
    } else {
      std::string f = take_field(p);
      if (f == "*") {
        if (const char* s = reinterpret_cast<const char*>(form->next_value())) SetWindowText(hwnd, s);
      } else if (f != "-") {
        SetWindowText(hwnd, f.c_str());
      }
    }
  }
  set_limit();
  subclass();
  if (text_var) exchange(1);
}

TEXTEDIT::~TEXTEDIT() { delete[] charset; }

void TEXTEDIT::set_limit()
{
  // A capacity of 32 with max_length 9999 gives 31, leaving a byte for the terminating NUL. The
  // result is at least 1 because EM_LIMITTEXT takes 0 as the control's default maximum.
  int limit = max_length > 0 ? max_length : text_most;
  if (text_capacity > 0) limit = static_cast<int>(std::min<std::size_t>(limit, text_capacity - 1));
  SendMessage(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(std::max(limit, 1)), 0);
}

void TEXTEDIT::bind(char* buffer, std::size_t capacity, int maximum)
{
  // The flag and buffer must be in place before exchange(), which does nothing on an unbound
  // field.
  flags |= CF_D;
  text_var = buffer;
  text_capacity = capacity;
  if (maximum) max_length = maximum;
  set_limit();
  exchange(1);
}

int TEXTEDIT::on_command(WPARAM wParam, LPARAM) { return notify(wParam, MSG_TEXT_CHANGE); }

bool TEXTEDIT::validate(bool quiet)
{
  if (multiline()) return true;
  if (!validate_text(min_length, max_length, nullptr, quiet)) return false;
  if (!charset) return true;
  int n = GetWindowTextLength(hwnd);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  GetWindowText(hwnd, text.data(), n + 1);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (!c) break;
    if (charset[c] == c) continue;
    if (!quiet) {
      char label[32] = "";
      // The label is the control whose id is one below this field's.
      if (HWND parent = GetParent(hwnd)) GetDlgItemText(parent, get_id() - 1, label, sizeof label);
      std::string cleaned;
      for (const char* l = label; *l; ++l)
        if (*l != '&' && *l != ':') cleaned.push_back(*l);
      if (!cleaned.empty())
        alert_error("Field '%s' contains invalid character(s): %c.", cleaned.c_str(), ch);
      else
        alert_error("Text field contains invalid character(s): %c.", ch);
      SetFocus(hwnd);
    }
    return false;
  }
  return true;
}

void TEXTEDIT::exchange(int direction)
{
  if (!is_bound() || !text_var) return;
  if (direction == 1) {
    SetWindowText(hwnd, text_var);
    return;
  }
  // With equal length bounds max_length does not restrict the copy. With max_length 10 and
  // capacity 8, room is 8: seven characters and the NUL. Without a capacity the buffer must hold
  // room bytes.
  int most = min_length == max_length ? text_most : max_length;
  std::size_t room = static_cast<std::size_t>(std::max(most, 0)) + 1;
  if (text_capacity > 0) room = std::min(room, text_capacity);
  GetWindowText(hwnd, text_var, static_cast<int>(room));
}

// ---- PROPEDIT

PROPEDIT::PROPEDIT(FORM* form, HWND window, const char* text) : EDITBOX(window, 0)
{
  const char* p = parse_control_text(text);
  setup();
  if (p) {
    if (is_bound()) {
      string_var = form->next_pointer<DYNSTR>();
    } else {
      std::string f = take_field(p);
      if (f == "*") {
        DYNSTR* s = form->next_pointer<DYNSTR>();
        if (s && s->text()) SetWindowText(hwnd, s->text());
      } else if (f != "-") {
        SetWindowText(hwnd, f.c_str());
      }
    }
  }
  subclass();
  // Does nothing on an unbound field, so the start text set above stays.
  exchange(1);
}

int PROPEDIT::on_command(WPARAM wParam, LPARAM) { return notify(wParam, MSG_TEXT_CHANGE); }

void PROPEDIT::exchange(int direction)
{
  if (!is_bound() || !string_var) return;
  if (direction == 1) {
    SetWindowText(hwnd, string_var->text() ? string_var->text() : "");
    return;
  }
  int n = GetWindowTextLength(hwnd);
  // Multi-line texts read back with a line end added.
  std::string text(static_cast<std::size_t>(n) * 2 + 2, '\0');
  GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
  // c_str() ends at the first NUL, which drops the unused rest of the buffer.
  string_var->set(text.c_str());
}

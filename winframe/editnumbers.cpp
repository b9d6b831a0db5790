// Number fields of forms: integers and lengths (INTEDIT), reals and angles (FPTEDIT).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "foundation/numformat.h"
#include "foundation/scanner.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/editbox.h"
#include "winframe/form.h"

namespace {
// A signed decimal or 0x hex integer with blanks after, in 64 bits.
bool read_integer(const char* c, std::int64_t* out)
{
  while (*c == ' ' || *c == '\t') ++c;
  // The sign is taken off by hand so that strtoull sees digits only; "-0x10" gives -16, and "--5"
  // fails the digit test below.
  bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  int base = (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) ? 16 : 10;
  // With the prefix skipped, a bare "0x" has no digit left and is refused.
  if (base == 16) c += 2;
  if (!std::isxdigit(static_cast<unsigned char>(*c)) || (base == 10 && !std::isdigit(static_cast<unsigned char>(*c))))
    return false;
  char* end;
  // strtoull sets errno on overflow but does not clear it after success, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  unsigned long long v = std::strtoull(c, &end, base);
  // The limit of 2^32 keeps the signed cast and the negation exact. The field's own width is
  // checked later in INTEDIT::read().
  if (errno == ERANGE || v > 0x100000000ULL || !blanks_only(end)) return false;
  *out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

// A printf format of one real conversion ("%5.3f"); anything else could read
// arguments that are not there.
bool real_format(const char* f)
{
  if (*f++ != '%') return false;
  while (*f && std::strchr("-+ #0", *f)) ++f;
  while (std::isdigit(static_cast<unsigned char>(*f))) ++f;
  if (*f == '.')
    for (++f; std::isdigit(static_cast<unsigned char>(*f));) ++f;
  // strchr also finds the terminating NUL, so *f is tested first. The conversion letter must come
  // last: "%-8.2f" passes, while "%lf", "%*f" and "%f mm" fail.
  return *f && std::strchr("eEfFgG", *f) && f[1] == 0;
}

struct UNIT_NAME {
  const char* name;
  std::int32_t value;
};
// The values share one scale: CM is 1000000, so IN is 2.54 times that and FT is 12 IN. TH is a
// thousandth of IN, and PT is IN / 72 with the fraction cut. A value of 0 makes INTEDIT treat the
// field as a plain integer.
const UNIT_NAME unit_names[] = {{"NU", 0},        {"BA", 1},        {"NM", 0},     {"UM", 100},     {"TH", 2540},
                                {"MM", 100000},   {"CM", 1000000},  {"PT", 35277}, {"IN", 2540000}, {"FT", 30480000},
                                {"YD", 91440000}, {"M", 100000000}, {"AP", 1}};
std::string trimmed(std::string s)
{
  std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Skips leading blanks, stops at the next blank and then cuts to `most` characters: "  %5.3f x"
// with 5 gives "%5.3f".
std::string first_word(std::string s, std::size_t most)
{
  std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  s = s.substr(a);
  s = s.substr(0, s.find_first_of(" \t"));
  return s.substr(0, most);
}

// The 1 x 1 "edit" child of a number field that makes its own window.
HWND edit_child(HWND parent, DWORD style, int id)
{
  // For a child window the menu parameter carries the control id.
  return CreateWindowEx(0, "edit", "", style | WS_CHILD, 0, 0, 1, 1, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// The limits come back in 64 bits so that callers can compare values wider than the field without
// overflow.
std::int64_t size_min(char size) { return size == 'S' ? INT16_MIN : INT32_MIN; }
std::int64_t size_max(char size) { return size == 'S' ? INT16_MAX : INT32_MAX; }
}  // namespace

// Leaves *out alone when no name matches.
bool length_unit_by_name(const char* name, std::int32_t* out)
{
  for (const UNIT_NAME& u : unit_names)
    if (strcasecmp(u.name, name) == 0) {
      *out = u.value;
      return true;
    }
  return false;
}

// ---- INTEDIT

INTEDIT::INTEDIT(FORM* form, HWND window, const char* text, char size_letter)
    : EDITBOX(window, 0), size(size_letter == 'L' ? 'L' : 'S')
{
  // Set before parse_text(), which overwrites only the bounds it can read.
  minimum = static_cast<std::int32_t>(size_min(size));
  maximum = static_cast<std::int32_t>(size_max(size));
  // During construction this virtual call runs INTEDIT's own version even if a derived class
  // overrides it.
  parse_text(form, text);
  setup();
  subclass();
}

INTEDIT::INTEDIT(HWND window, char size_letter) : EDITBOX(window, 0), size(size_letter == 'L' ? 'L' : 'S')
{
  minimum = static_cast<std::int32_t>(size_min(size));
  maximum = static_cast<std::int32_t>(size_max(size));
  // There is no control text here, so unit stays 0 and the bounds stay those of the width.
  start_own_field(16);
  set_number(0);
}

INTEDIT* INTEDIT::create(HWND parent, DWORD style, int id, char size_letter)
{
  HWND w = edit_child(parent, style, id);
  return w ? new INTEDIT(w, size_letter) : nullptr;
}

const char* INTEDIT::parse_text(FORM* form, const char* text)
{
  // The fields come in the order unit, minimum, maximum, value, and '*' arguments are drawn from
  // the form in that order. The returned pointer lets a derived class read further fields.
  const char* p = parse_control_text(text);
  if (!p) return nullptr;
  std::string token = first_word(take_field(p), 15);
  if (token == "*") {
    // A unit is an argument, a number or a name. An empty field keeps the present unit; an unknown
    // name is reported and falls back to a plain integer.
    unit = static_cast<std::int32_t>(form->next_value());
  } else if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
    const char* c = token.c_str();
    scan_int(&c, &unit);
  } else if (!token.empty() && !length_unit_by_name(token.c_str(), &unit)) {
    alert_error("INTEDIT (ID=%04X): Invalid Unit Type [%s].", get_id(), token.c_str());
    unit = 0;
  }
  if (unit < 0) unit = 0;
  shown_unit = unit;
  // A bound of the text: '*' one argument, a length with a unit, else an integer.
  auto number = [&](std::int32_t* out) {
    // The field is consumed even when it does not read, so the following ones stay in step, and
    // *out keeps its old value.
    std::string f = trimmed(take_field(p));
    std::int32_t v;
    const char* c = f.c_str();
    if (f == "*")
      v = static_cast<std::int32_t>(form->next_value());
    else if (!(unit ? scan_length(&c, &v, unit, unit) : scan_int(&c, &v)))
      return false;
    *out = v;
    return true;
  };
  number(&minimum);
  number(&maximum);
  // 16-bit fields keep their bounds within 16 bits.
  minimum = static_cast<std::int32_t>(std::clamp<std::int64_t>(minimum, size_min(size), size_max(size)));
  // A maximum of 100000 in an 'S' field becomes 32767.
  maximum = static_cast<std::int32_t>(std::clamp<std::int64_t>(maximum, size_min(size), size_max(size)));
  SendMessage(hwnd, EM_LIMITTEXT, 16, 0);
  std::int32_t value = 0;
  if (is_bound()) {
    int_var = form->next_pointer<void>();
    // A bound field takes its value from the variable; the value field is still skipped so that p
    // ends up behind it.
    take_field(p);
    value = load();
  } else if (!number(&value)) {
    value = 0;
  }
  set_number(value);
  return p;
}

std::int32_t INTEDIT::load() const
{
  if (!int_var) return 0;
  // The size letter must match the variable's real width, since it alone decides how many bytes
  // are read.
  return size == 'L' ? *static_cast<std::int32_t*>(int_var) : *static_cast<std::int16_t*>(int_var);
}

void INTEDIT::store(std::int32_t v)
{
  if (!int_var) return;
  // Clamping before the narrowing makes 40000 in an 'S' field 32767 instead of wrapping to -25536.
  std::int64_t k = std::clamp<std::int64_t>(v, size_min(size), size_max(size));
  if (size == 'L')
    *static_cast<std::int32_t*>(int_var) = static_cast<std::int32_t>(k);
  else
    *static_cast<std::int16_t*>(int_var) = static_cast<std::int16_t>(k);
}

bool INTEDIT::read(std::int64_t* out)
{
  char text[32];
  number_text(text);
  std::int64_t v;
  if (unit) {
    std::int32_t n;
    const char* c = text;
    // The whole text must be used up; anything but blanks after the length is refused.
    if (!scan_length(&c, &n, shown_unit ? shown_unit : unit, unit) || !blanks_only(c)) return false;
    v = n;
  } else if (!read_integer(text, &v)) {
    return false;
  }
  // Beyond the variable's width is refused, never cut.
  if (v < size_min(size) || v > size_max(size)) return false;
  *out = v;
  return true;
}

bool INTEDIT::get_number(std::int32_t* out)
{
  std::int64_t v;
  if (!read(&v)) {
    // After a failure a field with a unit gives 0, while a plain one leaves *out untouched, so
    // callers must test the result.
    if (unit) *out = 0;
    return false;
  }
  *out = static_cast<std::int32_t>(v);
  return true;
}

void INTEDIT::set_number(std::int32_t value)
{
  DWORD start = 0, end = 0;
  // Replacing the text resets the selection, so it is saved here and put back afterwards; an
  // update while the user types keeps the caret's place.
  SendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  char text[NUMTEXT_SIZE];
  if (unit)
    format_length(value, &shown_unit, unit, text, sizeof text);
  else
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  SetWindowText(hwnd, text);
  SendMessage(hwnd, EM_SETSEL, start, static_cast<LPARAM>(end));
  // With flag D the variable follows the shown value at once, limited by the field's width but not
  // by minimum and maximum.
  if (flags & CF_D) store(value);
}

bool INTEDIT::validate(bool quiet)
{
  std::int64_t v = 0;
  bool reads = read(&v);
  // Equal bounds mean that no range was given. For an unreadable text v is still 0, but `reads`
  // decides that case first.
  bool in_range = minimum == maximum || (v >= minimum && v <= maximum);
  if (reads && in_range) return true;
  if (quiet) return false;
  char label[40];
  field_label(label, sizeof label);
  if (!reads) {
    alert_error(unit ? "Value%s is not valid\nor has bad units!" : "Value%s is not valid!", label);
  } else if (unit) {
    char lo[NUMTEXT_SIZE], hi[NUMTEXT_SIZE];
    // format_length() takes the unit by address, so it gets a copy that is reset before the second
    // call; shown_unit is not involved.
    std::int32_t u = unit;
    format_length(minimum, &u, unit, lo, sizeof lo);
    u = unit;
    format_length(maximum, &u, unit, hi, sizeof hi);
    alert_error("Value%s not in range (%s to %s).", label, lo, hi);
  } else {
    alert_error("Value%s not in range (%ld to %ld).", label, static_cast<long>(minimum), static_cast<long>(maximum));
  }
  SetFocus(hwnd);
  // Selecting everything lets the next keystroke replace the rejected text.
  SendMessage(hwnd, EM_SETSEL, 0, -1);
  return false;
}

void INTEDIT::exchange(int direction)
{
  if (!is_bound() || !int_var) return;
  if (direction == 1) {
    set_number(load());
    return;
  }
  std::int64_t v = 0;
  // With a range of 1 to 100, a typed 250 stores 100 while the window keeps showing 250. A text
  // that does not read stores 0.
  if (read(&v) && minimum != maximum) v = std::clamp<std::int64_t>(v, minimum, maximum);
  store(static_cast<std::int32_t>(v));
}

bool INTEDIT::step(std::int32_t delta, bool clamp)
{
  std::int64_t v = 0;
  if (!read(&v)) return false;
  // The sum is made in 64 bits, so stepping up from 2147483647 is seen as out of range instead of
  // overflowing.
  v += delta;
  std::int64_t lo = size_min(size), hi = size_max(size);
  if (minimum != maximum) {
    lo = minimum;
    hi = maximum;
  }
  // With 0 to 10, a value of 8 and a delta of 5, the step is refused and the text kept, or with
  // clamp the field shows 10.
  if (v < lo || v > hi) {
    if (!clamp) return false;
    v = std::clamp(v, lo, hi);
  }
  set_number(static_cast<std::int32_t>(v));
  return true;
}

int INTEDIT::on_command(WPARAM wParam, LPARAM) { return notify(wParam, MSG_INT_CHANGE); }

// ---- FPTEDIT

FPTEDIT::FPTEDIT(FORM* form, HWND window, const char* text, char kind_letter) : EDITBOX(window, 0), kind(kind_letter)
{
  // Must run first: it settles `kind`, which parse_text() and load() rely on, as well as the
  // bounds that unreadable fields keep.
  set_defaults();
  parse_text(form, text);
  setup();
  subclass();
}

FPTEDIT::FPTEDIT(HWND window, char kind_letter) : EDITBOX(window, 0), kind(kind_letter)
{
  set_defaults();
  start_own_field(20);
  // With no format read, this shows 0 through format_eng() with the default digits.
  set_value(0);
}

FPTEDIT* FPTEDIT::create(HWND parent, DWORD style, int id, char kind_letter)
{
  HWND w = edit_child(parent, style, id);
  return w ? new FPTEDIT(w, kind_letter) : nullptr;
}

void FPTEDIT::set_defaults()
{
  // Every letter other than 'D' and 'A' becomes 'F', so the variable is then read and written as a
  // float.
  if (kind != 'D' && kind != 'A') kind = 'F';
  if (kind == 'A') {
    minimum = -360;
    maximum = 360;
  } else if (kind == 'F') {
    minimum = FLT_MIN;
    maximum = FLT_MAX;
  } else {
    minimum = DBL_MIN;
    maximum = DBL_MAX;
  }
}

const char* FPTEDIT::parse_text(FORM* form, const char* text)
{
  // The order here is value, format, digits, minimum, maximum; unlike in INTEDIT the value comes
  // first.
  const char* p = parse_control_text(text);
  if (!p) return nullptr;
  // A real of the text: '*' one argument, '-' or nothing keeps `out`.
  auto real = [&](double* out) {
    std::string f = trimmed(take_field(p));
    if (f == "*") {
      // The argument arrives as a double. Except for kind 'D' it is clamped to the float range, as
      // 1e300 would not fit, and rounded to float precision.
      double r = form->next_arg().real;
      *out = kind == 'D' ? r : static_cast<double>(static_cast<float>(std::clamp(r, -1.0 * FLT_MAX, 1.0 * FLT_MAX)));
      return;
    }
    const char* c = f.c_str();
    double r;
    if (f != "-" && scan_real(&c, &r)) *out = r;
  };
  double value = 0;
  if (is_bound()) {
    real_var = form->next_pointer<void>();
    // The field is skipped although the variable supplies the value, so that the format is read
    // next.
    take_field(p);
    value = load();
  } else {
    real(&value);
  }
  std::string f = take_field(p);
  if (trimmed(f) == "*") {
    const char* s = reinterpret_cast<const char*>(form->next_value());
    if (s) std::snprintf(format, sizeof format, "%s", s);
  } else {
    std::snprintf(format, sizeof format, "%s", first_word(f, 5).c_str());
  }
  // An emptied format is the sign for set_value() to use `digits`, and it keeps unchecked text
  // away from snprintf.
  if (!real_format(format)) format[0] = 0;
  // The digits field is always consumed, but its '*' argument is fetched only when there is no
  // usable format.
  f = trimmed(take_field(p));
  if (format[0] != '%') {
    std::int32_t d;
    const char* c = f.c_str();
    if (f == "*") {
      // The argument is a pointer to the count, read once here; null keeps the default of 3.
      if (const int* at = form->next_pointer<int>()) digits = *at;
    } else if (scan_int(&c, &d)) {
      digits = d;
    }
    digits = std::clamp(digits, 1, 17);
  }
  real(&minimum);
  real(&maximum);
  SendMessage(hwnd, EM_LIMITTEXT, 20, 0);
  set_value(value);
  return p;
}

double FPTEDIT::load() const
{
  if (!real_var) return 0;
  if (kind == 'F') return *static_cast<float*>(real_var);
  if (kind == 'D') return *static_cast<double*>(real_var);
  // Angles are stored in tenths: 455 loads as 45.5.
  return *static_cast<std::int16_t*>(real_var) / 10.0;
}

void FPTEDIT::store(double v)
{
  if (!real_var) return;
  if (kind == 'D')
    *static_cast<double*>(real_var) = v;
  else if (kind == 'F')
    *static_cast<float*>(real_var) = static_cast<float>(std::clamp(v, -1.0 * FLT_MAX, 1.0 * FLT_MAX));
  else
    *static_cast<std::int16_t*>(real_var) = static_cast<std::int16_t>(std::clamp(std::lround(v * 10), -32768L, 32767L));
}

bool FPTEDIT::get_value(double* out)
{
  char text[32];
  number_text(text);
  const char* c = text;
  double v;
  // Only tests that the text is one complete number; the range is left to validate(), exchange()
  // and step(). *out is unchanged on failure.
  if (!scan_real(&c, &v) || !blanks_only(c)) return false;
  *out = v;
  return true;
}

void FPTEDIT::set_value(double value)
{
  char text[64];
  if (format[0]) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Long results, such as a huge value with "%f", are cut to the buffer.
    std::snprintf(text, sizeof text, format, value);  // one real conversion, checked when read
#pragma GCC diagnostic pop
  } else {
    format_eng(value, digits, 0, text, sizeof text);
  }
  // Changes the window only; unlike INTEDIT::set_number() it never writes the bound variable,
  // which is left to exchange().
  SetWindowText(hwnd, text);
}

bool FPTEDIT::validate(bool quiet)
{
  double v = 0;
  bool reads = get_value(&v);
  // Two zero bounds mean no range.
  bool in_range = (minimum == 0 && maximum == 0) || (v >= minimum && v <= maximum);
  if (reads && in_range) return true;
  if (quiet) return false;
  char label[40];
  field_label(label, sizeof label);
  if (!reads)
    alert_error("Value%s is not valid!", label);
  else
    alert_error("Value%s not in range (%g to %g).", label, minimum, maximum);
  SetFocus(hwnd);
  SendMessage(hwnd, EM_SETSEL, 0, -1);
  return false;
}

void FPTEDIT::exchange(int direction)
{
  if (!is_bound() || !real_var) return;
  if (direction == 1) {
    set_value(load());
    return;
  }
  double v = 0;
  // std::clamp requires a lower bound no greater than the upper, which the std::max guarantees. An
  // unreadable text stores 0.
  if (get_value(&v) && !(minimum == 0 && maximum == 0)) v = std::clamp(v, minimum, std::max(minimum, maximum));
  store(v);
}

bool FPTEDIT::step(double delta, bool clamp)
{
  double v = 0;
  if (!get_value(&v)) return false;
  v += delta;
  if (minimum != maximum && (v < minimum || v > maximum)) {
    if (!clamp) return false;
    // With 0 to 10, a step of 0.5 from 9.8 ends at 10.
    v = std::clamp(v, minimum, std::max(minimum, maximum));
  }
  set_value(v);
  return true;
}

int FPTEDIT::on_command(WPARAM wParam, LPARAM) { return notify(wParam, MSG_REAL_CHANGE); }

/*
 * Reads words, quoted strings, numbers and lengths from NUL-terminated text through a cursor the
 * caller owns. The scanners read ahead on a local copy and store it when they commit, so a failed
 * number or keyword leaves the cursor in place or after the blanks; scan_to, scan_past and
 * scan_field may move it further even when they fail. scan_real and scan_length both loop over
 * number_step, which gathers the common parts into a NUMBER, and decide for themselves on the
 * characters it hands back.
 */
#include "foundation/scanner.h"

#include <cmath>
#include <cstring>

#include "foundation/charclass.h"
#include "foundation/numeric.h"

// unit_name compares whole identifiers and ignores case, so the order of entries does not matter
// and M means metres here, not the mega of scan_real.
const LENGTHUNIT length_units[] = {
    {"m", UNIT_M},   {"cm", UNIT_CM}, {"mm", UNIT_MM}, {"um", UNIT_UM},  {"nm", UNIT_NM}, {"yd", UNIT_YD},
    {"ft", UNIT_FT}, {"in", UNIT_IN}, {"th", UNIT_TH}, {"mil", UNIT_TH}, {nullptr, 0},
};

namespace {

int ident_length(const char* p)
{
  if (!is_ident_start(*p)) return 0;
  int n = 1;
  while (is_ident_char(p[n])) n++;
  return n;
}

bool ident_equals(const char* p, int len, const char* word)
{
  // The length test comes first because the comparison covers only len characters: TR would
  // otherwise match TRUE.
  return static_cast<int>(strlen(word)) == len && text_compare_nocase_n(p, word, len) == 0;
}

}  // namespace

bool skip_blanks(const char** cursor)
{
  const char* p = *cursor;
  while (is_blank(*p)) p++;
  *cursor = p;
  return *p != 0;
}

bool scan_to(const char** cursor, char c)
{
  const char* p = *cursor;
  // Testing for c before the quote lets a caller search for a quote character itself.
  while (*p && *p != c) {
    if (*p == '"') {
      p++;
      while (*p && *p != '"') p++;
      if (!*p) break;
    }
    p++;
  }
  *cursor = p;
  return *p == c;
}

bool scan_past(const char** cursor, char c)
{
  if (!scan_to(cursor, c)) return false;
  // When c is 0 the match is the terminating NUL, which must not be stepped over.
  if (**cursor) (*cursor)++;
  return true;
}

bool scan_char(const char** cursor, char c)
{
  const char* p = *cursor;
  skip_blanks(&p);
  if (*p != c) return false;
  // The end of the text matches 0 but is never stepped over.
  *cursor = c ? p + 1 : p;
  return true;
}

bool scan_keyword(const char** cursor, const char* keyword)
{
  const char* p = *cursor;
  skip_blanks(&p);
  int len = ident_length(p);
  if (len == 0 || !ident_equals(p, len, keyword)) return false;
  *cursor = p + len;
  return true;
}

bool scan_ident_n(const char** cursor, char* buffer, int n)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  if (!is_ident_start(*p) || n < 1) return false;
  int i = 0;
  while (i < n && is_ident_char(*p)) buffer[i++] = *p++;
  buffer[i] = 0;
  *cursor = p;
  return true;
}

bool scan_ident(const char** cursor, char* buffer, size_t size)
{
  // Such a buffer has no room for a character and its NUL, and size - 1 would wrap for size 0.
  if (size < 2) {
    skip_blanks(cursor);
    return false;
  }
  return scan_ident_n(cursor, buffer, static_cast<int>(size - 1));
}

bool scan_token_n(const char** cursor, char* buffer, const char* stops, int n)
{
  // Taken before the blanks are skipped: a text of blanks alone succeeds with an empty token,
  // while the very end fails, which lets a caller's loop stop.
  bool had_text = **cursor != 0;
  skip_blanks(cursor);
  const char* p = *cursor;
  if (!stops) stops = "";
  int i = 0;
  if (*p == '"') {
    p++;
    while (*p && i < n) {
      // For a quote followed by another, the first is skipped and the second copied, so "a""b"
      // gives a"b; a single one closes the string.
      if (*p == '"') {
        if (p[1] != '"') {
          p++;
          break;
        }
        p++;
      }
      buffer[i++] = *p++;
    }
    // A closing quote right at the limit still belongs to this string.
    if (i == n && *p == '"' && p[1] != '"') p++;
  } else {
    while (*p && !strchr(stops, *p) && i < n) buffer[i++] = *p++;
  }
  // A negative n leaves no room even for the NUL, so the buffer stays untouched.
  if (n >= 0) buffer[i] = 0;
  *cursor = p;
  return had_text;
}

bool scan_token(const char** cursor, char* buffer, size_t size, const char* stops)
{
  if (size == 0) return false;
  return scan_token_n(cursor, buffer, stops, static_cast<int>(size - 1));
}

bool scan_field(const char** cursor, char* buffer, size_t size, char delimiter)
{
  if (size == 0) return false;
  int limit = static_cast<int>(size - 1 < FIELD_SIZE - 1 ? size - 1 : FIELD_SIZE - 1);
  const char* p = *cursor;
  skip_blanks(&p);
  bool copied;
  if (*p == '"') {
    scan_token_n(&p, buffer, "", limit);
    skip_blanks(&p);
    // A quoted field may be empty, whereas an unquoted one needs at least one character.
    copied = true;
  } else {
    int i = 0;
    while (*p && *p != delimiter && i < limit) buffer[i++] = *p++;
    copied = i > 0;
    while (i > 0 && is_blank(buffer[i - 1])) i--;
    buffer[i] = 0;
  }
  // A field longer than the limit also fails here, because reading stopped before its delimiter;
  // the cursor stays at that point and the buffer holds the cut text.
  if (!copied || *p != delimiter) {
    *cursor = p;
    return false;
  }
  *cursor = delimiter ? p + 1 : p;
  return true;
}

bool scan_bool(const char** cursor, std::int16_t* out)
{
  const char* p = *cursor;
  skip_blanks(&p);
  if (*p == '1' || *p == '0') {
    *out = *p == '1';
    *cursor = p + 1;
    return true;
  }
  // Without an identifier len is 0, which equals the length of no word below, so the scan fails
  // with the cursor unmoved.
  int len = ident_length(p);
  static const char* const yes[] = {"TRUE", "T", "ON"};
  static const char* const no[] = {"FALSE", "F", "OFF"};
  for (int i = 0; i < 3; i++) {
    if (ident_equals(p, len, yes[i]) || ident_equals(p, len, no[i])) {
      *out = ident_equals(p, len, yes[i]);
      *cursor = p + len;
      return true;
    }
  }
  return false;
}

namespace {

// The run of decimal digits at the cursor, wrapping in 32 bits.
std::uint32_t decimal_run(const char** cursor)
{
  std::uint32_t value = 0;
  // p is a reference to the caller's pointer, so the loop advances it directly. 4294967297 comes
  // out as 1.
  for (const char*& p = *cursor; is_digit(*p); p++) value = value * 10 + static_cast<std::uint32_t>(*p - '0');
  return value;
}

}  // namespace

bool scan_uint(const char** cursor, std::uint32_t* out)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  *out = 0;
  if (!is_digit(*p)) return false;
  *out = decimal_run(&p);
  *cursor = p;
  return true;
}

bool scan_int(const char** cursor, std::int32_t* out)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  bool negative = false;
  // A sign without a digit after it is not consumed, and the digit test below then fails on it.
  if ((*p == '-' || *p == '+') && is_digit(p[1])) negative = *p++ == '-';
  if (!is_digit(*p)) return false;
  // The negation is done unsigned, where wrapping is defined: -2147483648 reaches the lowest
  // 32-bit value without a signed overflow.
  const std::uint32_t value = decimal_run(&p);
  *out = static_cast<std::int32_t>(negative ? 0u - value : value);
  *cursor = p;
  return true;
}

bool scan_binary(const char** cursor, std::uint32_t* out)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  if (*p != '0' && *p != '1') return false;
  std::uint32_t value = 0;
  while (*p == '0' || *p == '1') value = (value << 1) | static_cast<std::uint32_t>(*p++ - '0');
  *out = value;
  *cursor = p;
  return true;
}

bool scan_hex(const char** cursor, std::uint32_t* out)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  if (!is_hex_digit(*p)) return false;
  std::uint32_t value = 0;
  for (; is_hex_digit(*p); p++) {
    char c = to_lower_ascii(*p);
    // Each digit shifts the earlier ones up four bits, so only the last eight survive: 1ABCDEF01
    // gives 0xABCDEF01.
    value = (value << 4) | static_cast<std::uint32_t>(is_digit(c) ? c - '0' : c - 'a' + 10);
  }
  *out = value;
  *cursor = p;
  return true;
}

namespace {

// NUMBER starts after the integer digits or the point, so a digit met in it belongs to the
// fraction. FEET is entered only by scan_length.
enum class STATE { START, NUMBER, FEET, EXPONENT, AFTER_EXPONENT };

// The parts of a number as the scanners assemble them: one power of ten is
// applied at the end.
struct NUMBER {
  double sign = 1;
  std::uint32_t integer = 0;
  int dropped = 0;  // integer digits beyond the ninth, counted only
  double fraction = 0;
  double divisor = 1;
  int exponent_sign = 1;
  int exponent = 0;

  // Takes the run of integer digits at p.
  const char* integer_digits(const char* p)
  {
    for (; is_digit(*p); p++) {
      // The limit keeps integer at or below 999999999, within 32 bits. 12345678912 is held as
      // 123456789 with dropped 2, and value() scales it back to 12345678900.
      if (integer < 100000000)
        integer = integer * 10 + static_cast<std::uint32_t>(*p - '0');
      else
        dropped++;
    }
    return p;
  }
  void fraction_digit(char c)
  {
    // The digits 25 add 2/10 and then 5/100.
    divisor *= 10;
    fraction += (c - '0') / divisor;
  }
  const char* exponent_digits(const char* p)
  {
    // The exponent stops growing once it reaches 1000, so it peaks at 9999 and cannot overflow:
    // 1e99999 becomes infinity, which scan_real rejects.
    for (; is_digit(*p); p++)
      if (exponent < 1000) exponent = exponent * 10 + (*p - '0');
    return p;
  }
  double value() const { return (integer + fraction) * sign * std::pow(10.0, exponent_sign * exponent + dropped); }
};

enum class STEP { TAKEN, END, OTHER };

// The part of the number grammar both scanners share: the signs, the point
// and the digits of the mantissa and the exponent. END: a sign that ends the
// number; OTHER: a character the caller decides on.
STEP number_step(const char** cursor, NUMBER& n, STATE& state)
{
  const char*& p = *cursor;
  const char c = *p;
  // A sign is taken only before the mantissa or the exponent digits; in 3-2 the minus ends the
  // number and stays in the text.
  if (c == '-' || c == '+') {
    if (state == STATE::START)
      n.sign = c == '-' ? -1 : 1;
    else if (state == STATE::EXPONENT)
      n.exponent_sign = c == '-' ? -1 : 1;
    else
      return STEP::END;
    p++;
  } else if (c == '.' && state != STATE::EXPONENT) {
    state = STATE::NUMBER;
    p++;
  } else if (is_digit(c) && state == STATE::START) {
    p = n.integer_digits(p);
    state = STATE::NUMBER;
  } else if (is_digit(c) && state == STATE::NUMBER) {
    n.fraction_digit(c);
    p++;
  } else if (is_digit(c) && state == STATE::EXPONENT) {
    p = n.exponent_digits(p);
    state = STATE::AFTER_EXPONENT;
  } else {
    return STEP::OTHER;
  }
  return STEP::TAKEN;
}

// Case matters: m is 1e-3 and M is 1e6. R scales by 1 and serves as a decimal point, so 4R7 is
// 4.7.
bool multiplier(char c, double* m)
{
  switch (c) {
    case 'f':
      *m = 1e-15;
      return true;
    case 'p':
      *m = 1e-12;
      return true;
    case 'n':
      *m = 1e-9;
      return true;
    case 'u':
      *m = 1e-6;
      return true;
    case 'm':
      *m = 1e-3;
      return true;
    case 'R':
      *m = 1;
      return true;
    case 'k':
    case 'K':
      *m = 1e3;
      return true;
    case 'M':
      *m = 1e6;
      return true;
    case 'G':
      *m = 1e9;
      return true;
    case 'T':
      *m = 1e12;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool scan_real(const char** cursor, double* out)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  NUMBER n;
  double m = 1;
  STATE state = STATE::START;
  for (;;) {
    const STEP step = number_step(&p, n, state);
    if (step == STEP::END) break;
    if (step == STEP::TAKEN) continue;
    char c = *p;
    if (state == STATE::START || state == STATE::EXPONENT) {
      return false;  // no digits yet, or 'e' without exponent digits
    } else if (is_digit(c)) {
      // Exponent digits are taken as one run, so this digit follows a multiplier, like the 5 of
      // 1e3k5, and stays in the text.
      break;  // after the exponent
    } else if (c == 'e' || c == 'E') {
      // From here exponent digits are required: 5em fails as a whole instead of giving 5.
      state = STATE::EXPONENT;
      p++;
    } else if (multiplier(c, &m)) {
      // The state stays NUMBER, so in 4k7 the 7 becomes a fraction digit: 4.7 * 1e3 = 4700.
      p++;
    } else {
      break;
    }
  }
  double value = n.value() * m;
  if (!std::isfinite(value)) return false;
  *out = value;
  *cursor = p;
  return true;
}

namespace {

// A unit name after a number; false for an identifier that names no unit.
bool unit_name(const char** cursor, double* unit)
{
  const char* p = *cursor;
  // Blanks are skipped on a copy, so a number without a unit leaves them in the text.
  skip_blanks(&p);
  int len = ident_length(p);
  if (len == 0) return true;  // no unit: the current one stays
  for (const LENGTHUNIT* u = length_units; u->name; u++) {
    if (ident_equals(p, len, u->name)) {
      *unit = u->units;
      *cursor = p + len;
      return true;
    }
  }
  // An unknown word fails the whole length rather than being ignored, so a mistyped unit is not
  // read in the current one.
  return false;
}

}  // namespace

// With a divisor of UNIT_TH, 5'6 becomes 5 + 6/12 = 5.5 feet, or 167640000 internal units, and the
// result is 66000.
bool scan_length(const char** cursor, std::int32_t* out, double unit, double divisor)
{
  skip_blanks(cursor);
  const char* p = *cursor;
  NUMBER n;
  STATE state = STATE::START;
  for (bool more = true; more;) {
    const STEP step = number_step(&p, n, state);
    if (step == STEP::END) break;
    if (step == STEP::TAKEN) continue;
    char c = *p;
    if (is_digit(c) && state == STATE::FEET) {
      // Digits after a feet mark are inches.
      for (; is_digit(*p); p++) n.fraction = n.fraction * 10 + (*p - '0');
      // The loop gathered whole inches; dividing by 12 makes them the fraction of a foot that
      // value() adds to the feet.
      n.fraction /= 12;
    } else if (state == STATE::START || state == STATE::EXPONENT) {
      return false;
    } else if (is_digit(c)) {
      break;
    } else if ((c == 'e' || c == 'E') && state == STATE::NUMBER) {
      state = STATE::EXPONENT;
      p++;
    } else if (c == '\'') {
      if (state == STATE::AFTER_EXPONENT) break;
      unit = UNIT_FT;
      state = STATE::FEET;
      p++;
    } else if (c == '"') {
      // In 5'6" the inches are already part of the feet, so the unit must remain UNIT_FT; in 6"
      // the mark itself selects inches.
      if (state != STATE::FEET) unit = UNIT_IN;
      p++;
      more = false;
    } else {
      // The end of the text comes here too: unit_name accepts a missing identifier without moving,
      // and the loop ends.
      if (!unit_name(&p, &unit)) return false;
      more = false;
    }
  }
  double value = round_real(n.value() * unit / divisor);
  // The test precedes the cast because converting an out-of-range double is undefined, and its
  // negated form also rejects NaN.
  if (!(std::fabs(value) < 2147483647.0)) return false;
  *out = static_cast<std::int32_t>(value);
  *cursor = p;
  return true;
}

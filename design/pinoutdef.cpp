/*
 * Compiles a line-based script that maps a device's logical pins to physical pin numbers, then
 * answers lookups on the result. compile() cuts the text into lines for compile_line(), which
 * stores keyword settings, passes pin definitions to compile_pin() and keeps other assignments as
 * properties. A faulty line throws through line_error() back to the loop, so the lines after it
 * are still compiled. COMMON and PINSWAP search the entries made so far, and ELEMENTS sizes the
 * pins that follow it, so line order matters.
 */
#include "design/pinoutdef.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "foundation/bytebuf.h"
#include "foundation/charclass.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/scanner.h"
#include "foundation/stream.h"
#include "foundation/strutil.h"
#include "platform/base/lebytes.h"

namespace {

// text_index() returns a position in these lists, which is used directly as a KW_ value or, for
// KINDS, as a PINKIND. Each list must keep the order of its enum.
const char* const KEYWORDS[] = {"PINS", "ELEMENTS", "GATESWAP", "COMMON", "PINSWAP", "DEFNET", nullptr};
enum { KW_PINS, KW_ELEMENTS, KW_GATESWAP, KW_COMMON, KW_PINSWAP, KW_DEFNET };
const char* const KINDS[] = {"PS", "IP", "OP", "IO", "TS", "PU", "PD", "PP", nullptr};

// The largest number table an entry may have (a bus of 2,048 members, the
// most a line can number, in 32 elements). Only a shared pin copied across
// many elements comes near it.
constexpr std::int64_t SLOTS_MAX = 1 << 16;
// Bus bounds beyond this are no range: no package has that many members.
constexpr std::uint32_t BUS_BOUND_MAX = 1 << 16;

// What a line error unwinds with, to the line's recovery point.
struct LINEERROR {};

void upper_copy(char* out, const char* text, size_t n)
{
  size_t i = 0;
  for (; i < n && text[i]; ++i) out[i] = to_upper_ascii(text[i]);
  out[i] = 0;
}

}  // namespace

// The working state of one compile() run. cursor points into line's own buffer, so it must be set
// again whenever line is reassigned.
struct PINOUTDEF::LINESTATE {
  std::ostream* sink;
  std::string line;
  const char* cursor;
  std::int32_t number;
  std::int32_t errors = 0;
  std::int32_t counted = 0;
  bool header = false;
  char token[LINE_LENGTH + 1];

  // Reads a token ending at a stop character; longer than TOKEN_MAX is an error.
  bool token_of(PINOUTDEF& owner, const char* stops)
  {
    if (!scan_token(&cursor, token, stops)) return false;
    if (std::strlen(token) > static_cast<size_t>(TOKEN_MAX)) owner.line_error(*this, "'%s' is too long", token);
    return true;
  }
};

PINOUTDEF::PINOUTDEF(const char* name) : LIBOBJ(name) {}

PINOUTDEF::~PINOUTDEF() = default;

// Counts the error, reports it if there is a sink, and leaves by throwing, so callers need no
// return after it. The caret marks where scanning stopped, which may be past the word complained
// of.
void PINOUTDEF::line_error(LINESTATE& state, const char* format, ...)
{
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ++state.errors;
  if (state.sink) {
    char head[32];
    std::snprintf(head, sizeof head, "*** line %3d : ", state.number);
    std::ptrdiff_t column = state.cursor - state.line.c_str();
    *state.sink << head << message << '\n' << state.line << '\n' << std::string(column, ' ') << "^\n";
  }
  throw LINEERROR{};
}

int PINOUTDEF::compile(const char* text, std::ostream* sink)
{
  LINESTATE state;
  state.sink = sink;
  pins_ = 0;
  elements_ = 1;
  script_.set(text ? text : "");
  const char* p = script_.text();
  state.number = 1;
  while (*p) {
    const char* end = std::strchr(p, '\n');
    size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    state.line.assign(p, length);
    // Accepts CRLF text; the '\r' would otherwise end up in a property value.
    if (!state.line.empty() && state.line.back() == '\r') state.line.pop_back();
    state.cursor = state.line.c_str();
    try {
      // Checked before any scanning, because the ident and token buffers hold LINE_LENGTH
      // characters and no more.
      if (state.line.size() > static_cast<size_t>(LINE_LENGTH)) line_error(state, "line too long");
      compile_line(state);
    } catch (const LINEERROR&) {
    }
    if (!end) break;
    p = end + 1;
    ++state.number;
  }
  // The closing checks run only when there is a sink; without one the result reflects line errors
  // alone. A script with no PINS line, or with PINS = 0, skips the pin count.
  if (sink) {
    if (!state.header) {
      *sink << "Script must begin with *PINOUT <name>\n";
      ++state.errors;
    }
    if (pins_ != 0 && pins_ != state.counted) {
      if (pins_ > state.counted)
        *sink << pins_ - state.counted << " pins not accounted for.\n";
      else
        *sink << state.counted - pins_ << " extra pins specified.\n";
      ++state.errors;
    }
    sink->flush();
  }
  return state.errors == 0;
}

void PINOUTDEF::compile_line(LINESTATE& state)
{
  const char*& c = state.cursor;
  if (*c == '*') ++c;
  if (scan_keyword(&c, "PINOUT")) {
    state.header = true;
    return;
  }
  char ident[LINE_LENGTH + 1];
  if (!scan_ident(&c, ident)) return;
  if (std::strlen(ident) > static_cast<size_t>(TOKEN_MAX)) line_error(state, "'%s' is too long", ident);

  int keyword = text_index(ident, KEYWORDS);
  if (keyword >= 0) {
    if (!scan_past(&c, '=')) line_error(state, "'=' expected");
    switch (keyword) {
      case KW_PINS:
      case KW_ELEMENTS: {
        std::uint32_t value = 0;
        if (!scan_uint(&c, &value) || value > 0x7FFFFFFFu) line_error(state, "bad integer value");
        (keyword == KW_PINS ? pins_ : elements_) = static_cast<std::int32_t>(value);
        break;
      }
      case KW_GATESWAP: {
        std::int16_t flag = 0;
        if (!scan_bool(&c, &flag)) line_error(state, "TRUE or FALSE expected");
        gate_swap_ = flag;
        break;
      }
      case KW_COMMON:
        do {
          if (!state.token_of(*this, ", ")) break;
          auto* pin = const_cast<PINENTRY*>(find_pin(state.token));
          if (!pin) line_error(state, "pin '%s' not found", state.token);
          pin->common = 1;
        } while (scan_past(&c, ','));
        break;
      case KW_PINSWAP: {
        bool first = true;
        // A comma stays in the group, a semicolon opens the next. With no groups yet, "A,B;C,D"
        // puts A and B in group 1, C and D in group 2. Group 0 means none.
        while (state.token_of(*this, ",; ")) {
          auto* pin = const_cast<PINENTRY*>(find_pin(state.token));
          if (!pin) line_error(state, "pin '%s' not found", state.token);
          if (pin->swap_group) line_error(state, "pin '%s' occurs in multiple PINSWAP groups", state.token);
          if (first) {
            ++swap_groups_;
            first = false;
          }
          pin->swap_group = swap_groups_;
          if (scan_char(&c, ';'))
            first = true;
          else if (!scan_char(&c, ','))
            break;
        }
        break;
      }
      default:  // DEFNET: the rest is for the netlister
        break;
    }
    return;
  }

  int kind = text_index(ident, KINDS);
  if (kind >= 0) {
    compile_pin(state, kind);
    return;
  }

  if (text_index_args(ident, "NC", nullptr) == 0) {
    if (!skip_blanks(&c) || !scan_past(&c, '=')) line_error(state, "bad NC pin list definition");
    // No-connects only count towards PINS; their numbers are not stored.
    do {
      if (!state.token_of(*this, ", ")) break;
      ++state.counted;
    } while (scan_past(&c, ','));
    return;
  }

  if (!scan_past(&c, '=')) line_error(state, "'=' expected");
  skip_blanks(&c);
  std::string value = c;
  // A nonzero result means set_value() raised an error; turning it into a line error lets the
  // compile go on with the next line.
  if (ERRTRAP::protect([&] { properties_.set_value("PART", ident, value.c_str(), 0); }))
    line_error(state, "%s", ERRTRAP::message());
}

// Handles what follows the kind word: a name, '=' and a comma-separated list of numbers. The entry
// joins entries_ only at the end, so a line that fails leaves none behind.
void PINOUTDEF::compile_pin(LINESTATE& state, std::int32_t kind)
{
  const char*& c = state.cursor;
  if (!skip_blanks(&c) || !scan_token(&c, state.token, " =") || !scan_past(&c, '='))
    line_error(state, "bad pin definition");
  const char* name = state.token;
  size_t length = std::strlen(name);
  auto pin = std::make_unique<PINENTRY>();
  if (length >= 2 && name[0] == '(' && name[length - 1] == ')') {
    pin->shared = 1;
    ++name;
    length -= 2;
  }
  if (length > static_cast<size_t>(PINENTRY::NAME_LENGTH)) line_error(state, "'%s' is too long", state.token);
  upper_copy(pin->name, name, length);
  pin->kind = kind;
  const char* range = pin->name;
  parse_bus_range(&range, &pin->bus_base, &pin->bus_count);
  pin->elements = elements_;

  // slots is what gets stored, wanted is what the line must list. With 4 elements, a plain single
  // pin has 4 slots and lists 4 numbers; a shared one has 4 slots and lists 1. The bus bounds keep
  // the 64-bit product from overflowing.
  std::int64_t slots = static_cast<std::int64_t>(pin->bus_count) * elements_;
  std::int64_t wanted = pin->shared ? pin->bus_count : slots;
  if (slots > SLOTS_MAX) line_error(state, "wrong number of pin numbers");
  pin->numbers.assign(static_cast<size_t>(slots) * PINENTRY::NUMBER_SIZE, 0);

  std::int64_t index = 0;
  do {
    if (!state.token_of(*this, ", ")) break;
    if (index < slots) {
      upper_copy(&pin->numbers[static_cast<size_t>(index) * PINENTRY::NUMBER_SIZE], state.token,
                 PINENTRY::NUMBER_SIZE - 1);
      // A number starting with '*' fills its slot but is left out of the PINS count.
      if (state.token[0] != '*') ++state.counted;
    }
    ++index;
  } while (scan_past(&c, ','));
  // Later elements get copies of the first one's numbers, so lookups need not know about sharing.
  // With 2 members and 3 elements, slots 0-1 are copied to 2-3 and 4-5.
  if (pin->shared) {
    for (std::int32_t e = 1; e < pin->elements; ++e)
      std::memcpy(&pin->numbers[static_cast<size_t>(e) * pin->bus_count * PINENTRY::NUMBER_SIZE], pin->numbers.data(),
                  static_cast<size_t>(pin->bus_count) * PINENTRY::NUMBER_SIZE);
  }
  if (index != wanted) line_error(state, "wrong number of pin numbers");
  entries_.push_back(std::move(pin));
}

void PINOUTDEF::write(BYTEBUF& buffer) const
{
  const char* text = script_.text() ? script_.text() : "";
  auto length = static_cast<std::uint32_t>(std::strlen(text));
  std::uint8_t* p = buffer.append(static_cast<std::int32_t>(length + 5));
  put_le32(p, length + 5);
  std::memcpy(p + 4, text, length + 1);
}

void PINOUTDEF::read(RECCURSOR& cursor)
{
  const int width = cursor.wide() ? 4 : 2;
  const std::uint8_t* record = cursor.position();
  // The record's size, prefix included, is measured as the drop in remaining() when the cursor
  // takes it.
  std::int64_t length = cursor.remaining();
  cursor.take(-1);
  length -= cursor.remaining();
  const auto* text = reinterpret_cast<const char*>(record + width);
  // compile() reads up to the NUL, so one must be found within the record before the text is
  // passed on.
  if (length <= width || !std::memchr(text, 0, static_cast<size_t>(length - width)))
    ERRTRAP::throw_error(ERR_STREAM_DATA, "pinout text has no end inside its record (%lld bytes)",
                         static_cast<long long>(length));
  compile(text, nullptr);
}

const PINENTRY* PINOUTDEF::find_pin(const char* name) const
{
  for (const auto& pin : entries_)
    if (strcasecmp(pin->name, name) == 0) return pin.get();
  return nullptr;
}

// Splits a name without a range into base and member number: "D3" gives "D" and 3, which is offset
// 3 in "D[0..7]". Leading digits stay in the base, so "1A2" gives "1A" and 2.
const PINENTRY* PINOUTDEF::match_pin(const char* name, std::int32_t* offset) const
{
  const char* probe = name;
  bool has_range = parse_bus_range(&probe, nullptr, nullptr);
  std::string base;
  std::int64_t index = 0;
  if (!has_range) {
    const char* p = name;
    while (is_digit(*p)) ++p;
    while (*p && !is_digit(*p)) ++p;
    base.assign(name, p);
    // Stopping once index passes the int32 range keeps a long run of digits from overflowing the
    // 64-bit sum.
    for (; is_digit(*p) && index <= 0x7FFFFFFF; ++p) index = index * 10 + (*p - '0');
  }
  for (const auto& pin : entries_) {
    std::string cut = pin->name;
    if (!has_range) cut = cut.substr(0, cut.find('['));
    if (strcasecmp(name, cut.c_str()) == 0) {
      *offset = -1;
      return pin.get();
    }
    if (index >= pin->bus_base && index < static_cast<std::int64_t>(pin->bus_base) + pin->bus_count && base == cut) {
      *offset = static_cast<std::int32_t>(index - pin->bus_base);
      return pin.get();
    }
  }
  return nullptr;
}

const char* PINOUTDEF::pin_number(const char* suffix, const char* pin_name) const
{
  std::int32_t offset = 0;
  const PINENTRY* pin = match_pin(pin_name, &offset);
  if (!pin) return nullptr;
  std::int32_t element = 0;
  const char* c = suffix ? suffix : "";
  parse_element_suffix(&c, &element);
  // Both limits count: the pin may have been defined under a different ELEMENTS value than the
  // last one in the script.
  if (element >= elements_ || element >= pin->elements) return nullptr;
  if (pin->bus_count == 1) return pin->slot(element);
  if (offset < 0) return "[BUS]";
  // Slots run element by element: member 3 of an 8-member bus in element 1 is slot 1 * 8 + 3 = 11.
  return pin->slot(element * pin->bus_count + offset);
}

const PINENTRY* PINOUTDEF::find_part_by_pin(const char* number) const
{
  for (const auto& pin : entries_)
    for (std::int32_t i = 0; i < pin->slot_count(); ++i)
      if (strcasecmp(pin->slot(i), number) == 0) return pin.get();
  return nullptr;
}

bool parse_element_suffix(const char** cursor, std::int32_t* index)
{
  *index = 0;
  if (scan_past(cursor, ':') && is_letter(**cursor)) {
    *index = to_upper_ascii(**cursor) - 'A';
    ++*cursor;
    return true;
  }
  return false;
}

// "[7..0]" and "[0..7]" both give base 0 and count 8. The outputs get their defaults first, so a
// failed parse leaves a plain one-member pin.
bool parse_bus_range(const char** cursor, std::int32_t* base, std::int32_t* count)
{
  if (base) *base = 0;
  if (count) *count = 1;
  if (!scan_to(cursor, '[')) return false;
  const char* p = *cursor + 1;
  std::uint32_t a = 0, b = 0;
  if (!scan_uint(&p, &a) || p[0] != '.' || p[1] != '.') return false;
  p += 2;
  if (!scan_uint(&p, &b) || a > BUS_BOUND_MAX || b > BUS_BOUND_MAX) return false;
  if (base) *base = static_cast<std::int32_t>(a < b ? a : b);
  if (count) *count = static_cast<std::int32_t>(a < b ? b - a : a - b) + 1;
  return true;
}

// Null and a lone "[" are not pinout names; "[]" is.
bool is_pinout_name(const char* name)
{
  size_t n = name ? std::strlen(name) : 0;
  return n >= 2 && name[0] == '[' && name[n - 1] == ']';
}

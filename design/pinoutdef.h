#pragma once
// A compiled pinout script: how the logical pins of a device are packaged
// (elements per package, the physical number of each pin of each element,
// shared and common pins, swap groups, no-connects, package properties). Its
// library record is the script's source text, compiled again on every read.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "foundation/dynstr.h"
#include "foundation/proptext.h"
#include "graphics/libobj.h"

class BYTEBUF;
class RECCURSOR;

// Pin kinds, in the order of the electrical types of device pins.
enum PINKIND : std::int32_t {
  PIN_PS = 0,
  PIN_IP,
  PIN_OP,
  PIN_IO,
  PIN_TS,
  PIN_PU,
  PIN_PD,
  PIN_PP,
};

struct PINENTRY {
  static constexpr int NAME_LENGTH = 15;
  static constexpr int NUMBER_SIZE = 6;  // at most 5 characters and the NUL

  char name[NAME_LENGTH + 1] = {};  // upper case, a bus keeps its "[a..b]"
  std::int32_t kind = PIN_PS;
  std::int16_t shared = 0;  // written in parentheses: one set of numbers for every element
  std::int16_t common = 0;
  std::int32_t bus_base = 0;
  std::int32_t bus_count = 1;
  std::int32_t elements = 1;  // the ELEMENTS in force when the entry was made
  std::int32_t swap_group = 0;
  // bus_count x elements slots, element-major.
  std::vector<char> numbers;

  const char* slot(std::int32_t index) const { return &numbers[static_cast<size_t>(index) * NUMBER_SIZE]; }
  std::int32_t slot_count() const { return bus_count * elements; }
};

class PINOUTDEF : public LIBOBJ {
 public:
  // Longest identifier or token a script line may hold.
  static constexpr int TOKEN_MAX = 51;
  static constexpr int LINE_LENGTH = 4095;

  explicit PINOUTDEF(const char* name);
  ~PINOUTDEF() override;
  PINOUTDEF(const PINOUTDEF&) = delete;
  PINOUTDEF& operator=(const PINOUTDEF&) = delete;

  // Compiles the script. Messages go to the sink when one is given (three
  // lines per error, then the closing checks); 1 when there was no error.
  int compile(const char* text, std::ostream* sink);

  // The record: u32 length (the text length + 5), the text and its NUL.
  void write(BYTEBUF& buffer) const override;
  // Compiles the text of the record at the cursor (current form: 4-byte
  // prefix, legacy: 2-byte) without messages. A text without its NUL inside
  // the record raises ERR_STREAM_DATA.
  void read(RECCURSOR& cursor) override;

  const PINENTRY* find_pin(const char* name) const;
  // The entry for a pin name, with the bus member's offset (-1 for the whole
  // pin or bus), or null.
  const PINENTRY* match_pin(const char* name, std::int32_t* offset) const;
  // The number slot of a pin in the element that the suffix (":C") names,
  // "[BUS]" for a whole bus, or null.
  const char* pin_number(const char* suffix, const char* pin_name) const;
  const PINENTRY* find_part_by_pin(const char* number) const;

  const char* script() const { return script_.text(); }
  std::int32_t pins() const { return pins_; }
  std::int32_t elements() const { return elements_; }
  std::int16_t gate_swap() const { return gate_swap_; }
  std::int32_t swap_groups() const { return swap_groups_; }
  const std::vector<std::unique_ptr<PINENTRY>>& entries() const { return entries_; }
  const PROPTEXT& properties() const { return properties_; }

 private:
  struct LINESTATE;
  void compile_line(LINESTATE& state);
  void compile_pin(LINESTATE& state, std::int32_t kind);
  [[noreturn]] void line_error(LINESTATE& state, const char* format, ...) __attribute__((format(printf, 3, 4)));

  DYNSTR script_;
  std::int32_t pins_ = 0;
  std::int32_t elements_ = 0;
  std::int16_t gate_swap_ = 0;
  std::int32_t swap_groups_ = 0;
  std::vector<std::unique_ptr<PINENTRY>> entries_;
  PROPTEXT properties_;
};

// After the cursor reaches a ':', a letter: index = the letter upper-cased
// minus 'A', the cursor passes it, true. Otherwise index 0 and false.
bool parse_element_suffix(const char** cursor, std::int32_t* index);
// "[a..b]" at the next '[': base = the smaller bound, count = the difference
// + 1, true. Otherwise base 0 and count 1. Null outputs only ask.
bool parse_bus_range(const char** cursor, std::int32_t* base, std::int32_t* count);
// A name in square brackets names a pinout.
bool is_pinout_name(const char* name);

#pragma once
// ASCII data import scripts: blocks that change the properties of objects in
// bulk. An IF block sets, removes, shows or hides properties of every object
// that meets a condition; a DATA block is a table whose rows pick objects by
// key properties and assign target properties. The reader writes a log of
// its progress and errors; objects are reached only as PROPTARGETs.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "design/proptarget.h"

enum ADIERROR : std::int32_t {
  ADI_OK = 0,
  ADI_SYNTAX = 1,
  ADI_NAME_EXPECTED = 2,
  ADI_VALUE_EXPECTED = 3,
  ADI_REFERENCE_EXPECTED = 4,
  ADI_STRING_EXPECTED = 5,
  ADI_FIELD_EXPECTED = 6,
  ADI_UNEXPECTED_CLOSE = 7,
  ADI_OPERATOR_EXPECTED = 8,
  ADI_COMMAND_EXPECTED = 9,
  ADI_CLOSE_EXPECTED = 10,
  ADI_COLON_EXPECTED = 11,
  ADI_COMMA_EXPECTED = 12,
  ADI_ASSIGN_EXPECTED = 13,
  ADI_NUMBER_EXPECTED = 14,
  ADI_EOL_EXPECTED = 15,
  ADI_CANNOT_ACCESS = 16,
  ADI_VALUE_NOT_ALLOWED = 17,
  ADI_BAD_COMMAND = 18,
  ADI_TOO_LONG = 19,
};

class ADIBLOCK {
 public:
  static constexpr int NAME_LENGTH = 64;
  static constexpr int VALUE_LENGTH = 130;
  static constexpr int ACTION_LENGTH = 15;
  static constexpr int LINE_LENGTH = 1023;

  virtual ~ADIBLOCK() = default;
  // 1 when right; otherwise the error is in code and message.
  virtual int parse_header(const char* rest) = 0;
  virtual int parse_line(const char* line) = 0;
  // Whether the block applies at all (to the design with this counter).
  virtual bool filter(std::int32_t design_counter);
  // 1 when something was done to the object.
  virtual int apply(PROPTARGET& object) = 0;

  std::int32_t code = 0;
  char message[64] = {};

 protected:
  // Runs a parse step: 1 when it completes, 0 when it raised adi_error.
  template <class STEP>
  int guarded(STEP&& step);
};

// Stores the code and its text (code 16 formats the argument into it) and
// returns to the block's recovery point.
[[noreturn]] void adi_error(ADIBLOCK& block, std::int32_t code, const char* argument = nullptr);
// The text of a code.
const char* adi_error_text(std::int32_t code);

struct ADIFAIL {};

template <class STEP>
int ADIBLOCK::guarded(STEP&& step)
{
  try {
    step();
    return 1;
  } catch (const ADIFAIL&) {
    return 0;
  }
}

// Called at the first non-blank of a line that is neither DATA nor IF: a new
// block of the factory's kind (its keyword consumed), or null.
using ADIFACTORY = ADIBLOCK* (*)(const char** cursor);

using ADIBLOCKLIST = std::vector<std::unique_ptr<ADIBLOCK>>;

// Reads a script; error-free blocks are appended in script order. 1 when the
// script had no error.
int adi_parse_stream(std::istream& input, std::ostream& log, ADIBLOCKLIST& blocks, ADIFACTORY factory);
// The same from a file, as named or in the first folder of the ';'-separated
// search path that holds it.
int adi_load_file(const char* search_path, const char* name, std::ostream& log, ADIBLOCKLIST& blocks,
                  ADIFACTORY factory);

enum ADIACTION : std::int32_t {
  ADI_NONE = 0,
  ADI_REMOVE,
  ADI_SHOW,
  ADI_HIDE,
  ADI_HIDEKWD,
  ADI_HIDEVAL,
};

class ADIIF : public ADIBLOCK {
 public:
  struct ASSIGNMENT {
    std::string name;
    std::string value;
    std::int32_t action = ADI_NONE;
  };
  // One term or bracketed group of the condition, combined with what came
  // before it in its group by op (0 first, 1 AND, 2 OR).
  struct NODE {
    std::int32_t op = 0;
    bool negate = false;
    std::string name;
    bool has_pattern = false;
    std::string pattern;
    std::vector<NODE> group;  // non-empty for a bracketed group
  };

  int parse_header(const char* rest) override;
  int parse_line(const char* line) override;
  int apply(PROPTARGET& object) override;
  bool evaluate(PROPTARGET& object) const;

  bool unconditional = false;
  std::vector<NODE> condition;
  std::vector<ASSIGNMENT> assignments;
};

class ADIDATA : public ADIBLOCK {
 public:
  struct KEY {
    std::string name;
    bool numeric = false;
  };
  struct TARGET {
    std::string name;
    std::int32_t visibility = PROP_VISIBILITY_UNCHANGED;
  };
  struct ROW {
    std::vector<std::string> keys;
    std::vector<std::string> targets;
  };

  int parse_header(const char* rest) override;
  int parse_line(const char* line) override;
  int apply(PROPTARGET& object) override;

  std::vector<KEY> keys;
  std::vector<TARGET> targets;
  std::vector<ROW> rows;
};

// Shared scanning of the script blocks (also for the blocks other layers add).
// A property name (code 2 when none, 19 over 64 characters).
std::string adi_scan_name(ADIBLOCK& block, const char** cursor);
// A token ending at one of stops, double quotes allowed; false at the end of
// the text. Longer than limit: code 19.
bool adi_scan_token(ADIBLOCK& block, const char** cursor, const char* stops, int limit, std::string& out);
// The "%e" text of a real number (with multiplier letters) that fills the
// whole text, or false.
bool adi_number_text(const char* text, std::string& out);

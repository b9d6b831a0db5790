// The property assignment tool: one line "NAME=VALUE" applied to many
// objects, a '#' in the value standing for a running count.
#pragma once

#include <cstdint>
#include <string>

// Actions; -1 is none.
enum PAT_ACTION : int32_t {
  PAT_NONE = -1,
  PAT_ASSIGN = 0,
  PAT_REMOVE = 1,
  PAT_RENAME = 2,
  PAT_SHOW = 3,
  PAT_HIDE = 4,
  PAT_RESIZE = 5,
};

// Flag bits: the text began with '{', ended with '}', or neither (a plain
// visible property).
inline constexpr uint32_t PAT_OPEN_BRACE = 1;
inline constexpr uint32_t PAT_CLOSE_BRACE = 2;
inline constexpr uint32_t PAT_VISIBLE = 4;

class PAT {
 public:
  static constexpr int TEXT_MAX = 50;

  void reset();
  // The dialog "pat_edit" over the text, action, count, increment and the
  // caller's apply-to choice; non-zero when accepted and the name parsed.
  int run_dialog(int32_t* apply_to);
  // What OK does with the text: braces, the name, Show and Hide as Assign.
  int accept();
  bool is_action(int32_t wanted, const char* property) const;
  // The value after the first '=' with each '#' the count (which then grows
  // by the increment) and "##" one '#'. Every call expands again.
  const char* expand_value();
  // Resize: the expanded value as two lengths "height,width" (thou without a
  // unit); both are stored only when all of it reads.
  bool get_size(int32_t* height, int32_t* width);

  char text[TEXT_MAX + 1] = "PROPERTY=VALUE";
  char work[TEXT_MAX + 1] = {};
  char name[TEXT_MAX + 1] = {};
  // Grows as it must: many '#' of long counts do not fit any fixed buffer.
  std::string value;
  uint32_t flags = PAT_VISIBLE;
  int32_t action = PAT_NONE;
  int32_t count = 0;
  int32_t increment = 1;
};

extern PAT pat;

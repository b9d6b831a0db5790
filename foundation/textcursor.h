#pragma once
// A cursor over a DYNSTR's text. In brace mode single braces are invisible
// markers of hidden text (the cursor counts how deep it is inside them) and a
// doubled brace is one literal brace; otherwise every character is visible.
#include <cstdint>

class DYNSTR;

enum BRACEMODE : std::int16_t {
  BRACES_RAW = 0,
  BRACES_HIDE = 1,
};

class TEXTCURSOR {
 public:
  TEXTCURSOR() = default;

  // Binds and stands on the first visible character (or at the end).
  void init_start(DYNSTR* string, BRACEMODE mode);
  // Binds and stands on the last visible character (or at the end).
  void init_end(DYNSTR* string, BRACEMODE mode);

  // Steps to the next visible character; false past the end (the cursor is
  // then at the end). From the at-the-end state a walk starts again at the
  // beginning, so a reader stops at the first false.
  bool next();
  // Steps back; false before the start (the cursor is then at the end).
  bool prev();

  // Moves by offset characters, braces counted as characters. The new index,
  // the text's length at the very end, or -1 (and no move) outside the text.
  std::int32_t move(std::int32_t offset);

  // True when n more characters can be written at the position, growing the
  // string (DYNSTR::grow) when they would pass its end.
  bool reserve(std::int32_t n);
  // Writes at the position (the end when at the end), overwriting what is
  // there; in brace mode a brace is written twice. Call reserve first.
  void put_char(char c);

  // The character under the cursor, or 0 at the end.
  char current() const { return position_ ? *position_ : 0; }
  bool at_end() const { return position_ == nullptr; }
  // The index of the position in the raw text (the length at the end).
  std::int32_t index() const;
  // Puts the cursor on a raw index (the length or more: at the end), with
  // the brace depth to assume there.
  void set_index(std::int32_t index, std::int16_t depth);

  std::int16_t depth() const { return depth_; }
  BRACEMODE mode() const { return mode_; }
  DYNSTR* string() const { return string_; }
  const char* start() const { return start_; }
  const char* end() const { return end_; }
  const char* position() const { return position_; }

 private:
  void bind(DYNSTR* string, BRACEMODE mode);
  // Past either end: the at-the-end state, depth 0; always false.
  bool run_off();

  DYNSTR* string_ = nullptr;
  BRACEMODE mode_ = BRACES_RAW;
  std::int16_t depth_ = 0;
  char* start_ = nullptr;
  char* end_ = nullptr;
  char* position_ = nullptr;
};

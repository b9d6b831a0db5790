#pragma once
// Keyed property text: lines of NAME=VALUE entries grouped into sections by
// header lines ('*' and an identifier), with backslash-continued lines
// (line_continues) and hidden parts in single braces ('{NAME=}VALUE',
// 'NAME={VALUE}', '{NAME=VALUE}', '{*SECTION}'); a literal brace is doubled.
// Names and sections compare ignoring case. Every change rewrites the whole
// text in one pass and copies every line it does not touch unchanged.
//
// Entries are written so that they read back as given: braces in names and
// values are doubled. A value the text form cannot hold (a line break, or a
// trailing backslash where the value ends the line) raises ERR_PROPERTY_TEXT
// and leaves the text unchanged.
#include <cstdint>
#include <iosfwd>

#include "foundation/dynstr.h"

inline constexpr std::int32_t ERR_PROPERTY_TEXT = 220;

// Entry flags.
enum : std::uint16_t {
  PROP_HIDE_NAME = 1,    // '{NAME=}VALUE'
  PROP_HIDE_VALUE = 2,   // 'NAME={VALUE}'; both: '{NAME=VALUE}'
  PROP_KEEP_HIDDEN = 4,  // a replaced entry keeps its hidden state
};

class PROPTEXT : public DYNSTR {
 public:
  static constexpr int SECTION_SIZE = 52;

  explicit PROPTEXT(const char* text = nullptr);
  PROPTEXT(const PROPTEXT& other);
  PROPTEXT& operator=(const PROPTEXT& other);
  // Copies the text and the current section.
  void assign(const PROPTEXT& other);

  // The value of the first entry of that name in any section, hidden or
  // not, blanks after the '=' skipped; null when there is none. The text
  // lies in a program-wide buffer, valid until the next call.
  const char* find_value(const char* name) const;

  // Replaces every entry of that name in the section (null: the current
  // section), or adds one at the end of the section, adding a hidden header
  // at the end when the section is missing. A null value deletes.
  void set_value(const char* section, const char* name, const char* value, std::uint16_t flags);
  // Removes every entry of that name in the section, all its lines.
  void delete_value(const char* section, const char* name);
  // Renames every entry of that name in the section, keeping its value and
  // hidden state; a null or empty new name deletes.
  void rename_value(const char* section, const char* name, const char* new_name);
  // Rewrites every entry of that name in the section that has a value with
  // the given hide flags.
  void set_value_flags(const char* section, const char* name, std::uint16_t flags);

  // Writes the lines of the section as stored; its header lines are not
  // written. An empty section is the lines before the first header.
  void get_section(const char* section, std::ostream& out) const;
  // Replaces the lines of the section by the whole input, keeping its first
  // header (later headers of the same name and their lines are merged into
  // it); a missing section is added at the end as a hidden header with the
  // input. With an empty section name the lines before the first header are
  // replaced.
  void put_section(const char* section, std::istream& in);

  // The section assumed for lines before the first header and for calls
  // that name none; at most 51 characters are kept.
  const char* section() const { return section_; }
  void set_section(const char* name);

 private:
  char section_[SECTION_SIZE] = {};
};

// Writes one entry line: flags 0, 1, 2, 3 give 'NAME=VALUE', '{NAME=}VALUE',
// 'NAME={VALUE}' and '{NAME=VALUE}', braces in the name and value doubled.
// Raises ERR_PROPERTY_TEXT, writing nothing, for what the text cannot hold.
void write_prop_entry(std::ostream& out, const char* name, const char* value, std::uint16_t flags);

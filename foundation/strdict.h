#pragma once
// A dictionary of name/value texts in natural_compare order of the names
// (case-sensitive). Each entry is one malloc block holding the name, its NUL,
// the value and its NUL; the entry is its own key.
#include <cstdint>

#include "foundation/sortarray.h"

class PROPTEXT;

// Whether adding a name already held replaces its value.
enum DICTMODE : std::uint16_t {
  DICT_KEEP_EXISTING = 0,
  DICT_REPLACE_EXISTING = 1,
};

class STRDICT : public SORTARRAY {
 public:
  STRDICT(int capacity, DICTMODE mode);
  // The same entries in the same order, the same mode.
  STRDICT(const STRDICT& other);
  STRDICT& operator=(const STRDICT& other);
  // Releases every entry.
  ~STRDICT() override;

  // Releases all entries, then copies the other's.
  void assign(const STRDICT& other);
  // The index of the new entry; -1 when the name is held and the mode keeps
  // existing entries (the old value stays).
  int add(const char* name, const char* value);
  // add of every entry of the other.
  void add_all(const STRDICT& other);
  // The value of the name, or null.
  const char* get(const char* name) const;
  // 1 when the index was valid (the entry is taken out and released), else 0.
  int remove_at(int index);
  // 1 when the name is held with that value, compared ignoring case.
  int has_value(const char* name, const char* value) const;
  // Adds the entries with a value of one section of a property text (read
  // with braces hidden and continued lines joined): with no section, those
  // before the first header line; otherwise those after a header whose rest
  // equals the section, ignoring case, up to the next header.
  void load_section(const PROPTEXT& text, const char* section);

  const char* name_at(int index) const { return static_cast<const char*>(items[index]); }
  const char* value_at(int index) const { return value_of(items[index]); }
  static const char* value_of(const void* entry);

  DICTMODE mode;

 private:
  void copy_in(const void* entry);
};

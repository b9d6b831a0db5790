/*
 * Stores name/value pairs as single text blocks in the inherited sorted array, which orders and
 * finds them by name. A pair goes through make_entry and then insert; from there on the array
 * holds the block until it is removed, replaced or cleared. The mode decides in add whether a held
 * name keeps its value, so add_all and load_section follow it too, while copying a dictionary
 * inserts directly and does not consult it.
 */
#include "foundation/strdict.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charclass.h"
#include "foundation/errtrap.h"
#include "foundation/proptext.h"
#include "foundation/scanner.h"
#include "foundation/textstream.h"

namespace {

// For name "a" and value "bc", n is 2 and v is 3, and the five bytes are a, NUL, b, c, NUL.
char* make_entry(const char* name, const char* value)
{
  const size_t n = std::strlen(name) + 1;
  const size_t v = std::strlen(value) + 1;
  char* entry = static_cast<char*>(std::malloc(n + v));
  if (!entry) out_of_memory_handler();
  std::memcpy(entry, name, n);
  std::memcpy(entry + n, value, v);
  return entry;
}

// The text of a line without its leading and trailing blanks.
std::string trimmed(const char* begin, const char* end)
{
  while (begin < end && is_blank(*begin)) ++begin;
  while (end > begin && is_blank(end[-1])) --end;
  return std::string(begin, end);
}

// A value: leading blanks skipped, a CR of a CR LF line end cut.
std::string value_text(const char* begin, const char* end)
{
  while (begin < end && is_blank(*begin)) ++begin;
  if (end > begin && end[-1] == '\r') --end;
  return std::string(begin, end);
}

}  // namespace

STRDICT::STRDICT(int capacity, DICTMODE m) : SORTARRAY(capacity, DUP_REPLACE, natural_compare), mode(m) {}

STRDICT::STRDICT(const STRDICT& other) : SORTARRAY(other.capacity, DUP_REPLACE, other.compare_fn), mode(other.mode)
{
  for (int i = 0; i < other.count; ++i) copy_in(other.items[i]);
}

STRDICT& STRDICT::operator=(const STRDICT& other)
{
  assign(other);
  return *this;
}

STRDICT::~STRDICT() { clear(); }

void STRDICT::copy_in(const void* entry)
{
  // The other dictionary is in order, so inserting by key keeps its order.
  char* copy = make_entry(static_cast<const char*>(entry), value_of(entry));
  insert(copy, copy);
}

const char* STRDICT::value_of(const void* entry)
{
  const char* name = static_cast<const char*>(entry);
  return name + std::strlen(name) + 1;
}

void STRDICT::assign(const STRDICT& other)
{
  // Without this test clear would empty the source before it is copied.
  if (&other == this) return;
  clear();
  for (int i = 0; i < other.count; ++i) copy_in(other.items[i]);
}

int STRDICT::add(const char* name, const char* value)
{
  if (mode == DICT_KEEP_EXISTING && find_index(name) >= 0) return -1;
  // Both texts are copied before insert may release the replaced entry, so they may point into
  // that entry.
  char* entry = make_entry(name, value);
  return insert(entry, entry);
}

void STRDICT::add_all(const STRDICT& other)
{
  for (int i = 0; i < other.count; ++i) add(other.name_at(i), other.value_at(i));
}

const char* STRDICT::get(const char* name) const
{
  const int i = find_index(name);
  return i < 0 ? nullptr : value_at(i);
}

int STRDICT::remove_at(int index)
{
  if (index < 0 || index >= count) return 0;
  // The inherited remove_at only hands the entry back, so it is released here.
  delete_item(SORTARRAY::remove_at(index));
  return 1;
}

int STRDICT::has_value(const char* name, const char* value) const
{
  const char* held = get(name);
  return held && text_compare_nocase(held, value) == 0 ? 1 : 0;
}

void STRDICT::load_section(const PROPTEXT& text, const char* section)
{
  // True when a section was named; without one, lines count from the start and the first header
  // ends the reading.
  const bool any_section = section && *section;
  TEXTSTREAM lines(const_cast<PROPTEXT*>(&text), 0);
  std::string line;
  bool inside = !any_section;
  while (std::getline(lines, line)) {
    const char* p = line.c_str();
    while (is_blank(*p)) ++p;
    if (*p == '*') {
      if (!any_section) return;
      // Each header sets this anew, so a later header with the same name adds its lines too.
      inside = text_compare_nocase(trimmed(p + 1, line.c_str() + line.size()).c_str(), section) == 0;
      continue;
    }
    if (!inside) continue;
    char name[FIELD_SIZE];
    p = line.c_str();
    if (!scan_field(&p, name, '=')) continue;
    const std::string value = value_text(p, line.c_str() + line.size());
    // An empty value adds nothing, so even when the mode replaces, an earlier value stays.
    if (!value.empty()) add(name, value.c_str());
  }
}

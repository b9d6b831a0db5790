/*
 * Keeps named styles in a sorted list that owns its entries, and loads, edits, saves and restores
 * them. Built-in entries are placed at the front in table order, and later ones are inserted by
 * name, ignoring case. Each key lies inside its entry, so a name may change only while the entry
 * is out of the list. Names are cut to one fixed size before they are stored, and define and
 * rename cut them before looking them up too. Marking and purging work as a pair around an editing
 * session: one resets the flags, the other drops the entries flagged as deleted.
 */
#include "graphics/stylelist.h"

#include <cstring>
#include <memory>

#include "foundation/charclass.h"
#include "foundation/stream.h"
#include "graphics/styleblock.h"

namespace {

// A longer name met in a stream or given by a caller is shortened to fit.
void copy_name(char* to, const char* from)
{
  // A null name is stored as an empty one. The size of 21 includes the terminator, so 20
  // characters are kept.
  if (!from) from = "";
  styleblock::copy_bounded(to, STYLEDEF_NAME_SIZE, from, int32_t(std::strlen(from)));
}

int compare_names(const char* a, const char* b) { return text_compare_nocase(a, b); }

}  // namespace

template <class STYLE>
STYLEDEF<STYLE>::STYLEDEF(const char* n, const STYLE& s, uint8_t f) : flags(f), style(s)
{
  copy_name(name, n);
}

template <class STYLE>
void STYLEDEF<STYLE>::set_name(const char* text)
{
  copy_name(name, text);
}

// The member bodies are in a source file, so each style type has to be instantiated here for other
// sources to link against them.
template struct STYLEDEF<GSTYLE>;
template struct STYLEDEF<TSTYLE>;

template <class DEF, class STYLE, class LIST>
STYLELIST<DEF, STYLE, LIST>::STYLELIST() : SORTARRAY(16, DUP_OVERWRITE, compare_names)
{
}

template <class DEF, class STYLE, class LIST>
STYLELIST<DEF, STYLE, LIST>::~STYLELIST()
{
  // Done at this level because the base destructor could no longer reach this class's delete_item.
  clear();
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::delete_item(void* item)
{
  DEF* entry = static_cast<DEF*>(item);
  // Static entries lie in the caller's table and were never allocated, so they leave the list
  // without being freed.
  if (!(entry->flags & STYLEDEF_STATIC)) delete entry;
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::clear()
{
  while (count > 0) delete_item(SORTARRAY::remove_at(0));
  fixed_count = 0;
}

template <class DEF, class STYLE, class LIST>
int STYLELIST<DEF, STYLE, LIST>::load_table(const DEF* table, int n)
{
  clear();
  // A count of -1 means that the table ends at an entry with an empty name. For a table with
  // nothing in it the list is left empty.
  if ((n <= 0 && n != -1) || (n == -1 && !table[0].name[0])) return count;
  for (int i = 0; n == -1 ? table[i].name[0] != 0 : i < n; ++i) {
    // A static entry is used in place, so its table must outlive the list and be writable:
    // mark_used and purge_deleted change the flags in it.
    DEF* entry = (table[i].flags & STYLEDEF_STATIC) ? const_cast<DEF*>(&table[i]) : new DEF(table[i]);
    // Built-in entries keep the table's order: each goes in behind the last.
    place(entry, count);
    fixed_count = count;
  }
  return count;
}

template <class DEF, class STYLE, class LIST>
int STYLELIST<DEF, STYLE, LIST>::define(const char* name, const STYLE& style)
{
  // Looked up as it will be stored: a longer name is the entry of its first 20 characters.
  char shortened[STYLEDEF_NAME_SIZE];
  copy_name(shortened, name);
  if (DEF* entry = find(shortened)) {
    // Only the style is replaced; the entry keeps its address, flags and spelling. The result is 0
    // here and 1 for a new entry.
    entry->style = style;
    return 0;
  }
  DEF* entry = new DEF(shortened, style, 0);
  SORTARRAY::insert(entry->name, entry);
  return 1;
}

template <class DEF, class STYLE, class LIST>
int STYLELIST<DEF, STYLE, LIST>::rename(const char* old_name, const char* new_name)
{
  int index = find_index(old_name);
  if (index < 0) return 0;
  DEF* entry = at(index);
  char shortened[STYLEDEF_NAME_SIZE];
  copy_name(shortened, new_name);
  // Since lookup ignores case, renaming "Red" to "RED" finds the entry itself and is refused with
  // 0.
  if ((entry->flags & STYLEDEF_BUILTIN) || find_index(shortened) >= 0) return 0;
  // Taken out before the name changes, as the name is the sort key, then inserted at its new
  // position.
  SORTARRAY::remove_at(index);
  entry->set_name(shortened);
  SORTARRAY::insert(entry->name, entry);
  return 1;
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::mark_used(const PTRARRAY& used)
{
  for (int i = 0; i < count; ++i) at(i)->flags &= uint8_t(~(STYLEDEF_IN_USE | STYLEDEF_DELETED));
  // The items of `used` must be entries of this list's type; flags left from an earlier session
  // were cleared just above.
  for (int i = 0; i < used.count; ++i) static_cast<DEF*>(used.items[i])->flags |= STYLEDEF_IN_USE;
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::purge_deleted()
{
  // Goes backwards so that a removal shifts only entries already visited.
  for (int i = count - 1; i >= 0; --i) {
    DEF* entry = at(i);
    if (entry->flags & STYLEDEF_DELETED) {
      SORTARRAY::remove_at(i);
      delete_item(entry);
    } else {
      entry->flags &= uint8_t(~STYLEDEF_IN_USE);
    }
  }
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::read(STREAM& stream)
{
  int lo = stream.getc();
  int hi = stream.getc();
  if (lo < 0 || hi < 0) ERRTRAP::throw_error(ERR_STREAM_DATA, "style list ends before its count");
  // The count is 16 bits, low byte first: 0x2C then 0x01 gives 300.
  int n = lo | hi << 8;
  for (int i = 0; i < n; ++i) {
    auto entry = std::make_unique<DEF>();
    init_read_entry(*entry);
    char name[256];
    read_pstring(name, stream);
    int flag_byte = stream.getc();
    if (flag_byte < 0) ERRTRAP::throw_error(ERR_STREAM_DATA, "style list ends inside an entry");
    entry->set_name(name);
    // The entry is on the heap whatever the stream says; with the static bit set, delete_item
    // would never free it.
    entry->flags = uint8_t(flag_byte & ~STYLEDEF_STATIC);
    // Parents are looked up in this list, so a parent must come earlier in the stream.
    entry->style.read(stream, static_cast<const LIST&>(*this));
    if (DEF* existing = find(entry->name)) {
      // A name already present takes the new style in place, so pointers to that entry stay good;
      // the entry just read is freed by its unique_ptr.
      existing->style = entry->style;
    } else {
      DEF* kept = entry.release();
      SORTARRAY::insert(kept->name, kept);
    }
  }
}

template <class DEF, class STYLE, class LIST>
void STYLELIST<DEF, STYLE, LIST>::write(STREAM& stream) const
{
  // Same byte order as read expects; just the low 16 bits of the count are stored.
  stream.putc(count & 0xFF);
  stream.putc((count >> 8) & 0xFF);
  for (int i = 0; i < count; ++i) {
    const DEF* entry = at(i);
    write_pstring(entry->name, stream);
    stream.putc(entry->flags & ~STYLEDEF_STATIC);
    entry->style.write(stream);
  }
}

void GSTYLELIST::init_read_entry(GSTYLEDEF& entry) const
{
  entry.style = GSTYLE{};
  entry.style.flags = GS_FOLLOW_ALL | GS_BIND;
}

void TSTYLELIST::init_read_entry(TSTYLEDEF& entry) const
{
  entry.style = TSTYLE{};
  entry.style.flags = TS_FOLLOW_ALL | TS_BIND;
}

template class STYLELIST<GSTYLEDEF, GSTYLE, GSTYLELIST>;
template class STYLELIST<TSTYLEDEF, TSTYLE, TSTYLELIST>;

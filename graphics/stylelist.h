#pragma once
// The two lists of named global styles of the open design. Entries loaded
// from the built-in tables keep their order at the front; the rest sort by
// name, without regard to case.
#include <cstdint>

#include "foundation/sortarray.h"
#include "graphics/gstyle.h"
#include "graphics/tstyle.h"

class STREAM;
class GSTYLELIST;
class TSTYLELIST;

enum : uint8_t {
  STYLEDEF_BUILTIN = 0x01,
  STYLEDEF_IN_USE = 0x02,
  STYLEDEF_DELETED = 0x08,
  STYLEDEF_STATIC = 0x10,
};

inline constexpr int STYLEDEF_NAME_SIZE = 21;

// A named global style; its name, the first field, is the list's key.
template <class STYLE>
struct STYLEDEF {
  char name[STYLEDEF_NAME_SIZE] = {};
  uint8_t flags = 0;
  STYLE style;

  STYLEDEF() = default;
  STYLEDEF(const char* name, const STYLE& style, uint8_t flags);
  void copy(const STYLEDEF& other) { *this = other; }
  void set_name(const char* text);
};

struct GSTYLEDEF : STYLEDEF<GSTYLE> {
  using STYLEDEF::STYLEDEF;
};

struct TSTYLEDEF : STYLEDEF<TSTYLE> {
  using STYLEDEF::STYLEDEF;
};

// The operations both lists share, over their entry type; LIST is the
// list class itself, which the style readers look parents up in.
template <class DEF, class STYLE, class LIST>
class STYLELIST : public SORTARRAY {
 public:
  STYLELIST();
  ~STYLELIST() override;

  const char* key_of(const void* item) const override { return static_cast<const DEF*>(item)->name; }
  void delete_item(void* item) override;

  DEF* at(int index) const { return static_cast<DEF*>(items[index]); }
  DEF* find(const char* name) const { return static_cast<DEF*>(SORTARRAY::find(name)); }

  void clear();
  int load_table(const DEF* table, int count);
  int define(const char* name, const STYLE& style);
  int rename(const char* old_name, const char* new_name);
  void mark_used(const PTRARRAY& used);
  void purge_deleted();
  void read(STREAM& stream);
  void write(STREAM& stream) const;

 protected:
  virtual void init_read_entry(DEF& entry) const = 0;
};

class GSTYLELIST : public STYLELIST<GSTYLEDEF, GSTYLE, GSTYLELIST> {
 public:
  static const char* dialog_name() { return "sm_edit_ngs"; }
  // The global styles' dialog, starting at `initial` (or the first entry).
  void edit(const PTRARRAY& used, GSTYLEDEF* initial);

 protected:
  void init_read_entry(GSTYLEDEF& entry) const override;
  friend class STYLELIST<GSTYLEDEF, GSTYLE, GSTYLELIST>;
};

class TSTYLELIST : public STYLELIST<TSTYLEDEF, TSTYLE, TSTYLELIST> {
 public:
  static const char* dialog_name() { return "sm_edit_nts"; }
  void edit(const PTRARRAY& used, TSTYLEDEF* initial);

 protected:
  void init_read_entry(TSTYLEDEF& entry) const override;
  friend class STYLELIST<TSTYLEDEF, TSTYLE, TSTYLELIST>;
};

// The program-wide lists: the open design's styles. Inline, as restyling a
// sheet asks for an entry once per object.
inline GSTYLELIST& global_gstyles()
{
  static GSTYLELIST list;
  return list;
}
inline TSTYLELIST& global_tstyles()
{
  static TSTYLELIST list;
  return list;
}

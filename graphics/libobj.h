#pragma once
// Library objects (symbol definitions here; device definitions and pinouts
// in the library layer) and the caches that hold them by name. The graphics
// code reaches the program-wide symbol cache only through OBJCACHE; until the
// library layer installs its cache of the open libraries, an in-memory one
// (MEMCACHE) serves.
#include <cstdint>

#include "foundation/placement.h"
#include "foundation/sortarray.h"

class BYTEBUF;
class RECCURSOR;
class SGDVC;

// At most 19 characters and the NUL.
inline constexpr int LIBOBJ_NAME_SIZE = 20;

class LIBOBJ {
 public:
  LIBOBJ() = default;
  explicit LIBOBJ(const char* name);
  LIBOBJ(const LIBOBJ&) = default;
  LIBOBJ& operator=(const LIBOBJ&) = default;
  virtual ~LIBOBJ();

  // The preview of the library pick dialog; the base draws nothing.
  virtual void draw(const PLACEMENT& placement, SGDVC& device);
  // The record body a library or a design's cache stores; the base stores nothing.
  virtual void write(BYTEBUF& buffer) const;
  // Reads what write stored; corrupt data raises error 210.
  virtual void read(RECCURSOR& cursor);
  virtual void hook4();

  const char* name() const { return name_; }
  // Keeps at most 19 characters.
  void set_name(const char* name);

  uint32_t time_stamp = 0;

 private:
  char name_[LIBOBJ_NAME_SIZE] = {};
};

// A cache of library objects by name; it owns what it holds.
class OBJCACHE {
 public:
  virtual ~OBJCACHE() = default;
  // The cached object of that name; else the newest copy in the open
  // libraries, read and inserted; null when none holds it.
  virtual LIBOBJ* find(const char* name) = 0;
  // Takes over an object of a name the cache does not hold yet (the
  // placeholder of a missing symbol).
  virtual void insert(LIBOBJ* object) = 0;
  // Holds the object against every cached one of the same base name (up to
  // a '#'): one that stores the same bytes is returned and the new object
  // deleted; otherwise the new one is inserted, renamed "%s#%d" when its
  // name is taken, and returned.
  virtual LIBOBJ* add_version(LIBOBJ* object) = 0;
};

// Library objects sorted by name (natural order), released by delete.
class LIBOBJLIST : public SORTARRAY {
 public:
  explicit LIBOBJLIST(int n = 50) : SORTARRAY(n, DUP_REPLACE) {}
  ~LIBOBJLIST() override { clear(); }
  const char* key_of(const void* item) const override { return static_cast<const LIBOBJ*>(item)->name(); }
  void delete_item(void* item) override { delete static_cast<LIBOBJ*>(item); }
  LIBOBJ* at(int index) const { return static_cast<LIBOBJ*>(items[index]); }
  LIBOBJ* find(const char* name) const { return static_cast<LIBOBJ*>(SORTARRAY::find(name)); }
};

// A list of library objects by name that owns none of them (the symbols a
// design uses, collected by register_style).
class LIBOBJREFS : public SORTARRAY {
 public:
  explicit LIBOBJREFS(int n = 16) : SORTARRAY(n, DUP_IGNORE) {}
  const char* key_of(const void* item) const override { return static_cast<const LIBOBJ*>(item)->name(); }
  LIBOBJ* at(int index) const { return static_cast<LIBOBJ*>(items[index]); }
};

// The rule of add_version over a sorted list, for every cache.
LIBOBJ* add_object_version(LIBOBJLIST& list, LIBOBJ* object);

// The in-memory cache: what was inserted, nothing from libraries.
class MEMCACHE : public OBJCACHE {
 public:
  LIBOBJ* find(const char* name) override;
  void insert(LIBOBJ* object) override;
  LIBOBJ* add_version(LIBOBJ* object) override;
  // Deletes every object.
  void clear() { objects.clear(); }

  LIBOBJLIST objects;
};

// The program-wide symbol cache; null installs the in-memory default again.
OBJCACHE& symbol_cache();
void set_symbol_cache(OBJCACHE* cache);
// The in-memory default, for tests and for start-up before the libraries open.
MEMCACHE& memory_symbol_cache();

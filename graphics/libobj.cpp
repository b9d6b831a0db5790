/*
 * Names library objects, keeps differing versions of one object side by side in a sorted list, and
 * chooses the cache the program uses. add_object_version compares what objects write, not their
 * fields, and MEMCACHE hands its calls to its list.
 */
#include "graphics/libobj.h"

#include <cstdio>
#include <cstring>

#include "foundation/bytebuf.h"

LIBOBJ::LIBOBJ(const char* name) { set_name(name); }

LIBOBJ::~LIBOBJ() = default;

void LIBOBJ::draw(const PLACEMENT&, SGDVC&) {}

void LIBOBJ::write(BYTEBUF&) const {}

void LIBOBJ::read(RECCURSOR&) {}

void LIBOBJ::hook4() {}

void LIBOBJ::set_name(const char* name)
{
  std::memset(name_, 0, sizeof name_);
  if (name) std::memcpy(name_, name, strnlen(name, LIBOBJ_NAME_SIZE - 1));
}

namespace {

// What the object stores, for comparing versions.
struct STORED {
  BYTEBUF bytes{256, 1};
  explicit STORED(const LIBOBJ& object)
  {
    bytes.append(4);
    object.write(bytes);
  }
  bool operator==(const STORED& other) const
  {
    return bytes.size() == other.bytes.size() &&
           std::memcmp(bytes.begin(), other.bytes.begin(), size_t(bytes.size())) == 0;
  }
};

// "R" and "R#2" both give 1, so they count as versions of one object.
size_t base_length(const char* name)
{
  const char* hash = std::strchr(name, '#');
  return hash ? size_t(hash - name) : std::strlen(name);
}

}  // namespace

LIBOBJ* add_object_version(LIBOBJLIST& list, LIBOBJ* object)
{
  const STORED mine(*object);
  const size_t base = base_length(object->name());
  for (int i = 0; i < list.count; ++i) {
    LIBOBJ* held = list.at(i);
    // The lengths must agree too, or "RES" would match the start of "RES2".
    if (base_length(held->name()) != base || std::strncmp(held->name(), object->name(), base) != 0) continue;
    if (STORED(*held) == mine) {
      // The caller's pointer is dead from here on; only the returned one may be used.
      delete object;
      return held;
    }
  }
  if (list.find(object->name())) {
    char stem[LIBOBJ_NAME_SIZE];
    std::snprintf(stem, sizeof stem, "%.*s", int(base), object->name());
    char name[LIBOBJ_NAME_SIZE + 16];
    for (int n = 1;; ++n) {
      // The number always fits: the stem gives way to it.
      const int digits = std::snprintf(nullptr, 0, "#%d", n);
      // With a 19-character stem and n = 1, 17 characters remain before "#1", again 19 in all.
      std::snprintf(name, sizeof name, "%.*s#%d", LIBOBJ_NAME_SIZE - 1 - digits, stem, n);
      if (!list.find(name)) break;
    }
    // Renamed before the insert, because the list sorts by the object's own name.
    object->set_name(name);
  }
  list.insert(object->name(), object);
  return object;
}

LIBOBJ* MEMCACHE::find(const char* name) { return objects.find(name); }

void MEMCACHE::insert(LIBOBJ* object) { objects.insert(object->name(), object); }

LIBOBJ* MEMCACHE::add_version(LIBOBJ* object) { return add_object_version(objects, object); }

namespace {
OBJCACHE* installed_cache = nullptr;
}

MEMCACHE& memory_symbol_cache()
{
  // Allocated and not deleted, so it stays usable while other statics are destroyed at exit.
  static MEMCACHE* cache = new MEMCACHE;
  return *cache;
}

OBJCACHE& symbol_cache() { return installed_cache ? *installed_cache : memory_symbol_cache(); }

void set_symbol_cache(OBJCACHE* cache) { installed_cache = cache; }

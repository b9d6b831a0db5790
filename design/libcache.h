#pragma once
// The design's caches of library objects (devices with pinouts, symbols): a
// design never depends on its libraries once an object is cached. Objects
// come from the library set when first asked for or reloaded; the cache is
// saved in the design file with each object's library stamp.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/sortarray.h"
#include "graphics/libobj.h"

class LIBFILE;
class LIBSET;
class SGDVC;
class STREAM;

using LIBFACTORY = LIBOBJ* (*)(const char* name);

class LIBCACHE : public OBJCACHE {
 public:
  // kind names the objects in reports ("device", "symbol").
  LIBCACHE(std::int32_t capacity, LIBFACTORY factory, LIBSET* set, const char* kind);
  ~LIBCACHE() override;
  LIBCACHE(const LIBCACHE&) = delete;
  LIBCACHE& operator=(const LIBCACHE&) = delete;

  LIBOBJ* find(const char* name) override { return find(name, nullptr, false); }
  // From the given library, or the newest copy in the set. A record that
  // fails its sum or cannot be read gives null (a cached object stays);
  // a corrupt one is reported with the file, the name and the offset.
  LIBOBJ* find(const char* name, LIBFILE* library, bool reload);
  // An object replaced under its name goes to the retired list.
  void insert(LIBOBJ* object) override;
  LIBOBJ* add_version(LIBOBJ* object) override;
  LIBOBJ* at(std::int32_t index) const;
  std::int32_t count() const { return objects_.count; }
  void collect_outdated(std::vector<LIBOBJ*>& list) const;
  // Deletes every object past the fixed leading ones whose name is not in used.
  void purge_unused(const SORTARRAY& used);
  void clear();
  // Draws the library's object without caching it (or any pin symbol it
  // needs) and without alerts.
  void preview(const char* name, LIBFILE& library, SGDVC& device);
  // The cache block: 0xFFFE, per object its name, stamp and record, then an
  // empty name.
  void save(STREAM& stream) const;
  // Either form of the block; names already cached are passed over.
  void load(STREAM& stream, std::int32_t wide);

  void set_fixed_count(std::int32_t n) { objects_.fixed_count = n; }
  std::int32_t retired_count() const { return static_cast<std::int32_t>(retired_.size()); }
  LIBSET* set() const { return set_; }

  // True while a preview reads: caches then neither keep nor alert.
  static bool previewing();
  // A missing pin symbol is reported once per name until the caches are cleared.
  static bool first_missing_alert(const char* name);

 private:
  struct LIST : SORTARRAY {
    explicit LIST(std::int32_t n) : SORTARRAY(n, DUP_OVERWRITE) {}
    ~LIST() override { clear(); }
    const char* key_of(const void* item) const override { return static_cast<const LIBOBJ*>(item)->name(); }
    void delete_item(void* item) override { delete static_cast<LIBOBJ*>(item); }
    LIBOBJ* at(std::int32_t i) const { return static_cast<LIBOBJ*>(items[i]); }
  };

  LIBOBJ* read_object(const char* name, LIBFILE& library, const struct LIBDIRENTRY& entry);
  void retire_all();

  LIST objects_;
  LIBFACTORY factory_;
  LIBSET* set_;
  const char* kind_;
  std::vector<std::unique_ptr<LIBOBJ>> retired_;
  // Objects read while previewing, kept until the preview ends.
  std::vector<std::unique_ptr<LIBOBJ>> scratch_;
};

// The program's sets and caches.
LIBSET& device_library_set();
LIBSET& symbol_library_set();
LIBCACHE& device_cache();
LIBCACHE& symbol_library_cache();
// Puts the symbol cache of the libraries behind the graphics' symbol cache.
void install_library_caches();

// "4,312".
std::string thousands(std::int64_t value);

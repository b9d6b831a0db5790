/*
 * Keeps library objects in memory by name, reads them from library files on demand, and saves them
 * to and restores them from a stream. A lookup tries the cached list first, then the given library
 * or the set; the factory makes an empty object, the record fills it, and insert hands it to the
 * cache. Replaced objects move to a retired list so that pointers to them stay valid until a purge
 * or clear. During a preview, looked-up objects go to a scratch list instead, emptied in every
 * registered cache when the outermost preview ends.
 */
#include "design/libcache.h"

#include <cstdlib>
#include <cstring>

#include "design/devicedef.h"
#include "design/libfile.h"
#include "design/libset.h"
#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "platform/base/lebytes.h"

namespace {

constexpr std::uint16_t BLOCK_MARKER = 0xFFFE;
constexpr size_t VERSION_NAME_MAX = LIBOBJ_NAME_SIZE - 1;

// A depth rather than a flag, so that a preview inside another does not end the outer one.
int preview_depth = 0;
// Shared by all caches: clearing any one of them lets every name be alerted again.
std::set<std::string> alerted;
std::set<LIBCACHE*>& caches()
{
  // A local static is built at first use, so it is ready for whichever cache is constructed first.
  static std::set<LIBCACHE*> all;
  return all;
}

// The name cut at its last '#'.
std::string version_base(const char* name)
{
  const char* hash = std::strrchr(name, '#');
  return hash ? std::string(name, hash) : std::string(name);
}

// What is wrong with a record, without the record's own place: the alert names that once.
const char* corrupt_detail(const char* message)
{
  static const char plain[] = "corrupt record: ";
  static const char placed[] = "corrupt record at offset ";
  if (std::strncmp(message, plain, sizeof plain - 1) == 0) return message + sizeof plain - 1;
  if (std::strncmp(message, placed, sizeof placed - 1) != 0) return message;
  // Skips the offset and its grouping commas: "corrupt record at offset 4,312: bad length" gives
  // "bad length". If no digits or no ": " follow, the whole message is kept.
  const char* p = message + sizeof placed - 1;
  const char* digits = p;
  while ((*p >= '0' && *p <= '9') || (*p == ',' && p != digits)) ++p;
  return p != digits && p[0] == ':' && p[1] == ' ' ? p + 2 : message;
}

// A base of exactly 16 characters may have been cut by version_name, so it matches any base that
// begins with it; other lengths must match in full.
bool same_base(const std::string& cut, const std::string& base)
{
  if (cut.size() == 16) return base.size() >= 16 && base.compare(0, 16, cut) == 0;
  return cut == base;
}

// base + "#n", the base cut to 16 characters (fewer once "#n" needs more
// room), so that no name passes 19 characters and the 16-character match
// still finds it.
std::string version_name(const std::string& base, long n)
{
  std::string tail = "#" + std::to_string(n);
  size_t keep = VERSION_NAME_MAX - tail.size();
  if (keep > 16) keep = 16;
  return base.substr(0, keep) + tail;
}

// Gives the record as it would be written, so that two objects can be compared by content.
std::vector<std::uint8_t> stored_bytes(const LIBOBJ& object)
{
  BYTEBUF buffer(4096, 1);
  object.write(buffer);
  return std::vector<std::uint8_t>(buffer.begin(), buffer.end());
}

// The file name of a path, for reports.
const char* file_part(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

std::string thousands(std::int64_t value)
{
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for 4312 that is at i = 1,
    // with three left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

LIBCACHE::LIBCACHE(std::int32_t capacity, LIBFACTORY factory, LIBSET* set, const char* kind)
    : objects_(capacity), factory_(factory), set_(set), kind_(kind)
{
  caches().insert(this);
}

LIBCACHE::~LIBCACHE()
{
  caches().erase(this);
  retired_.clear();
}

bool LIBCACHE::previewing() { return preview_depth > 0; }

bool LIBCACHE::first_missing_alert(const char* name)
{
  // The name is not recorded during a preview, so a later real use still gets its alert.
  if (previewing()) return false;
  return alerted.insert(name).second;
}

LIBOBJ* LIBCACHE::at(std::int32_t index) const
{
  return index >= 0 && index < objects_.count ? objects_.at(index) : nullptr;
}

void LIBCACHE::insert(LIBOBJ* object)
{
  int i = objects_.find_index(object->name());
  if (i >= 0) {
    LIBOBJ* old = objects_.at(i);
    // Inserting the same object again must stop here, or it would be both retired and listed, and
    // so deleted twice.
    if (old == object) return;
    // Instance updates still hold the old object: keep it until the cache is emptied.
    retired_.emplace_back(old);
    // The new object has the same name, so it can take the slot without disturbing the sort order.
    objects_.items[i] = object;
    return;
  }
  objects_.insert(object->name(), object);
}

LIBOBJ* LIBCACHE::read_object(const char* name, LIBFILE& library, const LIBDIRENTRY& entry)
{
  std::unique_ptr<BYTEBUF> record = library.read_record(&entry);
  if (!record) return nullptr;
  std::unique_ptr<LIBOBJ> object(factory_(name));
  object->time_stamp = entry.stamp;
  // The trap turns an error raised while reading into a code, so the partly read object is freed
  // on return and the caller sees only null.
  std::int32_t code = ERRTRAP::protect([&] {
    RECCURSOR cursor(record->begin(), library.version() >= 300 ? 1 : 0, record->size());
    object->read(cursor);
  });
  if (code) {
    // A corrupt record: the object counts as missing.
    const char* detail = corrupt_detail(ERRTRAP::message());
    gfx_message('A', "%s: %s %s, record at offset %s: %s", file_part(library.path()), name[0] == '[' ? "pinout" : kind_,
                name, thousands(entry.offset).c_str(), detail);
    return nullptr;
  }
  return object.release();
}

LIBOBJ* LIBCACHE::find(const char* name, LIBFILE* library, bool reload)
{
  if (!name) return nullptr;
  LIBOBJ* cached = static_cast<LIBOBJ*>(objects_.find(name));
  if (cached && !reload) return cached;
  if (previewing()) {
    for (auto& o : scratch_)
      if (std::strcmp(o->name(), name) == 0) return o.get();
  }
  const LIBDIRENTRY* entry = nullptr;
  LIBMEMBER* member = nullptr;
  if (library) {
    entry = library->find(name);
  } else if (set_ && set_->find_newest(name, &entry, &member)) {
    library = &member->file;
  }
  if (!entry || !library) return cached && !reload ? cached : nullptr;
  LIBOBJ* object = read_object(name, *library, *entry);
  // When a reload fails, the caller gets null but the cached object has not been touched.
  if (!object) return nullptr;
  if (previewing()) {
    // The scratch list owns the object, so the pointer is good only until the outermost preview
    // ends.
    scratch_.emplace_back(object);
    return object;
  }
  insert(object);
  return object;
}

// Takes the object over and returns the one to use. If "AMP" is held and a different "AMP"
// arrives, they become "AMP#1" and "AMP#2"; if "AMP#3" is the highest held, the new one becomes
// "AMP#4". With no relative in the cache it keeps its name.
LIBOBJ* LIBCACHE::add_version(LIBOBJ* object)
{
  const std::string base = version_base(object->name());
  const std::vector<std::uint8_t> mine = stored_bytes(*object);
  // The highest version decides the next number; a lone unnumbered one becomes #1.
  LIBOBJ* plain = nullptr;
  long highest = 0;
  for (std::int32_t i = 0; i < objects_.count; ++i) {
    LIBOBJ* held = objects_.at(i);
    if (!same_base(version_base(held->name()), base)) continue;
    // The same content is already held: the new object is deleted, so the caller must go on with
    // the returned pointer.
    if (stored_bytes(*held) == mine) {
      delete object;
      return held;
    }
    const char* hash = std::strrchr(held->name(), '#');
    if (!hash)
      plain = held;
    else if (std::strtol(hash + 1, nullptr, 10) > highest)
      highest = std::strtol(hash + 1, nullptr, 10);
  }
  if (highest > 0) {
    object->set_name(version_name(base, highest + 1).c_str());
  } else if (plain) {
    // The list is sorted by the object's name, so it is taken out before the rename and inserted
    // again after it.
    objects_.remove_at(objects_.find_index(plain->name()));
    plain->set_name(version_name(base, 1).c_str());
    insert(plain);
    object->set_name(version_name(base, 2).c_str());
  }
  insert(object);
  return object;
}

void LIBCACHE::collect_outdated(std::vector<LIBOBJ*>& list) const
{
  if (!set_) return;
  for (std::int32_t i = 0; i < objects_.count; ++i) {
    const LIBDIRENTRY* entry = nullptr;
    // Only a strictly newer library stamp counts; names the set does not have are passed over.
    if (set_->find_newest(objects_.at(i)->name(), &entry, nullptr) && entry->stamp > objects_.at(i)->time_stamp)
      list.push_back(objects_.at(i));
  }
}

void LIBCACHE::purge_unused(const SORTARRAY& used)
{
  // Walking backwards keeps the indexes still to be visited unchanged by each removal.
  for (std::int32_t i = objects_.count - 1; i >= objects_.fixed_count; --i) {
    if (used.find(objects_.at(i)->name())) continue;
    delete static_cast<LIBOBJ*>(objects_.remove_at(i));
  }
  // Retired objects are deleted here whether or not their names are in used, so no pointer to one
  // may be held past this call.
  retired_.clear();
}

void LIBCACHE::clear()
{
  for (std::int32_t i = objects_.count - 1; i >= objects_.fixed_count; --i)
    delete static_cast<LIBOBJ*>(objects_.remove_at(i));
  retired_.clear();
  alerted.clear();
}

void LIBCACHE::preview(const char* name, LIBFILE& library, SGDVC& device)
{
  std::unique_ptr<BYTEBUF> record = library.load_object(name);
  if (!record) return;
  const LIBDIRENTRY* entry = library.find(name);
  ++preview_depth;
  // Read directly rather than through find, so the drawn object enters neither list and is deleted
  // here; objects it looks up meanwhile go to scratch.
  LIBOBJ* object = read_object(name, library, *entry);
  if (object) {
    object->draw(PLACEMENT_IDENTITY, device);
    delete object;
  }
  // Every cache is swept, since the object may have looked up others in a different cache than
  // this one.
  if (--preview_depth == 0)
    for (LIBCACHE* c : caches()) c->scratch_.clear();
}

void LIBCACHE::save(STREAM& stream) const
{
  write_int16(BLOCK_MARKER, stream);
  for (std::int32_t i = 0; i < objects_.count; ++i) {
    const LIBOBJ* object = objects_.at(i);
    write_pstring(object->name(), stream);
    write_int32(static_cast<std::int32_t>(object->time_stamp), stream);
    BYTEBUF buffer(4096, 1);
    object->write(buffer);
    buffer.save(stream);
  }
  // A zero byte reads back as an empty name, which ends the block.
  stream.putc(0);
}

void LIBCACHE::load(STREAM& stream, std::int32_t wide)
{
  std::uint16_t first = static_cast<std::uint16_t>(read_int16(stream, "a cache block"));
  bool stamped = first == BLOCK_MARKER;
  if (!stamped && first == 0) return;
  // With the marker, left stays at -1 and only the empty name ends the loop; otherwise the first
  // word is the number of objects, so 3 stops after three records.
  std::int64_t left = stamped ? -1 : first;
  while (left != 0) {
    char name[256];
    read_pstring(name, stream);
    if (!name[0]) break;
    // The counted form carries no stamps, so its objects are taken as current at loading time.
    std::uint32_t stamp = stamped ? static_cast<std::uint32_t>(read_int32(stream, "a time stamp")) : LIBFILE::now();
    BYTEBUF buffer(4096, wide);
    buffer.load(stream);
    // Counted before the duplicate test, so that records passed over are included.
    if (left > 0) --left;
    if (objects_.find(name)) continue;  // the record is consumed, the cached object kept
    std::unique_ptr<LIBOBJ> object(factory_(name));
    object->time_stamp = stamp;
    RECCURSOR cursor(buffer);
    object->read(cursor);
    insert(object.release());
  }
}

LIBSET& device_library_set()
{
  // Allocated once and not deleted, as are the other set and both caches, so they remain usable
  // while other statics are destroyed at exit.
  static LIBSET* set = new LIBSET(10);
  return *set;
}

LIBSET& symbol_library_set()
{
  static LIBSET* set = new LIBSET(10);
  return *set;
}

LIBCACHE& device_cache()
{
  static LIBCACHE* cache = new LIBCACHE(100, make_library_object, &device_library_set(), "device");
  return *cache;
}

LIBCACHE& symbol_library_cache()
{
  static LIBCACHE* cache = new LIBCACHE(50, SYMBOLDEF::make_empty, &symbol_library_set(), "symbol");
  return *cache;
}

void install_library_caches() { set_symbol_cache(&symbol_library_cache()); }

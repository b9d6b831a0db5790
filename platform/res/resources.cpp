// The registered resource sets and the lookups of the Win32 resource calls.
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "platform/base/clock.h"
#include "platform/res/res.h"
#include "platform/res/resread.h"

namespace {
struct RES_SET {
  HINSTANCE instance;
  const BYTE* image;
  bool program;  // the program's own: unregister_resources leaves it
  std::vector<RES_ENTRY> entries;
};

// A deque: found entries are handed out as HRSRC and must not move.
std::deque<RES_SET>& sets()
{
  static std::deque<RES_SET> all;
  return all;
}

bool same_text(const std::string& a, const char* b)
{
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A name as the calls take it: MAKEINTRESOURCE, "#123", or a text.
bool matches(WORD id, const std::string& text, LPCSTR want)
{
  if (IS_INTRESOURCE(want)) return text.empty() && id == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(want));
  if (want[0] == '#') return text.empty() && id == static_cast<WORD>(std::strtoul(want + 1, nullptr, 10));
  return !text.empty() && same_text(text, want);
}

bool add_set(HINSTANCE instance, const BYTE* image, std::size_t size, bool program, std::string* error)
{
  register_platform_resources();
  std::vector<RES_ENTRY> entries;
  std::string why;
  if (!read_res(image, size, entries, why)) {
    if (error) *error = why;
    return false;
  }
  sets().push_back(RES_SET{instance, image, program, std::move(entries)});
  return true;
}
}  // namespace

bool register_resources(HINSTANCE instance, const BYTE* image, std::size_t size, std::string* error)
{
  return add_set(instance, image, size, false, error);
}

bool register_program_resources(HINSTANCE instance, const BYTE* image, std::size_t size)
{
  for (const RES_SET& s : sets())
    if (s.program && s.instance == instance && s.image == image) return true;
  return add_set(instance, image, size, true, nullptr);
}

void unregister_resources(HINSTANCE instance)
{
  // Entries stay addressable for handles already given out; only the set is emptied.
  for (RES_SET& s : sets())
    if (s.instance == instance && !s.program) s.entries.clear();
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type)
{
  register_platform_resources();
  if (name && type) {
    // The newest set first, so a test's set can stand in for the program's.
    for (auto s = sets().rbegin(); s != sets().rend(); ++s) {
      if (s->instance != instance) continue;
      for (const RES_ENTRY& e : s->entries)
        if (matches(e.type_id, e.type_name, type) && matches(e.name_id, e.name, name))
          return reinterpret_cast<HRSRC>(const_cast<RES_ENTRY*>(&e));
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

const RES_ENTRY* resource_entry(HRSRC resource) { return reinterpret_cast<const RES_ENTRY*>(resource); }

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
  const RES_ENTRY* e = resource_entry(resource);
  return e ? reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(e->data)) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return reinterpret_cast<LPVOID>(data); }

DWORD SizeofResource(HINSTANCE, HRSRC resource)
{
  const RES_ENTRY* e = resource_entry(resource);
  return e ? e->size : 0;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  // Strings come sixteen to a block; block n + 1 holds ids 16n to 16n + 15,
  // each a 16-bit length and that many code units.
  HRSRC r = FindResource(instance, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
  if (!r) return 0;
  const RES_ENTRY* e = resource_entry(r);
  RESREAD rd(e->data, e->size);
  for (UINT i = 0; i < (id & 15); ++i) rd.skip(2u * rd.word());
  WORD length = rd.word();
  if (!rd.ok() || length == 0) return 0;
  int n = 0;
  for (WORD i = 0; i < length && n < size - 1; ++i) {
    WORD u = rd.word();
    if (!rd.ok()) break;
    buffer[n++] = narrow_unit(u);
  }
  buffer[n] = 0;
  return n;
}

// The .res reader: a 32-bit resource file is a run of entries, each a header
// (data size, header size, type, name, aligned fixed fields) followed by its
// data padded to four bytes. The first entry of a file is an empty marker.
#include <cstdio>

#include "platform/res/res.h"
#include "platform/res/resread.h"

namespace {
std::string at_offset(const char* what, std::size_t offset)
{
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s at offset %zu", what, offset);
  return buf;
}
}  // namespace

bool read_res(const BYTE* image, std::size_t size, std::vector<RES_ENTRY>& out, std::string& error)
{
  out.clear();
  std::size_t pos = 0;
  while (pos < size) {
    RESREAD r(image, size, pos);
    DWORD data_size = r.dword();
    DWORD header_size = r.dword();
    if (!r.ok() || header_size < 32 || header_size > size - pos) {
      error = at_offset("corrupt resource header", pos);
      out.clear();
      return false;
    }
    // The header's own fields must lie inside its stated size.
    RESREAD h(image, pos + header_size, pos + 8);
    RES_ENTRY e;
    h.id(&e.type_id, &e.type_name);
    h.id(&e.name_id, &e.name);
    h.align(4);
    h.dword();  // data version
    h.word();   // memory flags
    e.language = h.word();
    h.dword();  // version
    h.dword();  // characteristics
    if (!h.ok()) {
      error = at_offset("corrupt resource header", pos);
      out.clear();
      return false;
    }
    std::size_t data_at = pos + header_size;
    if (data_size > size - data_at) {
      error = at_offset("resource data runs past the end", pos);
      out.clear();
      return false;
    }
    e.data = image + data_at;
    e.size = data_size;
    bool marker = data_size == 0 && e.type_id == 0 && e.type_name.empty() && e.name_id == 0 && e.name.empty();
    if (!marker) out.push_back(std::move(e));
    std::size_t next = data_at + data_size;
    next += (4 - next % 4) % 4;
    pos = next;
  }
  return true;
}

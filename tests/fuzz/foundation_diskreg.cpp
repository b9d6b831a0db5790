// Settings files from outside: the reader must refuse what it cannot hold without
// crashing, and whatever it takes must write out and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/diskreg.h"

namespace {

void walk(DISKREG& reg)
{
  for (int i = 0; i < reg.list.count; i++) {
    DISKREGITEM* item = reg.list.at(i);
    if (item->type == REGTYPE_KEY) {
      walk(*item->data.key);
      continue;
    }
    std::uint8_t buf[64];
    int size = reg.value_size("", item->name);
    int got = reg.read_value("", item->name, item->type, buf, sizeof buf);
    if (size < 0 || (size <= static_cast<int>(sizeof buf) && got != size)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  DISKREG reg;
  if (!reg.read_file(data, size)) return 0;
  walk(reg);
  std::vector<std::uint8_t> once = reg.write_file();
  DISKREG again;
  if (!again.read_file(once.data(), once.size()) || again.write_file() != once) std::abort();
  return 0;
}

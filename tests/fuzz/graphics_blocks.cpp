// Style blocks, style lists and path blocks from outside data: each reader
// either takes the block or raises the stream error, never reads past it,
// and what it took writes back to a block it reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/reccursor.h"
#include "graphics/builtin_styles.h"
#include "graphics/gstyle.h"
#include "graphics/pathdata.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

// A record of the block alone: a 32-bit prefix counting itself, then the block.
template <class WRITE>
std::vector<uint8_t> record_of(WRITE&& write)
{
  BYTEBUF buf(64, 1);
  buf.append(4);
  write(buf);
  const uint32_t size = uint32_t(buf.size());
  uint8_t* b = buf.begin();
  b[0] = uint8_t(size);
  b[1] = uint8_t(size >> 8);
  b[2] = uint8_t(size >> 16);
  b[3] = uint8_t(size >> 24);
  return std::vector<uint8_t>(b, b + size);
}

template <class READ>
int32_t read_record(const uint8_t* data, size_t size, READ&& read, int32_t wide = 1)
{
  return ERRTRAP::protect([&] {
    RECCURSOR cursor(data, wide, int64_t(size));
    cursor.take(wide ? 4 : 2);
    read(cursor);
  });
}

void path_block(const uint8_t* data, size_t size)
{
  PATHDATA path;
  if (read_record(data, size, [&](RECCURSOR& c) { path.parse_block(c); }) != 0) {
    check(path.count() == 0);
    return;
  }
  std::vector<uint8_t> again = record_of([&](BYTEBUF& b) { path.append_block(b); });
  PATHDATA copy;
  check(read_record(again.data(), again.size(), [&](RECCURSOR& c) { copy.parse_block(c); }) == 0);
  check(copy.count() == path.count());
  for (int32_t i = 0; i < path.count(); ++i) check(copy.point(i) == path.point(i));
  // A path taken in must survive the operations the editor runs on it.
  copy.update_box();
  int32_t limit = -1;
  copy.hit_test(IPOINT{0, 0}, limit);
  if (copy.normalise()) {
    copy.delete_handle(copy.count() - 1);
    if (copy.count() > 1) copy.insert_handle(1, copy.point(0), 1);
  }
}

template <class STYLE, class LIST>
void style_block(const uint8_t* data, size_t size, const LIST& list, int32_t wide = 1)
{
  STYLE style;
  if (read_record(
          data, size, [&](RECCURSOR& c) { style.parse_block(c, list); }, wide) != 0)
    return;
  std::vector<uint8_t> again = record_of([&](BYTEBUF& b) { style.append_block(b); });
  check(int32_t(again.size()) == 4 + style.block_size());
  STYLE copy;
  check(read_record(again.data(), again.size(), [&](RECCURSOR& c) { copy.parse_block(c, list); }) == 0);
}

template <class LIST>
void style_list(const uint8_t* data, size_t size)
{
  if (size == 0) return;
  // Over the built-in entries, so names that match them replace their styles.
  LIST list;
  if constexpr (std::is_same_v<LIST, GSTYLELIST>)
    list.load_table(builtin_gstyles(), -1);
  else
    list.load_table(builtin_tstyles(), -1);
  std::vector<uint8_t> bytes(data, data + size);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  if (ERRTRAP::protect([&] { list.read(in); }) != 0) return;
  MEMSTREAM out;
  list.write(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool loaded = [] {
    load_builtin_styles();
    return true;
  }();
  (void)loaded;
  if (size < 1 || size > 1 << 16) return 0;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 7) {
    case 0:
      path_block(rest, n);
      break;
    case 1:
      style_block<GSTYLE>(rest, n, global_gstyles());
      break;
    case 2:
      style_block<TSTYLE>(rest, n, global_tstyles());
      break;
    case 3:
      style_list<GSTYLELIST>(rest, n);
      break;
    case 4:
      style_list<TSTYLELIST>(rest, n);
      break;
    // Style blocks inside records with a 16-bit prefix.
    case 5:
      style_block<GSTYLE>(rest, n, global_gstyles(), 0);
      break;
    default:
      style_block<TSTYLE>(rest, n, global_tstyles(), 0);
      break;
  }
  return 0;
}

// The design layer's own configuration section, until the editor installs
// its reader and writer: the 640-byte block is kept whole as it was read and
// written back unchanged, and the global style lists are written and read.
// A new design's block is all zeros, which the editor's reader takes as "no
// block of ours" and so keeps its built-in values.
#include <cstring>

#include "design/dsnfile.h"
#include "foundation/stream.h"
#include "graphics/stylelist.h"

DESIGNCONFIG_IO design_config_io;

namespace {

constexpr int32_t BLOCK_SIZE = 640;

uint8_t* kept_block()
{
  static uint8_t block[BLOCK_SIZE];
  return block;
}

}  // namespace

void write_kept_design_config(STREAM& stream)
{
  write_int32(BLOCK_SIZE, stream);
  stream.write(kept_block(), BLOCK_SIZE);
  global_gstyles().write(stream);
  global_tstyles().write(stream);
}

void read_kept_design_config(STREAM& stream)
{
  const uint32_t size = uint32_t(read_int32(stream, "the design configuration's size"));
  const int64_t start = stream.tell();
  stream.seek(0, 2);
  const int64_t left = stream.tell() - start;
  stream.seek(start, 0);
  if (int64_t(size) > left)
    raise_stream_error(stream, "the design configuration claims %u bytes, %lld are left", size, (long long)left);
  if (size == uint32_t(BLOCK_SIZE))
    stream.read_exact(kept_block(), BLOCK_SIZE, "the design configuration");
  else
    stream.seek(start + size, 0);
  global_gstyles().read(stream);
  global_tstyles().read(stream);
}

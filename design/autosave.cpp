/*
 * Saves a design snapshot followed by its file name and the name's offset, and reads them back.
 * The writer builds the record in memory, so a failed save puts nothing in the stream.
 * autosave_name works from the end and moves the position, so the stream must be set back to the
 * snapshot before recover_from_autosave.
 */
#include "design/autosave.h"

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "foundation/memstream.h"
#include "platform/base/lebytes.h"

#include <cstdint>

int write_autosave_record(DESIGNDOC& design, STREAM& stream)
{
  MEMSTREAM out;
  if (!save_to_stream(design, out)) return 0;
  // The offset counts from the start of the stream: a 1000-byte snapshot written at position 0
  // puts the name at 1000.
  const std::int64_t at = stream.tell() + out.size();
  // The name's length must fit in one byte and the offset in a signed 32-bit number.
  if (design.file_name.size() > 255 || at > INT32_MAX) return 0;
  write_pstring(design.file_name.c_str(), out);
  write_int32(std::int32_t(at), out);
  return stream.write(out.buffer(), out.size()) == out.size() ? 1 : 0;
}

std::string autosave_name(STREAM& stream)
{
  // The two kinds of stream answer a seek differently: the position tells.
  stream.seek(0, 2);
  const std::int64_t size = stream.tell();
  // The lone 4-byte 0 ends here, being shorter than offset, length byte and snapshot need.
  if (size < 4 + 1 + 4) return {};
  stream.seek(size - 4, 0);
  unsigned char tail[4];
  if (stream.read(tail, 4) != 4) return {};
  const std::uint32_t at = get_le32(tail);
  if (std::int64_t(at) + 1 > size - 4) return {};
  stream.seek(at, 0);
  const int length = stream.getc();
  // The name must end exactly where the offset begins: 5 characters at 1000 need a size of 1010.
  if (length <= 0 || std::int64_t(at) + 1 + length != size - 4) return {};
  char name[256];
  if (stream.read(name, length) != length) return {};
  return std::string(name, std::size_t(length));
}

int recover_from_autosave(DESIGNDOC& design, const char* name, STREAM& stream)
{
  design.reset(name);
  const int result = load_from_stream(design, stream);
  // Set after the load, so the given name holds whatever the snapshot brought with it.
  design.file_name = name;
  design_lock().set_name(name, "SDF");
  design_lock().acquire(1);
  return result;
}

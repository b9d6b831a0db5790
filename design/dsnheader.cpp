// The design header's 168 bytes, field by field.
#include <cstring>

#include "design/designdoc.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"

namespace {

// The whole array goes out, bytes after the terminator included, and the last byte is forced to
// zero, so at most N - 1 characters survive. N comes from the field's declaration, so a field must
// fit the gap to the next offset used in write: the title has 32 bytes, from 0 to 32.
template <size_t N>
void put_text(uint8_t* out, const char (&field)[N])
{
  std::memcpy(out, field, N);
  out[N - 1] = 0;
}

template <size_t N>
void get_text(char (&field)[N], const uint8_t* in)
{
  std::memcpy(field, in, N);
  field[N - 1] = 0;
}

}  // namespace

// The offsets are the stored layout and must stay the same as those in read. The last value starts
// at 164 and takes 4 bytes, which ends the 168.
void DSNHEADER::write(STREAM& stream) const
{
  uint8_t b[SIZE] = {};
  put_text(b + 0, title);
  put_text(b + 32, document);
  put_text(b + 54, revision);
  put_text(b + 58, author);
  put_text(b + 90, created_text);
  put_text(b + 118, modified_text);
  put_le16(b + 146, version);
  put_le16(b + 148, format);
  put_le16(b + 150, unused);
  put_le32(b + 152, created);
  put_le32(b + 156, modified);
  put_le16(b + 160, last_sheet_number);
  put_le16(b + 162, global_power);
  put_le32(b + 164, zero);
  stream.write(b, SIZE);
}

void DSNHEADER::read(STREAM& stream)
{
  uint8_t b[SIZE];
  stream.read_exact(b, SIZE, "the design header");
  get_text(title, b + 0);
  get_text(document, b + 32);
  get_text(revision, b + 54);
  get_text(author, b + 58);
  get_text(created_text, b + 90);
  get_text(modified_text, b + 118);
  version = get_le16(b + 146);
  format = get_le16(b + 148);
  unused = get_le16(b + 150);
  created = get_le32(b + 152);
  modified = get_le32(b + 156);
  last_sheet_number = get_le16(b + 160);
  global_power = get_le16(b + 162);
  zero = get_le32(b + 164);
}

/*
 * Holds the properties of a device record in two forms: the text, which goes back into a record,
 * and a dictionary that answers look-ups. load fills both, set_property and delete_property change
 * both, get_property reads the dictionary and pack writes the text. What add_value puts in the
 * dictionary therefore does not reach a packed record.
 */
#include "design/libpropset.h"

#include <cstring>
#include <ostream>

#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"
#include "platform/base/lebytes.h"

namespace {
constexpr const char* SECTION = "COMPONENT";
constexpr std::int32_t WIDTH_MAX = 100;
}  // namespace

LIBPROPSET::LIBPROPSET() : values_(50, DICT_REPLACE_EXISTING) {}

LIBPROPSET::~LIBPROPSET() = default;

std::uint32_t LIBPROPSET::property_offset(const std::uint8_t* record, std::int64_t available)
{
  RECCURSOR cursor(record, 1, available);
  // Skips the first header field; the second holds the offset, where 0 means no block and 1 to 7
  // would point into the header itself.
  cursor.take(4);
  std::uint32_t offset = get_le32(cursor.take(4));
  // The block lies behind the record's own two header fields.
  if (offset != 0 && (offset < 8 || offset > cursor.length()))
    ERRTRAP::throw_error(ERR_STREAM_DATA, "corrupt record: property offset %lu outside its %lu bytes",
                         static_cast<unsigned long>(offset), static_cast<unsigned long>(cursor.length()));
  return offset;
}

bool LIBPROPSET::load(const std::uint8_t* record, std::int64_t available)
{
  std::uint32_t offset = property_offset(record, available);
  if (offset == 0) return false;
  RECCURSOR cursor(record, 1, available);
  cursor.take(offset);
  // Read into a local first, so a block that fails to load leaves text_ as it was.
  PROPTEXT text;
  text.load(cursor);
  text_.assign(text);
  values_.load_section(text_, SECTION);
  return true;
}

std::unique_ptr<BYTEBUF> LIBPROPSET::pack(const std::uint8_t* record, std::int64_t available) const
{
  std::uint32_t offset = property_offset(record, available);
  if (offset == 0) return nullptr;
  auto out = std::make_unique<BYTEBUF>(4096, 1);
  std::memcpy(out->append(static_cast<std::int32_t>(offset)), record, offset);
  text_.save(*out);
  // The first field holds the total length: offset 40 plus 100 bytes of text stores 140.
  put_le32(out->begin(), static_cast<std::uint32_t>(out->size()));
  return out;
}

const char* LIBPROPSET::get_property(const char* name) { return values_.get(name); }

int LIBPROPSET::set_property(const char* name, const char* value, std::int32_t flags)
{
  // The text goes first: when it refuses the value, the dictionary is still unchanged and the two
  // agree.
  if (ERRTRAP::protect([&] { text_.set_value(SECTION, name, value, static_cast<std::uint16_t>(flags)); }))
    return 0;  // a value the text cannot hold
  if (value) {
    values_.add(name, value);
  } else {
    int i = values_.find_index(name);
    if (i >= 0) values_.remove_at(i);
  }
  return 1;
}

int LIBPROPSET::delete_property(const char* name)
{
  text_.delete_value(SECTION, name);
  int i = values_.find_index(name);
  if (i >= 0) values_.remove_at(i);
  return 1;
}

void LIBPROPSET::write_text(std::ostream& out, std::int32_t width) const
{
  if (width > WIDTH_MAX) width = WIDTH_MAX;
  const char* p = text_.text();
  if (!p) return;
  for (; *p; ++p) {
    out << *p;
    // The test of p[1] avoids trailing blanks after a final newline.
    if (*p == '\n' && p[1] && width > 1) out << std::string(static_cast<size_t>(width - 1), ' ');
  }
}

#pragma once
// The component properties of a device record as read from a library (the
// section "COMPONENT" of its property text), behind the property operations
// of sheet objects, so that an import script can change them in the library
// and a dump can print them. The owner may add look-up values (LIBRARY,
// DEVICE, LIB) that scripts test but that never enter the text.
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "design/proptarget.h"
#include "foundation/bytebuf.h"
#include "foundation/proptext.h"
#include "foundation/strdict.h"

class LIBPROPSET : public PROPTARGET {
 public:
  LIBPROPSET();
  ~LIBPROPSET();

  // True when the record has a property block: its text is read and the
  // section's entries become the look-up values. A record without one
  // changes nothing; a block that does not fit raises ERR_STREAM_DATA.
  bool load(const std::uint8_t* record, std::int64_t available);
  // The record with the current property text in place of its block, its
  // length updated; null when the record has no property block.
  std::unique_ptr<BYTEBUF> pack(const std::uint8_t* record, std::int64_t available) const;

  const char* get_property(const char* name) override;
  int set_property(const char* name, const char* value, std::int32_t flags) override;
  int delete_property(const char* name) override;
  // A value for scripts only.
  void add_value(const char* name, const char* value) { values_.add(name, value); }

  // The whole text, each line after the first indented by width - 1 blanks
  // (width at most 100).
  void write_text(std::ostream& out, std::int32_t width) const;

  const PROPTEXT& text() const { return text_; }

 private:
  // The property offset of a record, 0 when it has none.
  static std::uint32_t property_offset(const std::uint8_t* record, std::int64_t available);

  PROPTEXT text_;
  STRDICT values_;
};

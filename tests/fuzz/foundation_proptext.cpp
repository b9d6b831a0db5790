// Property text from outside data: every operation runs over any text without
// fault, a section read out and put back is stable, and a value set in a
// section reads back from that section as given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/errtrap.h"
#include "foundation/proptext.h"
#include "foundation/strdict.h"

namespace {

void check(bool ok)
{
  if (!ok) std::abort();
}

std::string text_of(const PROPTEXT& p) { return p.text() ? p.text() : ""; }

// A name or section made of letters and digits from the input, never empty.
std::string word(const std::uint8_t* p, size_t n)
{
  std::string w = "N";
  for (size_t i = 0; i < n && i < 20; ++i) w += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[p[i] % 37];
  return w;
}

std::string section_of(const PROPTEXT& p, const char* section)
{
  std::ostringstream out;
  p.get_section(section, out);
  return out.str();
}

void put(PROPTEXT& p, const char* section, const std::string& content)
{
  std::istringstream in(content);
  p.put_section(section, in);
}

void exercise(const std::uint8_t* data, size_t size)
{
  // Layout: one control byte, four bytes for the name and section, then
  // a value up to the first NUL and the text after it.
  if (size < 5) return;
  const std::uint8_t control = data[0];
  const std::string name = word(data + 1, 2);
  const std::string section = word(data + 3, 2);
  const char* rest = reinterpret_cast<const char*>(data + 5);
  const size_t rest_size = size - 5;
  const char* nul = static_cast<const char*>(std::memchr(rest, 0, rest_size));
  const std::string value = nul ? std::string(rest, nul) : std::string();
  const std::string text = nul ? std::string(nul + 1, rest + rest_size) : std::string(rest, rest_size);
  if (text.find('\0') != std::string::npos) return;

  PROPTEXT p(text.c_str());
  const char* s = (control & 1) ? nullptr : section.c_str();

  // Lookups and the dictionary never fault.
  p.find_value(name.c_str());
  STRDICT dict(8, DICT_REPLACE_EXISTING);
  dict.load_section(p, s);

  // Reading a section out and putting it back settles after one pass.
  put(p, s, section_of(p, s));
  const std::string settled = text_of(p);
  put(p, s, section_of(p, s));
  check(text_of(p) == settled);

  // A value the text can hold reads back from its section as given.
  const std::uint16_t flags = (control >> 1) & 7;
  std::int32_t code = ERRTRAP::protect([&] { p.set_value(s, name.c_str(), value.c_str(), flags); });
  if (code == ERR_PROPERTY_TEXT) return;
  check(code == 0);
  size_t lead = 0;
  while (lead < value.size() && std::strchr(" \t\v\f", value[lead])) ++lead;
  PROPTEXT only(section_of(p, s).c_str());
  const char* back = only.find_value(name.c_str());
  check(back && value.compare(lead, std::string::npos, back) == 0);

  // Every other change runs too.
  switch ((control >> 4) & 3) {
    case 0:
      p.delete_value(s, name.c_str());
      check(PROPTEXT(section_of(p, s).c_str()).find_value(name.c_str()) == nullptr);
      break;
    case 1:
      code = ERRTRAP::protect([&] { p.rename_value(s, name.c_str(), "RENAMED"); });
      check(code == 0 || code == ERR_PROPERTY_TEXT);
      break;
    default:
      code = ERRTRAP::protect([&] { p.set_value_flags(s, name.c_str(), control >> 6); });
      check(code == 0 || code == ERR_PROPERTY_TEXT);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 1 << 16) return 0;
  const std::int32_t code = ERRTRAP::protect([&] { exercise(data, size); });
  check(code == 0);
  return 0;
}

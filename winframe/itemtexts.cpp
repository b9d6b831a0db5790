/*
 * Turns item tables reached through raw pointers into strings the caller owns, and such strings
 * back into a table of addresses.
 */
#include "winframe/itemtexts.h"

#include <cstring>

#include "winframe/form.h"

std::vector<std::string> item_texts_from_args(FORM* form, char source)
{
  if (source != 'D' && source != 'W') return {};
  auto table = form->next_pointer<const char* const>();
  int n = 0;
  if (source == 'D') {
    // The count is taken before the table is tested, so a null table still uses up both arguments.
    auto* pn = form->next_pointer<int>();
    n = pn ? *pn : 0;
  } else {
    n = static_cast<int>(form->next_value());
  }
  if (!table) return {};
  // Here the table's own address is that of the first packed text.
  if (n < 0) return unpack_texts(reinterpret_cast<const char*>(table), 0, -1);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(table[i] ? table[i] : "");
  return out;
}

std::vector<std::string> unpack_texts(const char* texts, int item_length, int count)
{
  std::vector<std::string> out;
  const char* p = texts;
  for (int i = 0; p && (count < 0 || i < count); ++i) {
    std::size_t len = item_length > 0 ? strnlen(p, static_cast<std::size_t>(item_length)) : std::strlen(p);
    // With a count given, empty texts are kept as items.
    if (count < 0 && len == 0) break;
    out.emplace_back(p, len);
    p += item_length > 0 ? static_cast<std::size_t>(item_length) : len + 1;
  }
  return out;
}

std::vector<std::uintptr_t> text_table(const std::vector<std::string>& texts)
{
  std::vector<std::uintptr_t> table;
  table.reserve(texts.size());
  // These addresses hold only while the strings live unchanged.
  for (const std::string& s : texts) table.push_back(reinterpret_cast<std::uintptr_t>(s.c_str()));
  return table;
}

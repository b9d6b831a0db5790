// Menus from menu resources: the classic template (version 0), a header and
// then items, each a flags word, a command id unless it opens a popup, and a
// NUL-terminated 16-bit text; MF_END closes a level. Texts become Latin-1,
// other characters '?'.
#include <cstdio>
#include <string>

#include "platform/base/clock.h"
#include "platform/res/res.h"
#include "platform/res/resread.h"
#include "platform/user/menu_internal.h"

namespace {
constexpr int deepest = 16;

std::string latin1_text(RESREAD& r)
{
  std::u16string units;
  r.text(&units);
  std::string out;
  for (char16_t u : units) out.push_back(u > 0xFF ? '?' : static_cast<char>(u));
  return out;
}

// Reads one level into `menu`; false with `error` set on a refusal.
bool read_level(RESREAD& r, HMENU menu, int depth, std::string& error)
{
  if (depth > deepest) {
    error = "popups nested deeper than " + std::to_string(deepest) + " at offset " + std::to_string(r.pos());
    return false;
  }
  for (;;) {
    std::size_t at = r.pos();
    if (!r.left()) {
      error = "level not closed by its last item at offset " + std::to_string(at);
      return false;
    }
    WORD flags = r.word();
    if (flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_END |
                  MF_RIGHTJUSTIFY | MF_SEPARATOR)) {
      error = "unknown item flags " + std::to_string(flags) + " at offset " + std::to_string(at);
      return false;
    }
    WORD id = (flags & MF_POPUP) ? 0 : r.word();
    std::string text = latin1_text(r);
    if (!r.ok()) {
      error = "item runs past the end at offset " + std::to_string(at);
      return false;
    }
    UINT item_flags = flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!read_level(r, sub, depth + 1, error)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(menu, item_flags, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      // windres writes MENUITEM SEPARATOR as an item with no id and no text.
      if (id == 0 && text.empty()) item_flags |= MF_SEPARATOR;
      AppendMenu(menu, item_flags, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}
}  // namespace

HMENU load_menu_template(const BYTE* data, std::size_t size, std::string* error)
{
  std::string why;
  RESREAD r(data, size);
  WORD version = r.word();
  WORD header = r.word();
  HMENU menu = nullptr;
  if (!r.ok()) {
    why = "header runs past the end";
  } else if (version != 0) {
    why = "menu template version " + std::to_string(version) + " is not read";
  } else {
    r.skip(header);
    if (!r.ok()) {
      why = "header size " + std::to_string(header) + " runs past the end";
    } else {
      menu = CreateMenu();
      if (!read_level(r, menu, 0, why)) DestroyMenu(menu), menu = nullptr;
    }
  }
  if (!menu && error) *error = why;
  return menu;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
  HRSRC found = FindResource(instance, name, RT_MENU);
  const RES_ENTRY* entry = found ? resource_entry(found) : nullptr;
  if (!entry) return nullptr;
  std::string error;
  HMENU menu = load_menu_template(entry->data, entry->size, &error);
  if (!menu) {
    std::string label = entry->name.empty() ? std::to_string(entry->name_id) : entry->name;
    std::fprintf(stderr, "Bad menu resource %s: %s\n", label.c_str(), error.c_str());
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  return menu;
}

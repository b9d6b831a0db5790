// The reader of dialog templates (DLGTEMPLATE with DLGITEMTEMPLATE items),
// shared by the dialog manager, the form builder and the build check. Every
// field is read with a bounds check; texts are narrowed by narrow_unit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"

struct DLGITEM_INFO {
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  WORD class_ordinal = 0;  // 0x80-0x85 for the stock classes, 0 when named
  std::string class_name;
  WORD title_ordinal = 0;  // a title given as an ordinal (an icon's resource number)
  std::string title;       // narrowed
  std::u16string title_units;
  std::size_t offset = 0;  // of the item in the template
};

struct DLGTEMPLATE_INFO {
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD menu_ordinal = 0;
  std::string menu;
  WORD class_ordinal = 0;
  std::string class_name;
  std::string caption;
  std::u16string caption_units;
  WORD points = 0;  // with DS_SETFONT
  std::string face;
  std::vector<DLGITEM_INFO> items;
};

constexpr DWORD DS_SETFONT_BIT = 0x40;

// False for an extended template (error "extended dialog template") or one
// whose fields run past `size` (the error names the offset).
bool read_dialog_template(const BYTE* data, std::size_t size, DLGTEMPLATE_INFO& out, std::string& error);

// The stock class of an item: its ordinal's name ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX"), else its class name.
std::string item_class_name(const DLGITEM_INFO& item);

// Writes a dialog template field by field, as windres lays one out: the
// header, then each item on a 4-byte boundary. Texts are 8-bit, each byte one
// code unit. Used for dialogs made in code (message boxes) and by tests.
class DLGTEMPLATE_WRITER {
 public:
  DLGTEMPLATE_WRITER(DWORD style, DWORD ex_style, short x, short y, short cx, short cy, const char* caption,
                     WORD points = 0, const char* face = nullptr);
  // `class_ordinal` 0x80-0x85, or 0 with `class_name`; a title ordinal (an
  // icon's number) when `title` is null.
  void item(DWORD style, DWORD ex_style, short x, short y, short cx, short cy, WORD id, WORD class_ordinal,
            const char* class_name, const char* title, WORD title_ordinal = 0);
  const std::vector<BYTE>& bytes();

 private:
  void u16(unsigned v);
  void u32(DWORD v);
  void text(const char* t);
  std::vector<BYTE> out_;
  WORD count_ = 0;
};

// The table of stock window classes.
#include "platform/user/stock.h"

#include "platform/user/dialog_internal.h"

#include <strings.h>

#include <iterator>

namespace {
// Room for one pointer per window: 8 bytes on a 64-bit build.
constexpr int pointer_extra = static_cast<int>(sizeof(void*));

// stock_class hands out pointers into this static array, so they stay good for the whole run.
const STOCK_CLASS classes[] = {
    {"ScrollBar", scrollbar_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, pointer_extra, false},
    {"Edit", edit_proc, CS_DBLCLKS, pointer_extra, true},
    {"ListBox", listbox_proc, CS_DBLCLKS, pointer_extra, false},
    {"Button", button_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, pointer_extra, false},
    {"Static", static_proc, CS_DBLCLKS, pointer_extra, false},
    {"#32770", DefDlgProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, false},
    {"ComboBox", combobox_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, pointer_extra, false},
    {"ComboLBox", combolbox_proc, CS_DBLCLKS, pointer_extra, false},
};
}  // namespace

const STOCK_CLASS* stock_class(LPCSTR name)
{
  // A class may be named by a small integer cast to a pointer; strcasecmp would read that number
  // as an address, so it is turned away first.
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (const STOCK_CLASS& c : classes)
    if (strcasecmp(c.name, name) == 0) return &c;
  return nullptr;
}

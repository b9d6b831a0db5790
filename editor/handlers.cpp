/*
 * Finds the function that handles a dialog or a tabbed form's page from the resource's name. Two
 * constant tables pair names with handlers, and both lookups fetch their table and run the same
 * binary search over it, so a row out of order can make names unreachable. install_dialog_handlers
 * puts the lookups into the form builder's hooks and then registers the dialog templates.
 */
#include "editor/handlers.h"

#include <cstring>

#include "editor/handlers_forms.h"
#include "editor/prefs_commands.h"
#include "graphics/styledlg.h"
#include "platform/res/res.h"
#include "winframe/appldata.h"
#include "winframe/tabform.h"
#include "winframe/tabform.h"

extern const unsigned char talo_res_prefs[];
extern const std::size_t talo_res_prefs_size;

namespace {

// Kept in order under dialog_name_compare; later issues add their rows in place.
const DLGHANDLER dialog_rows[] = {
    {"block_edit", block_edit_form},
    {"cfg_bom", bom_scripts_form},
    {"sm_edit_gsa", edit_gstyle_handler},
    {"sm_edit_gsp", edit_gstyle_handler},
    {"sm_edit_ngs", edit_global_gstyles_handler},
    {"sm_edit_nts", edit_global_tstyles_handler},
    {"sm_edit_ts", edit_tstyle_page_handler},
    {"talo_iif", system_info_form},
    {"talo_ttl", title_form},
    {"text_edit", edit_text_handler},
};

// The style editors' pages.
const DLGHANDLER tab_rows[] = {
    {"sm_edit_gsa", edit_gstyle_handler},         {"sm_edit_gsp", edit_gstyle_handler},
    {"sm_edit_ngs", edit_global_gstyles_handler}, {"sm_edit_nts", edit_global_tstyles_handler},
    {"sm_edit_ts", edit_tstyle_page_handler},
};
constexpr std::size_t tab_count = sizeof tab_rows / sizeof tab_rows[0];

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Neither name may be null. Letters fold to lower case, so an underscore sorts before the letters,
// and the unsigned bytes put characters above 127 after ASCII whatever the sign of char.
int dialog_name_compare(const char* a, const char* b)
{
  for (;; a++, b++) {
    const unsigned char x = static_cast<unsigned char>(lower(*a)), y = static_cast<unsigned char>(lower(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

// Looking up "talo_iif" in the ten dialog rows tries row 5 (sm_edit_nts), then row 8 (talo_ttl),
// then finds it in row 7. A null table or name gives null, as does a count of 0.
FORMHANDLER find_handler_in(const DLGHANDLER* rows, std::size_t count, const char* name)
{
  if (!rows || !name) return nullptr;
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    // Halving the distance rather than the sum keeps the index from overflowing.
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = dialog_name_compare(name, rows[mid].name);
    if (c == 0) return rows[mid].handler;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

const DLGHANDLER* dialog_handler_rows(std::size_t* count)
{
  *count = sizeof dialog_rows / sizeof dialog_rows[0];
  return dialog_rows;
}

const DLGHANDLER* tab_page_handler_rows(std::size_t* count)
{
  *count = tab_count;
  return tab_rows;
}

FORMHANDLER find_editor_dialog_handler(const char* name)
{
  std::size_t n = 0;
  const DLGHANDLER* rows = dialog_handler_rows(&n);
  return find_handler_in(rows, n, name);
}

FORMHANDLER find_tab_page_handler(const char* name)
{
  std::size_t n = 0;
  const DLGHANDLER* rows = tab_page_handler_rows(&n);
  return find_handler_in(rows, n, name);
}

BASECTRL* create_editor_control(FORM*, int, HWND, const char*) { return nullptr; }

void register_editor_dialogs()
{
  // Again under a new instance when the program's has changed since.
  register_program_resources(appln_data.instance, talo_res_prefs, talo_res_prefs_size);
}

void install_dialog_handlers()
{
  find_dialog_handler = find_editor_dialog_handler;
  find_tab_page = find_tab_page_handler;
  create_app_control = create_editor_control;
  register_editor_dialogs();
}

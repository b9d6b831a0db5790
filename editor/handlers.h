// The editor's dialog handlers by dialog name, for the form builder and the
// tabbed forms, and its hook for control kinds it does not know.
#pragma once

#include <cstddef>

#include "winframe/form.h"

struct DLGHANDLER {
  char name[16];  // the dialog resource's name in lower case
  FORMHANDLER handler;
};

// The one compare of names: ASCII letters without regard to case.
int dialog_name_compare(const char* a, const char* b);

// Binary search of a table sorted under dialog_name_compare; null when the
// name is not there.
FORMHANDLER find_handler_in(const DLGHANDLER* rows, std::size_t count, const char* name);

// The two tables, each sorted by name.
const DLGHANDLER* dialog_handler_rows(std::size_t* count);
const DLGHANDLER* tab_page_handler_rows(std::size_t* count);

// The handler of a dialog, or of a tabbed form's page, by its name.
FORMHANDLER find_editor_dialog_handler(const char* name);
FORMHANDLER find_tab_page_handler(const char* name);

// The editor makes no controls of its own: always null.
BASECTRL* create_editor_control(FORM* form, int kind, HWND item, const char* text);

// Registers the editor's dialog templates under the program's instance.
void register_editor_dialogs();
// Puts the lookups into the form builder's hooks and registers the editor's
// dialog templates.
void install_dialog_handlers();

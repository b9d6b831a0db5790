// The System menu's settings commands over the preferences block, and the
// BOM-script editor with its name form.
#pragma once

#include <cstddef>

#include "editor/editctx.h"
#include "winframe/form.h"

void bom_scripts_command(EDITCTX& ctx);       // 98
void environment_command(EDITCTX& ctx);       // 102
void paths_command(EDITCTX& ctx);             // 103
void sheet_sizes_command(EDITCTX& ctx);       // 104
void save_preferences_command(EDITCTX& ctx);  // 106

// The handler of "cfg_bom".
int bom_scripts_form(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// The name form "df_getname" over the active form or the frame: a caption,
// a prompt, the field's label, and a name of at most `most` characters (and
// the buffer's room) edited in `name`. True on OK.
bool get_name_form(const char* caption, const char* prompt, const char* field, char* name, std::size_t capacity,
                   int most);

// The style editor dialogs' handlers and the name form they share.
#pragma once

#include <cstddef>

#include "foundation/sortarray.h"
#include "winframe/form.h"

int edit_gstyle_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
int edit_global_gstyles_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
int edit_tstyle_page_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
int edit_global_tstyles_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
// "TEXT_EDIT", the 2D text dialog: its argument is the GFXTEXT.
int edit_text_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// Adds the face name of every TrueType font of the chosen printer (else the
// display) to the list; the list's count.
int enum_fonts(SORTARRAY& list);

// "df_getname" owned by `owner`: caption, prompt, a labelled field of at most
// `limit` bytes starting with `name`. True with the accepted name in `name`.
bool ask_name(HWND owner, const char* caption, const char* prompt, const char* label, char* name, std::size_t limit);

// The lock flag of the object dialog, kept for the program's run.
extern unsigned char gstyle_lock;

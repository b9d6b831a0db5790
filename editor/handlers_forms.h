// The small form handlers of the shell: the title form, System Info and the
// text block editor that follows its own size.
#pragma once

#include "winframe/form.h"

// "TALO_TTL": sizes the form to the picture named by BMP and the text below
// it, and paints the picture where BMP stands.
int title_form(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
// "TALO_IIF": the memory line in blue, the system line in red.
int system_info_form(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);
// "BLOCK_EDIT": a resize grows PROPS and moves the controls from id 512 on
// right, and OK and Cancel also down.
int block_edit_form(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

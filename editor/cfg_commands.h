// The Design menu's configuration commands over the design configuration block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editor/designcfg_block.h"
#include "editor/editctx.h"
#include "winframe/form.h"

void design_defaults_command(EDITCTX& ctx);  // 160
void graph_colours_command(EDITCTX& ctx);    // 161
void graphics_text_command(EDITCTX& ctx);    // 164
void junction_dots_command(EDITCTX& ctx);    // 165

// The handler of "cfg_escf": the Hidden colour is offered only while
// "Show hidden objects?" is ticked.
int design_defaults_form(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// "Vector Font", then the TrueType faces the fonts offer, sorted, each once.
std::vector<std::string> enum_fonts();

// What a face combo box offers: enum_fonts, after "Default Font" when asked,
// with the table and count its form arguments point to.
struct FACE_CHOICE {
  explicit FACE_CHOICE(bool with_default_font);
  std::vector<std::string> faces;
  std::vector<const char*> table;
  int count = 0;
};

// The arguments of "cfg_escf" over a block, the face being edited and the faces offered.
FORMARGS design_defaults_args(DESIGNBLOCK& b, char* face, std::size_t size, FACE_CHOICE& choice);

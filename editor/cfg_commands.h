// The Design menu's configuration commands over the design configuration block.
#pragma once

#include <string>
#include <vector>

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

// The Design menu's configuration commands over the design configuration block.
#pragma once

#include <string>
#include <vector>

#include "editor/editctx.h"

void graphics_text_command(EDITCTX& ctx);  // 164
void junction_dots_command(EDITCTX& ctx);  // 165

// "Vector Font", then the TrueType faces the fonts offer, sorted, each once.
std::vector<std::string> enum_fonts();

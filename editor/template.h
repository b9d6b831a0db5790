// Design templates: the design configuration section alone in a .DTF file.
// Apply Template from Design (166), Apply Default Template (167), the default
// template of every new design, and Save Default Template (168).
#pragma once

#include <string>

#include "editor/editctx.h"

struct TEMPLATE_STATE {
  // The default template's full path, remembered when it was found.
  std::string default_path;
  // "Don't prompt again during this session." of Apply Default Template.
  bool no_prompt = false;
  // The not-found alert shows once per run, later ones in the prompt area.
  bool missing_alerted = false;
};

extern TEMPLATE_STATE template_state;

inline constexpr const char* DEFAULT_TEMPLATE_NAME = "default.dtf";

// By ctx.command: 166 reads the configuration of a chosen design, 167 the
// default template (after asking, unless told not to), anything else (a new
// design) the default template quietly. A template that fails changes
// nothing. True when one was applied.
bool apply_template(EDITCTX& ctx);

// 168: after asking, writes the configuration to the remembered default
// template when it is writable, else to user_dir/default.dtf; with none
// remembered, to a file the user chooses.
void save_default_template_command(EDITCTX& ctx);

// The first folder of a ';'-separated path holding default.dtf; empty when none does.
std::string find_default_template(const char* search_path);

// Writes the configuration section to `temp`, then renames it to `target`.
// Failures are shown and leave `target` as it was; a temp that is not a
// regular file is never removed. True when `target` holds the new template.
bool write_template_file(const std::string& target, const std::string& temp);

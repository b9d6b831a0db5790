/*
 * Runs the dialogs that edit the global prefs block and bom_scripts in memory; only
 * save_preferences_command stores them. The forms get pointers straight into prefs, so the fields
 * already hold the new values once a form is accepted, and a command then passes on what the view
 * or the design must know. The script editor ties its text control to one script through
 * shown_script. Whatever changes the shown script must therefore call store_shown first and
 * show_script afterwards.
 */
#include "editor/prefs_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/sheetinst.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "editor/lefields.h"
#include "editor/messages.h"
#include "editor/preferences.h"
#include "platform/user/dialog.h"
#include "graphics/styledlg.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/combobox.h"

namespace {

FORMARG var(const void* p) { return FORMARG::pointer(p); }

bool accepted(const FORM_OPENED& o) { return o.result && o.result->accepted; }

// The script whose text the SCRIPT field shows.
std::string shown_script;

constexpr int ID_NEW = 0x110;
constexpr int ID_RENAME = 0x111;
constexpr int ID_DELETE = 0x112;

// Null when the form has no such control or it is not a combo box; callers test for that.
COMBOBOX* names_box(FORM* form) { return dynamic_cast<COMBOBOX*>(form->control_by_name("NAMES")); }

// Copies the text control back into bom_scripts under the shown name, relying on add to replace
// the text of a name already held. Nothing happens while no script is shown.
void store_shown(FORM* form)
{
  BASECTRL* script = form->control_by_name("SCRIPT");
  if (shown_script.empty() || !script) return;
  // Zeroed and two bytes longer than the limit given to get_text, so even a full 1020 characters
  // end in a NUL.
  char text[BOM_SCRIPT_MAX + 2] = {};
  script->get_text(text, BOM_SCRIPT_MAX);
  bom_scripts.add(shown_script.c_str(), text);
}

// Refills NAMES, selects the script at `index` (clamped) and shows its text.
void show_script(FORM* form, int index)
{
  COMBOBOX* names = names_box(form);
  BASECTRL* script = form->control_by_name("SCRIPT");
  if (!names || !script || bom_scripts.count == 0) return;
  // After deleting the last of three scripts, index 2 meets a count of 2 and falls back to 0;
  // deleting index 1 shows whatever now stands at 1.
  if (index < 0 || index >= bom_scripts.count) index = 0;
  std::vector<std::uintptr_t> table;
  for (int i = 0; i < bom_scripts.count; i++) table.push_back(reinterpret_cast<std::uintptr_t>(bom_scripts.name_at(i)));
  names->set_items(table.data(), bom_scripts.count, nullptr, index);
  shown_script = bom_scripts.name_at(index);
  // Passed through "%s" so that percent signs in a script are not taken as format directives.
  script->set_text("%s", bom_scripts.value_at(index));
}

// Asks for a script name no script has yet; false on Cancel.
bool ask_script_name(const char* caption, const char* prompt, char* name, std::size_t capacity)
{
  for (;;) {
    // An empty name is no name: as Cancel.
    if (!get_name_form(caption, prompt, "Script Name", name, capacity, 32) || !name[0]) return false;
    // A refused name stays in the buffer for the next round. Renaming a script to its present name
    // is refused too, as the script is still in the list.
    if (!bom_scripts.get(name)) return true;
    alert_error("A script named \"%s\" already exists!", name);
  }
}

void new_script(FORM* form)
{
  // Saves the edits to the shown script before another one takes over the control; they are kept
  // even if the name form is cancelled.
  store_shown(form);
  // 32 characters, the limit ask_script_name passes on, and the NUL.
  char name[33] = {};
  if (!ask_script_name("New Script", "New script name:", name, sizeof name)) return;
  bom_scripts.add(name, "");
  show_script(form, bom_scripts.find_index(name));
}

void rename_script(FORM* form)
{
  if (shown_script.empty()) return;
  store_shown(form);
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Rename \"%s\" as:", shown_script.c_str());
  char name[33] = {};
  if (!ask_script_name("Rename Script", prompt, name, sizeof name)) return;
  // A copy, because the entry that holds the text is removed before the new name is added.
  const std::string text = bom_scripts.get(shown_script.c_str());
  bom_scripts.remove_at(bom_scripts.find_index(shown_script.c_str()));
  bom_scripts.add(name, text.c_str());
  show_script(form, bom_scripts.find_index(name));
}

void delete_script(FORM* form)
{
  const int at = bom_scripts.find_index(shown_script.c_str());
  // One script must remain, since show_script does nothing on an empty list.
  if (bom_scripts.count < 2 || at < 0) return;
  if (!ask_yes_no_default_yes("Delete script \"%s\"?", shown_script.c_str())) return;
  bom_scripts.remove_at(at);
  // With no name set, store_shown cannot bring the deleted script back from the text still in the
  // control.
  shown_script.clear();
  show_script(form, at);
}

void enable_delete(FORM* form) { form->enable_control(ID_DELETE, bom_scripts.count > 1); }

}  // namespace

int bom_scripts_form(FORM* form, UINT message, WPARAM wParam, LPARAM)
{
  int result = 0;
  switch (message) {
    case MSG_FORM_INIT:
      shown_script.clear();
      show_script(form, 0);
      break;
    case MSG_FORM_QUERYEND:
      // Cancel drops only the text now in the control; what New, Rename, Delete or a change of
      // selection has stored stays.
      if (static_cast<int>(wParam) != IDCANCEL) store_shown(form);
      break;
    case MSG_COMBO_CHANGE: {
      COMBOBOX* names = names_box(form);
      if (!names) break;
      // Must come before show_script, which changes shown_script: the other way round, the old
      // script's edits would be lost.
      store_shown(form);
      show_script(form, names->selected());
      break;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      if (LOWORD(wParam) == ID_NEW) new_script(form);
      if (LOWORD(wParam) == ID_RENAME) rename_script(form);
      if (LOWORD(wParam) == ID_DELETE) delete_script(form);
      // The range test needs the three button ids to stay consecutive.
      result = LOWORD(wParam) >= ID_NEW && LOWORD(wParam) <= ID_DELETE;
      break;
    default:
      return 0;
  }
  enable_delete(form);
  return result;
}

bool get_name_form(const char* caption, const char* prompt, const char* field, char* name, std::size_t capacity,
                   int most)
{
  // Capacity 0 would make the limit -1, a huge number once cast to size_t. A capacity of 33 with
  // most 32 gives 32; a capacity of 20 gives 19.
  if (capacity == 0) return false;
  const int limit = std::min(most, static_cast<int>(capacity) - 1);
  HWND owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  return ask_name(owner, caption, prompt, field, name, static_cast<std::size_t>(limit));
}

void bom_scripts_command(EDITCTX&)
{
  open_form("cfg_bom");
  editor_view().update_enabled_commands();
}

void environment_command(EDITCTX&)
{
  const FORMARGS args{var(&prefs.autosave_minutes), var(&prefs.tooltip_ms),  var(&prefs.recent_files),
                      var(&prefs.druv_sync),        var(&prefs.save_state),  var(&prefs.grid_dots),
                      var(&prefs.realtime_snap),    var(&prefs.auto_router), var(&prefs.cross)};
  if (!accepted(open_form("cfg_ecf", args))) return;
  editor_view().set_mru_size(prefs.recent_files);
  editor_view().set_tooltip_delay(prefs.tooltip_ms);
}

void paths_command(EDITCTX&)
{
  const FORMARGS args{FORMARG::text(prefs.library_path, sizeof prefs.library_path),
                      FORMARG::text(prefs.module_path, sizeof prefs.module_path),
                      FORMARG::text(prefs.results_path, sizeof prefs.results_path), var(&prefs.results_kb)};
  open_form("cfg_pcf", args);
}

void sheet_sizes_command(EDITCTX& ctx)
{
  const bool graph = ctx.mode == 24;
  SHEETSIZE current = graph ? SHEETSIZE{design_block.graph_width, design_block.graph_height}
                            : SHEETSIZE{ctx.sheet_box.x2 - ctx.sheet_box.x1, ctx.sheet_box.y2 - ctx.sheet_box.y1};
  // Entries 0 to 4 are the fixed choices and 5 is the User size. A current size of 25400000 by
  // 17780000 matches the default entry 0; a size that matches none of the five goes into entry 5.
  int32_t choice = 5;
  for (int i = 0; i < 5 && choice == 5; i++)
    if (prefs.sheet_sizes[i].width == current.width && prefs.sheet_sizes[i].height == current.height) choice = i;
  // A User size outside the fields' range would keep the form from closing.
  if (choice == 5) {
    current.width = clamped(current.width, INCH, 64L * INCH);
    current.height = clamped(current.height, INCH, 64L * INCH);
    prefs.sheet_sizes[5] = current;
  }
  // The slots are positional: the title, the choice, then width and height of the six sizes in
  // order, 14 in all.
  FORMARGS args{FORMARG::pointer(graph ? "GRAPH SIZE CONFIGURATION" : "SHEET SIZE CONFIGURATION"), var(&choice)};
  for (SHEETSIZE& s : prefs.sheet_sizes) {
    args.slots.push_back(var(&s.width));
    args.slots.push_back(var(&s.height));
  }
  // The form writes choice, so it is checked again before it indexes the six sizes.
  if (!accepted(open_form("cfg_sscf", args)) || choice < 0 || choice > 5) return;
  const int32_t w = std::max(prefs.sheet_sizes[choice].width, INCH);
  const int32_t h = std::max(prefs.sheet_sizes[choice].height, INCH);
  if (graph) {
    design_block.graph_width = w;
    design_block.graph_height = h;
  } else {
    // The sheet size is held in design_state, in the current sheet's data and in the context's
    // box; all three must change together.
    design_state.sheet_width = w;
    design_state.sheet_height = h;
    if (SHEETDATA* data = design().current_data()) {
      data->width = w;
      data->height = h;
    }
    // Centred on the origin: 25400000 by 17780000 runs from -12700000 to 12700000 across and
    // -8890000 to 8890000 down.
    ctx.sheet_box = IBOX::raw(-w / 2, -h / 2, w / 2, h / 2);
    editor_view().pan_to(ctx.sheet_box.centre(), ctx.zoom, false);
  }
  editor_view().redraw_all();
}

void save_preferences_command(EDITCTX&)
{
  if (save_preferences()) editor_message('I', "System preferences saved to registry.");
}

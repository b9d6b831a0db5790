/*
 * Carries out the file commands: new, load, save, exit, recent files, section import and export,
 * autosave and recovery. Commands that replace the design first go through save_changes_prompt and
 * stop when it returns 0. Loading starts with new_design, so the file arrives in a reset context,
 * and the editor state and colours are brought up to date afterwards. Dialogs and questions are
 * reached through function pointers, and install_file_commands puts three of the commands into
 * editor_services.
 */
#include "editor/filecmds.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "design/autosave.h"
#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dsnsvc.h"
#include "design/objlist.h"
#include "design/safesave.h"
#include "design/section.h"
#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "editor/apply_colours.h"
#include "editor/cmdtable.h"
#include "editor/mainloop.h"
#include "editor/messages.h"
#include "editor/preferences.h"
#include "editor/template.h"
#include "editor/view.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/pathname.h"
#include "graphics/builtin_styles.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/filesel.h"

namespace {

constexpr const char* LOAD_FILTER =
    "Design Files/*.DSN/TALO Quillet files/*.QLT/TALO Ventor+ files/*.VNT/TALO Pictorin files/*.PQT/All Files/*.*";
constexpr const char* SAVE_FILTER = "Design Files/*.DSN/All Files/*.*";
constexpr const char* SECTION_FILTER = "Section Files/*.SEC/All Files/*.*";
constexpr int32_t SAVE_DIALOG = INT32_MIN;
constexpr int32_t OPEN_FLAGS = int32_t(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
constexpr int32_t SAVE_FLAGS = SAVE_DIALOG | int32_t(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
constexpr int STATE_KIND = 1;
constexpr int LAST_EDIT_MODE = 23;

FILESELECTOR& section_selector()
{
  static FILESELECTOR selector("Section", 0, "*.SEC");
  return selector;
}

// Made on demand, so the commands also work when create_design_file_selector has not run yet.
FILESELECTOR& design_selector()
{
  if (!design_file_selector) create_design_file_selector();
  return *design_file_selector;
}

// The same size goes to save_file and load_file, so turning the preference off affects both
// directions.
int state_size() { return prefs.save_state ? int(EDITOR_STATE_SIZE) : 0; }

// A block read from a file holds whatever the file held.
void check_editor_state(EDITCTX& ctx)
{
  // Mode 24, the maximised graph, is also rejected and becomes 0.
  if (ctx.mode < 0 || ctx.mode > LAST_EDIT_MODE) ctx.mode = 0;
  // Zoom goes to the nearest limit, so 0 becomes 1, while the fields below fall back to 0.
  if (ctx.zoom < 1 || ctx.zoom > ZOOM_LIMIT) ctx.zoom = std::clamp(ctx.zoom, 1, ZOOM_LIMIT);
  if (ctx.snap_index < 0 || ctx.snap_index > 3) ctx.snap_index = 0;
  if (ctx.xcursor != 0 && ctx.xcursor != 16 && ctx.xcursor != 32) ctx.xcursor = 0;
  set_snap_origin(ctx, ctx.origin.x, ctx.origin.y, false);
}

void save_as_name(EDITCTX& ctx, const char* name)
{
  uint8_t block[EDITOR_STATE_SIZE];
  write_editor_state(ctx, block);
  // Cleared only when the save succeeded; after a failed one the user is still asked about the
  // changes.
  if (save_file(design(), name, block, state_size(), STATE_KIND)) ctx.modified = 0;
}

// The name with extension SEC; one that names no file takes a file matching it ignoring case.
std::string section_path(const char* chosen, bool existing)
{
  char path[PATH_SIZE];
  // The chosen name is used as it stands when the extension cannot be set. Import looks for an
  // existing file in another case; export does not and keeps the name as given.
  if (!path_set_ext(path, chosen, "SEC")) return chosen;
  return existing ? existing_ignoring_case(path) : path;
}

// Rounds towards minus infinity, where plain division would round towards zero. With step 5, 7
// gives 5 and -7 gives -((7 + 4) / 5) * 5 = -10.
int64_t floor_to(int64_t v, int64_t step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }

int ask_save_changes() { return ask_yes_no_cancel("SAVE changes to current design?"); }

// A new design quietly takes the default template.
void apply_default_template(EDITCTX& ctx) { apply_template(ctx); }

}  // namespace

FILESELECTOR* design_file_selector = nullptr;
// This pointer and the next two are called without a null test, so a replacement must be a real
// function. new_design_template and empty_autosave_file may be null.
FILE_CHOOSER file_chooser = run_file_selector;
SAVE_QUESTION save_changes_question = ask_save_changes;
SECTION_PLACER section_placer = place_section_box;
void (*new_design_template)(EDITCTX& ctx) = apply_default_template;
void (*empty_autosave_file)() = nullptr;

void create_design_file_selector()
{
  if (!design_file_selector) design_file_selector = new FILESELECTOR("Design", 0, "*.DSN");
}

void destroy_design_file_selector()
{
  delete design_file_selector;
  design_file_selector = nullptr;
}

const char* run_file_selector(FILESELECTOR& selector, const char* title, int32_t flags, const char* filter,
                              const char* initial)
{
  selector.set_mode(title, flags, filter, 1);
  // The result points into the selector and changes when the selector is used again, so callers
  // copy it before going on.
  return selector.run(initial) ? selector.path : nullptr;
}

// Moves the low edges down and the high edges up to the grid through origin. With step 10 and
// origin 0, a box from 3 to 17 becomes 0 to 20. An empty box or a step of 1 or less comes back
// unchanged.
IBOX snap_outward(const IBOX& box, int32_t step, const IPOINT& origin)
{
  if (box.is_empty() || step <= 1) return box;
  auto down = [&](int32_t v, int32_t o) { return o + floor_to(int64_t(v) - o, step); };
  // Rounds up by flooring the mirrored distance: for 17 and origin 0, floor_to(-17, 10) is -20,
  // which gives 20.
  auto up = [&](int32_t v, int32_t o) { return o - floor_to(int64_t(o) - v, step); };
  // The sums are done in 64 bits and limited here, so a box near the end of the range does not
  // wrap round.
  auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return IBOX::raw(fit(down(box.x1, origin.x)), fit(down(box.y1, origin.y)), fit(up(box.x2, origin.x)),
                   fit(up(box.y2, origin.y)));
}

// Nonzero lets the caller go on and replace the design; an unmodified one gives 1 without a
// question.
int save_changes_prompt(EDITCTX& ctx)
{
  if (!ctx.modified) return 1;
  return decide_save_changes(ctx.modified, save_changes_question(), [&ctx] { save_command(ctx); });
}

void new_design(EDITCTX& ctx)
{
  load_builtin_styles();
  if (new_design_template) new_design_template(ctx);
  reset_new_design(design());
  // The loop finds the new sheet and lays the view out for it.
  ctx.objects = nullptr;
  ctx.wires = nullptr;
  ctx.sheet_box = IBOX_EMPTY;
  ctx.area = IBOX_EMPTY;
  forget_objects(ctx);
  // Cleared after the template and the reset, so nothing they do to the flag makes a new design
  // look changed.
  ctx.modified = 0;
  ctx.locked = 0;
  if (empty_autosave_file) empty_autosave_file();
}

void load_design(EDITCTX& ctx, const char* name)
{
  if (!name || !*name) return;
  const std::string wanted = name;  // name may live in what new_design replaces
  char base[PATH_SIZE];
  show_status("Loading design %s", path_base(base, wanted.c_str()) ? base : wanted.c_str());
  new_design(ctx);
  uint8_t block[EDITOR_STATE_SIZE];
  write_editor_state(ctx, block);
  bool restored = false;
  load_file(design(), wanted.c_str(), block, state_size(), STATE_KIND, &restored);
  // When no state was restored, the context keeps what new_design left in it.
  if (restored) {
    read_editor_state(ctx, block);
    check_editor_state(ctx);
    restored_view_pending = true;
  }
  // Applied after the load because the file may have brought its own colours; the mode button and
  // menus likewise follow the restored mode.
  apply_colours(0);
  select_mode_button(ctx.mode);
  editor_services.update_enabled_commands(ctx);
  refresh_mode(ctx);
}

void new_command(EDITCTX& ctx)
{
  if (save_changes_prompt(ctx)) new_design(ctx);
}

void load_command(EDITCTX& ctx)
{
  if (!save_changes_prompt(ctx)) return;
  const char* chosen = file_chooser(design_selector(), "Load Design", OPEN_FLAGS, LOAD_FILTER, nullptr);
  if (chosen) load_design(ctx, std::string(chosen).c_str());
}

void recent_file_command(EDITCTX& ctx)
{
  const char* entry = editor_services.recent_file(cmd_index(ctx.command));
  if (!entry) return;
  // Copied before the prompt, since a save may run in between and the name must not depend on the
  // list's storage.
  const std::string name = entry;
  if (save_changes_prompt(ctx)) load_design(ctx, name.c_str());
}

void save_command(EDITCTX& ctx)
{
  std::string name = design().file_name;
  // Only the name part is compared, ignoring case. An untitled design asks for a name; cancelling
  // returns with the modified flag still set.
  if (strcasecmp(path_find_name(name.c_str()), "UNTITLED.DSN") == 0) {
    const char* chosen = file_chooser(design_selector(), "Save Design", SAVE_FLAGS, SAVE_FILTER, name.c_str());
    if (!chosen) return;
    name = chosen;
  }
  save_as_name(ctx, name.c_str());
}

void save_as_command(EDITCTX& ctx)
{
  const std::string current = design().file_name;
  const char* chosen = file_chooser(design_selector(), "Save Design", SAVE_FLAGS, SAVE_FILTER, current.c_str());
  if (chosen) save_as_name(ctx, std::string(chosen).c_str());
}

// A cancelled prompt gives 0, which leaves ctx.end clear and the editor running.
void cmd_exit(EDITCTX& ctx) { ctx.end = int16_t(save_changes_prompt(ctx)); }

void import_section_command(EDITCTX& ctx)
{
  const char* chosen = file_chooser(section_selector(), "Import Section", OPEN_FLAGS, SECTION_FILTER, nullptr);
  if (!chosen) return;
  const std::string path = section_path(chosen, true);
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    editor_message('E', "Could not open file %s!", path.c_str());
    return;
  }
  untag_design(ctx);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  in.set_name(path.c_str());
  SECTIONHEADER header;
  SECTIONHEAD head = SECTIONHEAD::NOT_SECTION;
  // protect returns nonzero when the reading raised an error, and the trap then holds its message.
  if (ERRTRAP::protect([&] { head = read_section_header(in, header); })) {
    editor_message('A', "%s", ERRTRAP::message());
    return;
  }
  if (head == SECTIONHEAD::NOT_SECTION) {
    editor_message('E', "File %s is not a section file!", path.c_str());
    return;
  }
  if (head == SECTIONHEAD::NEWER) {
    editor_message('A', "File '%s' has a later version than this copy of TALO!", path.c_str());
    return;
  }
  // The box centred on the middle of what the edit window shows.
  const IBOX& b = header.box;
  IBOX shown = visible_world_box();
  // Worked in 64 bits so that the sums cannot overflow. For a section from 0 to 100 and a view
  // centred on 500, x2 is 550, the offset 450 and the placed box 450 to 550.
  const int64_t cx = shown.is_empty() ? 0 : (int64_t(shown.x1) + shown.x2) / 2;
  const int64_t cy = shown.is_empty() ? 0 : (int64_t(shown.y1) + shown.y2) / 2;
  const int64_t w = int64_t(b.x2) - b.x1, h = int64_t(b.y2) - b.y1;
  const int64_t x2 = cx + w / 2, y2 = cy + h / 2;
  const IPOINT o{int32_t(x2 - w - b.x1), int32_t(y2 - h - b.y1)};
  const IBOX placed = IBOX::raw(b.x1 + o.x, b.y1 + o.y, b.x2 + o.x, b.y2 + o.y);
  IPOINT d{0, 0};
  // The placer is given the box widened to the grid and answers with a further move d. When it
  // returns false the import ends with no objects read.
  if (!section_placer(ctx, snap_outward(placed, ctx.snap_step, ctx.origin), d)) return;

  // Read whole before anything joins the sheet.
  OBJLIST objects, wires;
  const int32_t code = ERRTRAP::protect([&] { read_section_objects(in, header, objects, wires); });
  // The objects still have the file's coordinates, so they need both moves: the centring offset o
  // and the user's d. With o.x 450 and d.x 20 they shift by 470.
  if (!code && design_state.objects && design_state.wires) join_section(objects, wires, IPOINT{o.x + d.x, o.y + d.y});
  wires.clear();
  objects.clear();
  if (code) {
    editor_message('A', "%s", ERRTRAP::message());
    return;
  }
  // The area to redraw is the section's own box after both moves, without the widening made for
  // the placer.
  const IBOX at = IBOX::raw(placed.x1 + d.x, placed.y1 + d.y, placed.x2 + d.x, placed.y2 + d.y);
  update_wires_and_redraw(ctx, &at, nullptr);
}

void export_section_command(EDITCTX& ctx)
{
  // ctx.objects is null after new_design until the loop takes up the sheet; the design's own list
  // serves meanwhile.
  OBJLIST* objects = ctx.objects ? ctx.objects : design_state.objects;
  IBOX box = IBOX_EMPTY;
  // The extent is snapped inside the condition, so the box written to the file is already the
  // widened one.
  if (!objects || !objects->get_extent(1, box) || (box = snap_outward(box, ctx.snap_step, ctx.origin)).is_empty()) {
    editor_message('E', "There are no tagged objects to export!");
    return;
  }
  const char* chosen = file_chooser(section_selector(), "Export Section", SAVE_FLAGS, SECTION_FILTER, nullptr);
  if (!chosen) return;
  const std::string path = section_path(chosen, false);
  // Built whole in memory first, so a failure in write_section leaves an existing file untouched.
  MEMSTREAM out;
  if (!write_section(*objects, box, out)) {
    editor_message('A', "Filing error... disk may be full!");
    return;
  }
  SAVEOUTCOME outcome = safe_save(path.c_str(), nullptr, out.buffer(), size_t(out.size()));
  if (outcome.result == SAVERESULT::READ_ONLY || outcome.result == SAVERESULT::CANNOT_CREATE)
    editor_message('E', "Could not open file %s!", path.c_str());
  else if (outcome.result != SAVERESULT::DONE)
    editor_message('A', "Filing error... disk may be full!");
}

void autosave_design(EDITCTX& ctx, STREAM& stream)
{
  // With no changes the stream is left unwritten.
  if (!ctx.modified) return;
  show_status("Autosaving '%s'", design().file_name.c_str());
  write_autosave_record(design(), stream);
}

void recover_design(EDITCTX& ctx, const char* name, STREAM& stream)
{
  const std::string wanted = name ? name : "";
  recover_from_autosave(design(), wanted.c_str(), stream);
  // Cleared so that the loop takes up the recovered sheet, as after new_design.
  ctx.objects = nullptr;
  ctx.wires = nullptr;
  // The recovered contents have not been saved as a design file, so leaving them must raise the
  // save question.
  ctx.modified = 1;
}

void install_file_commands()
{
  editor_services.new_design = new_design;
  editor_services.load_design = load_design;
  editor_services.cmd_exit = cmd_exit;
}

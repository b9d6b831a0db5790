// The File commands: New, Load, a recent file, Save, Save As, Import and
// Export Section and Exit, with the save-changes question, and the editor's
// side of new designs, loading, autosave records and recovery.
#pragma once

#include <cstdint>

#include "editor/editctx.h"
#include "foundation/ibox.h"
#include "foundation/ipoint.h"

class FILESELECTOR;
class STREAM;

// The command table's handlers.
void new_command(EDITCTX& ctx);             // 1
void load_command(EDITCTX& ctx);            // 2
void save_command(EDITCTX& ctx);            // 3
void save_as_command(EDITCTX& ctx);         // 4
void import_section_command(EDITCTX& ctx);  // 5
void export_section_command(EDITCTX& ctx);  // 6
void cmd_exit(EDITCTX& ctx);                // 15
void recent_file_command(EDITCTX& ctx);     // 146

// 1 to go on with what would drop the design, 0 to stop: Cancel, or a Save
// that failed or was cancelled.
int save_changes_prompt(EDITCTX& ctx);
void new_design(EDITCTX& ctx);
// Nothing without a name.
void load_design(EDITCTX& ctx, const char* name);
// Only when the design is modified: the autosave record into stream.
void autosave_design(EDITCTX& ctx, STREAM& stream);
// The design under name from the autosave record in stream, modified.
void recover_design(EDITCTX& ctx, const char* name, STREAM& stream);

// The one file dialog of Load, the recent files, Save and Save As, made
// when the program starts and destroyed when it ends; null between.
extern FILESELECTOR* design_file_selector;
void create_design_file_selector();
void destroy_design_file_selector();

// How a command asks for a file: the dialog with title, flags (sign bit: a
// save dialog), the filter text and the initial name; the chosen path, or
// null on Cancel. Tests put in their own.
using FILE_CHOOSER = const char* (*)(FILESELECTOR& selector, const char* title, int32_t flags, const char* filter,
                                     const char* initial);
extern FILE_CHOOSER file_chooser;
const char* run_file_selector(FILESELECTOR& selector, const char* title, int32_t flags, const char* filter,
                              const char* initial);

// The save-changes question: 0 Yes, 1 No, 2 Cancel. Tests put in their own.
using SAVE_QUESTION = int (*)();
extern SAVE_QUESTION save_changes_question;

// How Import Section lets the user place the section's box: 1 with the
// offset chosen, 0 when cancelled. The default drags the box on the edit
// window (place_section_box).
using SECTION_PLACER = int (*)(EDITCTX& ctx, const IBOX& box, IPOINT& offset);
extern SECTION_PLACER section_placer;
// The box in XOR on the snapped pointer, panning at the edges: a left click
// places it, the right button or Escape cancels.
int place_section_box(EDITCTX& ctx, const IBOX& box, IPOINT& offset);

// What a new design also needs: the default template applied (apply_template
// by default), the open autosave file emptied (none by default). Null: nothing.
extern void (*new_design_template)(EDITCTX& ctx);
extern void (*empty_autosave_file)();

// The box grown outward to the snap grid through the false origin.
IBOX snap_outward(const IBOX& box, int32_t step, const IPOINT& origin);

// Puts new_design, load_design and cmd_exit into the editor's services.
void install_file_commands();

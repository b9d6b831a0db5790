// Macro recording: the line writer the windows and controls call when
// something they can replay happens, and the recorder's entries for the
// editor's loop, the pump and the forms. Nothing is written unless a
// recording runs.
#pragma once

#include "platform/base/types.h"
#include "platform/user/user.h"
#include "winframe/macro_file.h"

class BASEWIN;

// window: null for the frame; types: one character per argument ('%' an
// integer, 'B' a truth value, '$' a text).
void macro_record(BASEWIN* window, int command, const char* comment, const char* types, ...);

// Starts recording into the file (null asks with the file chooser): up to 5
// numbered backups "MB" of an older file are kept.
void macro_record_start(const char* file_name);
// Closes the record file (macro_stop calls it).
void macro_record_stop();
// The next line's time starts now (after an EXEC wait).
void macro_record_restart_clock();
// The editor's loop, for each command it runs while recording; `key` is the
// pump's last_key (0 when the command came from a menu).
void macro_record_command(int command, WORD key);
// The pump and the modal form loop, for every message they take.
void macro_record_input(const MSG& message);
// A marker line in the record file.
void macro_mark_position();
// The "Set Window Size" dialog: the frame at a preset size, or maximised.
void macro_window_size();
// Clears (to 0) the macro commands 0xFF0-0xFF9 the macro state does not allow.
void macro_filter_commands(int* commands, int count);
// The trace of recorder and player: writes nothing.
void macro_trace(int level, const char* format, ...);

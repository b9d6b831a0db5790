#pragma once
// The design file services under the File commands: loading and saving the
// design with its backup, lock file and back-annotation file, the decision
// of the save-changes question, and how these services speak to the user.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class DESIGNDOC;
class LOCKFILE;

// 'A' an alert the user acknowledges, 'S' status text, 'E' an error and 'I'
// information in the prompt area. Tests put in a sink of their own.
using DSN_MESSAGE_SINK = void (*)(char kind, const char* text);
extern DSN_MESSAGE_SINK dsn_message_sink;
// The default sink: alert_error, show_status, show_error or show_info.
void standard_dsn_message(char kind, const char* text);
void dsn_message(char kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Applies a back-annotation text to the design (the schematic's import
// blocks fill it in); null: back-annotation files are not read.
using BACKANNOTATION_HOOK = void (*)(DESIGNDOC& design, std::istream& text, const char* path);
extern BACKANNOTATION_HOOK backannotation_hook;

// The back-annotation file of a design: its path with extension "BAF".
std::string backannotation_path(const char* design_path);
// Applies the design's back-annotation file when it can be read.
void read_backannotation(DESIGNDOC& design);

// A path that names no file becomes the file of its folder whose name
// matches it ignoring case, when there is one.
std::string existing_ignoring_case(const std::string& path);
// The whole file into bytes; false when it cannot be read.
bool read_whole_file(const std::string& path, std::string& bytes);

// The open design's lock file (its .SDF).
LOCKFILE& design_lock();

// Results of load_file besides read_design's (0 read, 1-4 refused).
inline constexpr int LOAD_NEW_FILE = -1;  // no such file: a new design of that name

// Resets the design under name (its full path, "DSN" added when it has no
// extension) and reads the file. With size nonzero, a stored editor-state
// block of that size and kind goes into view_block. Every failure is
// alerted and leaves an empty design of that name with one root sheet; a
// damaged file's error (210) names the file, record and offset.
// restored (when given) tells whether view_block was filled.
int load_file(DESIGNDOC& design, const char* name, uint8_t* view_block, int size, int kind, bool* restored = nullptr);

// Saves the design as name ("DSN" added when it has no extension), with the
// editor-state block when size is nonzero. The old file becomes "Backup of
// <name>" beside it. 1 when saved: only then is the design renamed, the
// back-annotation file (which no longer applies) deleted and the lock file
// renamed. A failure is alerted and leaves the files as they were.
int save_file(DESIGNDOC& design, const char* name, const uint8_t* view_block, int size, int kind);

// The answers of the save-changes question, in button order.
enum SAVEANSWER : int { ANSWER_YES = 0, ANSWER_NO = 1, ANSWER_CANCEL = 2 };
// What the answer means for a command that would drop the design: Yes
// saves (save clears modified only when it succeeded), No drops the changes,
// Cancel refuses. 1 to go on, 0 to stop (also when the save failed).
int decide_save_changes(int16_t& modified, int answer, const std::function<void()>& save);

// The design layer's part of a new design: an empty design named
// "UNTITLED.DSN" with one root sheet, its lock file named after it.
void reset_new_design(DESIGNDOC& design);

#pragma once
// The design file services under the File commands: how they speak to the
// user, and the back-annotation that the PCB program leaves beside a design.
#include <iosfwd>
#include <string>

class DESIGNDOC;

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

// Where the editor's settings code sends its messages: 'A' an error alert,
// 'E' an error and 'I' information in the prompt area. Tests put in a sink
// of their own to read them.
#pragma once

using EDITOR_MESSAGE_SINK = void (*)(char kind, const char* text);
extern EDITOR_MESSAGE_SINK editor_message_sink;

// The default sink: alert_error, show_error or show_info.
void standard_editor_message(char kind, const char* text);

void editor_message(char kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

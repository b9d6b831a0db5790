// Alert boxes: the form "ALERTFORM" sized to a printf-formatted message, with
// an optional system icon and one to five buttons from a button list
// ("+&OK\-&Cancel": '+' the default, '-' the cancel button, '\' between).
#pragma once

#include <cstdarg>

#include "platform/base/types.h"

// The index of the chosen button, -1 when the form cannot be made. A null
// owner: the active form, else the frame; a null caption: the program's title.
int alert_box(HWND owner, HICON icon, const char* caption, const char* buttons, DWORD timeout_ms, const char* format,
              ...) __attribute__((format(printf, 6, 7)));
int alert_box_v(HWND owner, HICON icon, const char* caption, const char* buttons, DWORD timeout_ms, const char* format,
                va_list args);

void alert_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Also beeps and counts one error.
void alert_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ask_ok_cancel(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ask_yes_no(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ask_yes_no_default_yes(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ask_yes_no_cancel(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Icon kinds: 0 warning, 1 question, 2 information, 3 error, other none.
int alert_custom(int icon_kind, const char* buttons, const char* format, ...) __attribute__((format(printf, 3, 4)));
int alert_custom_v(int icon_kind, const char* buttons, const char* format, va_list args);

// On the headless display nobody could answer: the text goes to the error
// stream and the default button answers, unless a test asks for the form.
void set_alerts_modal_when_headless(bool modal);

/*
 * Formats a printf-style message and hands it with its kind to a replaceable sink, which by
 * default picks an alert, an error or an information line.
 */
#include "editor/messages.h"

#include <cstdarg>
#include <cstdio>

#include "winframe/alert.h"
#include "winframe/applnwin.h"

EDITOR_MESSAGE_SINK editor_message_sink = standard_editor_message;

void standard_editor_message(char kind, const char* text)
{
  if (kind == 'A')
    alert_error("%s", text);
  else if (kind == 'E')
    show_error("%s", text);
  else
    show_info("%s", text);
}

void editor_message(char kind, const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  editor_message_sink(kind, text);
}

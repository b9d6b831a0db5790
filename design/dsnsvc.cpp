#include "design/dsnsvc.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "design/designdoc.h"
#include "foundation/pathname.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"

DSN_MESSAGE_SINK dsn_message_sink = standard_dsn_message;
BACKANNOTATION_HOOK backannotation_hook = nullptr;

void standard_dsn_message(char kind, const char* text)
{
  switch (kind) {
    case 'A':
      alert_error("%s", text);
      break;
    case 'S':
      show_status("%s", text);
      break;
    case 'E':
      show_error("%s", text);
      break;
    default:
      show_info("%s", text);
  }
}

void dsn_message(char kind, const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  dsn_message_sink(kind, text);
}

std::string backannotation_path(const char* design_path)
{
  char path[PATH_SIZE];
  return design_path && *design_path && path_set_ext(path, design_path, "BAF") ? path : "";
}

void read_backannotation(DESIGNDOC& design)
{
  std::string path = backannotation_path(design.file_name.c_str());
  if (!backannotation_hook || path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return;
  // A text file: CR LF reads as LF and Ctrl-Z ends it.
  std::string::size_type end = text.find('\x1A');
  if (end != std::string::npos) text.resize(end);
  std::string lines;
  lines.reserve(text.size());
  for (std::string::size_type i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  std::istringstream stream(lines);
  backannotation_hook(design, stream, path.c_str());
}

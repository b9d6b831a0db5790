/*
 * Shows texts in a single viewer that is made for the first text and refilled for later ones,
 * which is why a call without text can show the last one again. view_stream feeds it from a stream
 * and leaves that stream open for the next report.
 */
#include "editor/report.h"

#include <string>

#include "design/designdoc.h"
#include "editor/messages.h"
#include "foundation/dynstr.h"
#include "foundation/textstream.h"
#include "winframe/textview.h"

namespace {

// Modal, with Save As, Clipboard and Close.
constexpr uint16_t REPORT_FLAGS = TV_MODAL | TV_CLIPBOARD | TV_SAVE | TV_CLOSE;

TEXTVIEWER* viewer = nullptr;

// The design's folder, and its name with the report's extension.
void offer_design_name(const char* extension)
{
  std::string path = design().file_name;
  if (path.empty()) path = "UNTITLED.DSN";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const size_t dot = path.rfind('.');
  // A dot counts only after the last slash: with "NET", "jobs.v2/AMP.DSN" and "jobs.v2/AMP" both
  // become "jobs.v2/AMP.NET".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".";
  path += extension && *extension ? extension : "TXT";
  viewer->set_file_names(folder.empty() ? nullptr : folder.c_str(), path.c_str());
}

}  // namespace

TEXTVIEWER* report_viewer() { return viewer; }

void view_text(const char* title, const char* text, FILESELECTOR* chooser, const char* extension)
{
  if (text) {
    if (viewer) {
      viewer->set_text(title, text, chooser);
    } else {
      viewer = new TEXTVIEWER(title, text, chooser, REPORT_FLAGS);
      viewer->hold(&viewer);
    }
    offer_design_name(extension);
  } else if (!viewer) {
    editor_message('E', "No text to view!");
    return;
  }
  viewer->show();
}

void view_stream(const char* title, TEXTSTREAM& stream, DYNSTR& string, FILESELECTOR* chooser, const char* extension)
{
  // Flushed first so that buffered characters reach the string, and closed before the string it
  // writes to is emptied.
  stream.flush();
  view_text(title, string.text() ? string.text() : "", chooser, extension);
  stream.close();
  string.set("");
  stream.open(&string);
}

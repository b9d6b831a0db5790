// The report viewer: one text viewer, made on first use and kept for the
// run, through which netlists, reports and error lists are shown.
#pragma once

class DYNSTR;
class FILESELECTOR;
class TEXTSTREAM;
class TEXTVIEWER;

// Shows a text (null: the last one again) with its title and Save As
// chooser; Save As offers the design's name with the extension ("TXT" when
// none). The call returns when the viewer is closed. Before any text:
// "No text to view!".
void view_text(const char* title, const char* text, FILESELECTOR* chooser, const char* extension);
// The stream's text (written into `string`) through view_text, then both emptied.
void view_stream(const char* title, TEXTSTREAM& stream, DYNSTR& string, FILESELECTOR* chooser, const char* extension);

// The viewer, or null before the first report (tests).
TEXTVIEWER* report_viewer();

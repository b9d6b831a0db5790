// Text on the clipboard as other programs see it: CF_TEXT and CF_OEMTEXT are
// one 8-bit text, given out as UTF8_STRING, STRING and TEXT (Latin-1 at the
// boundary), and another program's text read back through the display.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

// The text types offered while the clipboard holds text.
void clipboard_text_types(std::vector<std::string>& types);
// The bytes of one of them; false for any other type.
bool clipboard_text_bytes(const std::string& type, std::vector<BYTE>& bytes);
// Another program's text as a block of global memory the clipboard keeps
// (until the next such read); null when there is none.
HANDLE foreign_clipboard_text();
bool foreign_clipboard_has_text();

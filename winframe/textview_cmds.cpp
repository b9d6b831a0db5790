// The text viewer's commands: Save As, Clipboard, paste, the font and
// background choosers, and the "Internal Errors" log.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/config.h"
#include "foundation/pathname.h"
#include "platform/kernel/memory.h"
#include "platform/user/commdlg.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/filesel.h"
#include "winframe/form.h"
#include "winframe/logfont_bytes.h"
#include "winframe/sysutil_win.h"
#include "winframe/textpane.h"
#include "winframe/textview.h"

void TEXTVIEWER::save_as()
{
  FILESELECTOR own;
  FILESELECTOR* fs = chooser;
  if (!fs) {
    own.set_mode("Save Text", INT32_MIN, "Text Files/*.TXT/All Files/*.*", 1);
    fs = &own;
  }
  // Stays empty unless folder and name are both set and the joined path fits; the chooser is then
  // given null instead of a partial path.
  char initial[260] = "";
  if (!save_folder.empty() && !save_name.empty() && !path_join(initial, save_folder.c_str(), save_name.c_str()))
    initial[0] = 0;
  if (!fs->choose(hwnd, *initial ? initial : nullptr)) return;
  // Binary mode keeps the CR LF written below from being translated. An existing file is emptied
  // here.
  FILE* f = std::fopen(fs->path, "wb");
  if (!f) {
    alert_error("Unable to open file for writing:\n%s", fs->path);
    return;
  }
  bool ok = true;
  // The first failed write ends the loop, yet the file is still closed. An empty line passes, as
  // writing 0 bytes returns 0, and adds just its CR LF.
  for (int i = 0; ok && pane && i < pane->line_count(); ++i) {
    std::uint32_t n = pane->line_length(i);
    ok = std::fwrite(pane->line_text(i), 1, n, f) == n && std::fwrite("\r\n", 1, 2, f) == 2;
  }
  // A full disk shows at the write or only at the close.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) alert_error("Unable to write file:\n%s", fs->path);
}

void TEXTVIEWER::copy_to_clipboard()
{
  if (!pane) return;
  // Two more per line for CR LF and one for the terminator: lines of 3 and 5 characters need 5 + 7
  // + 1 = 13 bytes. The loop below must write exactly what this counts.
  std::uint64_t size = pane->total_length(2) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<std::size_t>(size));
  if (!block) return;
  auto* p = static_cast<char*>(GlobalLock(block));
  for (int i = 0; i < pane->line_count(); ++i) {
    std::uint32_t n = pane->line_length(i);
    std::memcpy(p, pane->line_text(i), n);
    p += n;
    *p++ = '\r';
    *p++ = '\n';
  }
  *p = 0;
  GlobalUnlock(block);
  // Once the clipboard has the block it owns it, so it is freed here only when it was not taken.
  if (!put_clipboard_data(CF_OEMTEXT, block)) GlobalFree(block);
}

void TEXTVIEWER::paste()
{
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(hwnd)) return;
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      // The search for the terminator stops at the block's size, in case the data has none. The
      // text is copied because the handle belongs to the clipboard and may not be used after it is
      // closed.
      text.assign(p, strnlen(p, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  std::size_t n = text.size() + 1;
  char title[64];
  // The size counts the terminator, and its decimal is cut, not rounded: 1501 bytes give 1 and 477
  // * 10 / 1024 = 4, shown as 1.4k.
  std::snprintf(title, sizeof title, "Clipboard (%zu.%zuk bytes)", n / 1024, ((n % 1024) * 10) / 1024);
  set_text(title, text.c_str(), nullptr);
  if (pane) pane->refresh(-1, -1);
}

void TEXTVIEWER::choose_font()
{
  // The dialog edits a copy, so cancelling leaves the shared font as it was.
  LOGFONT f = text_viewers.font;
  CHOOSEFONT cf;
  cf.lStructSize = 60;
  cf.hwndOwner = hwnd;
  cf.lpLogFont = &f;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_ENABLEHOOK;
  cf.rgbColors = text_viewers.text_colour;
  cf.lpfnHook = commdlghookfn;
  cf.nSizeMin = 4;
  cf.nSizeMax = 256;
  if (!ChooseFont(&cf)) return;
  text_viewers.font = f;
  text_viewers.text_colour = cf.rgbColors;
  if (pane) {
    // The old handle is read before WM_SETFONT replaces it and deleted after, so the pane is not
    // left drawing with a deleted font. Other open viewers keep their fonts; later ones start with
    // the new one.
    HFONT old = pane->pane_font;
    SendMessage(pane->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirect(&f)), TRUE);
    if (old) DeleteObject(old);
  }
  std::uint8_t bytes[LOGFONT_BYTES];
  logfont_to_bytes(f, bytes);
  config_put_binary(nullptr, "TextViewerFont", bytes, LOGFONT_BYTES);
  config_put_int(nullptr, "TextViewerFgColour", static_cast<std::int32_t>(cf.rgbColors));
  if (pane) pane->refresh(-1, -1);
}

void TEXTVIEWER::choose_background()
{
  CHOOSECOLOR cc;
  cc.lStructSize = 36;
  cc.hwndOwner = hwnd;
  cc.rgbResult = text_viewers.back_colour;
  // The dialog writes its custom colours into the shared array, so they last until the program
  // ends; the chosen background alone is stored.
  cc.lpCustColors = text_viewers.custom;
  cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_ENABLEHOOK;
  cc.lpfnHook = commdlghookfn;
  if (!ChooseColor(&cc)) return;
  text_viewers.back_colour = cc.rgbResult;
  config_put_int(nullptr, "TextViewerBkColour", static_cast<std::int32_t>(cc.rgbResult));
  if (pane) pane->refresh(-1, -1);
}

namespace {
// Emptied through hold() when the viewer is destroyed, so the next error makes a new one.
TEXTVIEWER* internal_errors = nullptr;
}

TEXTVIEWER* internal_errors_viewer() { return internal_errors; }

void view_internal_error(const char* line)
{
  if (!appln_data.frame_window) {
    std::fputs(line, stderr);
    return;
  }
  if (!internal_errors) {
    // 0x4E is TV_TOP_LEVEL, TV_CLIPBOARD, TV_SAVE and TV_CLOSE. Without TV_DELETE_ON_CLOSE closing
    // merely hides the viewer, and earlier errors remain in it.
    internal_errors = new TEXTVIEWER("Internal Errors", nullptr, nullptr, 0x4E);
    internal_errors->hold(&internal_errors);
  }
  // One pane line per line of the text; a final line end adds no empty line.
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // add_line takes one line and returns the start of the next, so "a\nb" makes two calls and the
  // null after the second ends the loop.
  for (const char* p = text.c_str(); p && internal_errors->pane;) p = internal_errors->pane->add_line(p, 1);
  if (!IsWindowVisible(internal_errors->hwnd)) internal_errors->show();
}

void install_internal_error_viewer() { internal_error_view = view_internal_error; }

/*
 * Converts clipboard text between the program's 8-bit form and what other programs exchange.
 * Outgoing text is read from CF_TEXT and encoded for the type requested. Incoming text is fetched
 * from the display backend and copied into a global block owned here, which stays valid until the
 * next successful fetch. Reading held text needs the clipboard to be open.
 */
#include "platform/user/clipboard_text.h"

#include <cstring>

#include "platform/display/backend.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"
#include "platform/user/wm.h"

namespace {
HGLOBAL foreign_block = nullptr;

std::string held_text()
{
  std::string text;
  HANDLE h = GetClipboardData(CF_TEXT);
  if (!h) return text;
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    // Stops at the block's end if the text has no terminator.
    text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return text;
}
}  // namespace

void clipboard_text_types(std::vector<std::string>& types)
{
  // Only text held here: another program's is not ours to offer.
  if (!wm_state.clipboard.count(CF_TEXT) && !wm_state.clipboard.count(CF_OEMTEXT)) return;
  for (const char* t : {"UTF8_STRING", "STRING", "TEXT"}) types.emplace_back(t);
}

bool clipboard_text_bytes(const std::string& type, std::vector<BYTE>& bytes)
{
  if (type != "UTF8_STRING" && type != "STRING" && type != "TEXT") return false;
  std::string text = held_text();
  bytes.clear();
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Latin-1 codes from 0x80 take two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9. The other types pass
    // bytes unchanged.
    if (type == "UTF8_STRING" && c >= 0x80) {
      bytes.push_back(static_cast<BYTE>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<BYTE>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(c);
    }
  }
  return true;
}

bool foreign_clipboard_has_text()
{
  DISPLAY_BACKEND* d = backend_if_started();
  return d && d->foreign_clipboard();
}

HANDLE foreign_clipboard_text()
{
  DISPLAY_BACKEND* d = backend_if_started();
  std::string text;
  if (!d || !d->foreign_clipboard_text(text)) return nullptr;
  // Freed only once new text has arrived, so a failed read leaves the earlier block usable.
  if (foreign_block) GlobalFree(foreign_block);
  foreign_block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!foreign_block) return nullptr;
  std::memcpy(GlobalLock(foreign_block), text.c_str(), text.size() + 1);
  GlobalUnlock(foreign_block);
  return foreign_block;
}

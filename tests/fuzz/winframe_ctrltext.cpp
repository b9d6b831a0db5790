// Control texts of every kind code over arbitrary bytes: the first byte picks
// the kind, the rest is the text after it. Each control is made on an item of
// its class in a form without arguments (every '*' takes 0), validated quietly,
// loaded, painted and deleted; nothing is read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "tests/fuzz/fuzz_frame.h"
#include "platform/user/user.h"
#include "winframe/basectrl.h"
#include "winframe/form.h"
#include "winframe/form_kinds.h"

namespace {
HWND dialog = nullptr;

const char* class_for(BYTE kind)
{
  switch (kind) {
    case 0x80:
    case 0x81:
    case 0xA4:
    case 0xA5:
      return class_name_nodc();
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88:
      return "EDIT";
    case 0x90:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0xA0:
      return "BUTTON";
    case 0x95:
    case 0x96:
      return "LISTBOX";
    case 0x97:
    case 0xA1:
    case 0xA2:
      return "COMBOBOX";
    case 0x98:
      return "SCROLLBAR";
    default:
      return "STATIC";
  }
}

DWORD style_for(BYTE kind)
{
  switch (kind) {
    case 0x90:
      return BS_PUSHBUTTON;
    case 0x91:
      return BS_OWNERDRAW;
    case 0x92:
    case 0xA0:
      return BS_AUTOCHECKBOX;
    case 0x93:
      return BS_GROUPBOX;
    case 0x96:
      return LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY;
    case 0x97:
      return CBS_DROPDOWNLIST;
    case 0xA1:
    case 0xA2:
      return CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
    default:
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  HWND frame = fuzz_frame();
  if (!frame) return 1;
  register_winframe_resources();
  dialog =
      CreateWindowEx(0, "#32770", "Form", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, frame, nullptr, nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1 || size > 4096 || !dialog) return 0;
  const KIND_ROW* row = find_kind(static_cast<BYTE>(0x80 + data[0] % 0x26));
  if (!row || !row->make) return 0;
  // The text as a template gives it: narrowed code units, ended by a NUL.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();
  HWND item = CreateWindowEx(0, class_for(row->kind), "", WS_CHILD | WS_VISIBLE | style_for(row->kind), 10, 10, 120, 24,
                             dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(0x300)), nullptr, nullptr);
  if (!item) return 0;
  {
    FORM form(dialog);
    BASECTRL* made = row->make(&form, item, text.c_str(), row->letter);
    if (made) {
      made->validate(true);
      made->exchange(1);
      InvalidateRect(dialog, nullptr, TRUE);
      fuzz_drain();
      delete made;
    }
    form.hwnd = nullptr;  // the dialog outlives this form
  }
  if (IsWindow(item)) DestroyWindow(item);
  fuzz_drain();
  return 0;
}

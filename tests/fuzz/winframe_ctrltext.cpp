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

#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/basectrl.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/form_kinds.h"
#include "winframe/winclass.h"

namespace {
HWND frame = nullptr;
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

void drain()
{
  MSG m;
  for (int guard = 0; guard < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&m);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // The internal error lines of bad texts are expected here.
  internal_error_view = [](const char*) {};
  set_runtime_dir_for_tests("/tmp/");
  std::string why;
  if (!start_display(DISPLAY_KIND::headless, &why)) return 1;
  register_window_classes("TALO");
  LOGFONT lf = default_application_font();
  init_controls(&lf);
  register_winframe_resources();
  frame = CreateWindowEx(0, class_name_dclk(), "TALO", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                         nullptr);
  appln_data.frame_window = frame;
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
      drain();
      delete made;
    }
    form.hwnd = nullptr;  // the dialog outlives this form
  }
  if (IsWindow(item)) DestroyWindow(item);
  drain();
  return 0;
}

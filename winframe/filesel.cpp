// FILESELECTOR, the macro commands' simple chooser and the new-style hook.
#include "winframe/filesel.h"

#include <cstring>
#include <filesystem>

#include "foundation/config.h"
#include "foundation/pathname.h"
#include "foundation/sysutil.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/form.h"
#include "winframe/sysutil_win.h"

namespace {
// "a/b/c/d" becomes "a\0b\0c\0d\0\0".
std::string dialog_filter(const char* text)
{
  // The string keeps its embedded NULs, which separate names from patterns; the two added at the
  // end close the list, as the dialog expects.
  std::string f = text;
  for (char& c : f)
    if (c == '/') c = '\0';
  f.push_back('\0');
  f.push_back('\0');
  return f;
}

std::string first_pattern_ext(const char* text)
{
  const char* slash = std::strchr(text, '/');
  if (!slash) return "";
  std::string pattern = slash + 1;
  pattern = pattern.substr(0, pattern.find_first_of("/;"));
  std::size_t dot = pattern.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = pattern.substr(dot + 1);
  if (ext.empty() || ext.find_first_of("?*") != std::string::npos) return "";
  return ext;
}

bool copy_text(char* out, std::size_t size, const char* text)
{
  std::size_t n = std::strlen(text);
  // Copies the whole text with its NUL or nothing at all; a name that is too long is never cut.
  if (n + 1 > size) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

// The choice must agree with set_mode(), which asks for the Explorer style on the same condition.
LPOFNHOOKPROC platform_hook() { return get_os_version(nullptr) == OS_WIN32S ? commdlghookfn : file_dialog_hook; }
}  // namespace

bool parse_file_path(const char* path, char* out, std::size_t size)
{
  if (!path || !*path) return false;
  std::error_code ec;
  // Relative paths are completed from the current directory. The normalizing after this works on
  // the text alone, so the file need not exist: "/a/../b/" becomes "/b".
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return false;
  std::string s = p.lexically_normal().string();
  // The size test keeps the root "/" intact.
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return copy_text(out, size, s.c_str());
}

FILESELECTOR::FILESELECTOR(const char*, int, const char*)
{
  ofn.lStructSize = 76;
  // The dialog writes its result straight into this object's path.
  ofn.lpstrFile = path;
  ofn.nMaxFile = FILESELECTOR_PATH_SIZE;
  ofn.lpfnHook = platform_hook();
}

void FILESELECTOR::set_mode(const char* title, std::int32_t flags, const char* filter_text, int filter_index)
{
  // ofn holds bare pointers, so the title, filter and extension are kept in members that live as
  // long as the object.
  title_ = title ? title : "";
  ofn.lpstrTitle = title ? title_.c_str() : nullptr;
  // The sign bit of flags selects the save dialog; it is masked out below before the rest goes to
  // the system.
  is_save = flags < 0;
  bool old_style = get_os_version(nullptr) == OS_WIN32S;
  DWORD f = static_cast<DWORD>(flags) & 0x7FFFFFFFu;
  f |= is_save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  f |= OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | (old_style ? OFN_NOLONGNAMES : OFN_EXPLORER);
  ofn.Flags = f;
  if (!filter_text || !*filter_text) {
    filter_text = "All Files/*.*";
    // The caller's index belongs to its own list, so it is reset along with the list.
    filter_index = 1;
  }
  filter_ = dialog_filter(filter_text);
  ofn.lpstrFilter = filter_.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(filter_index);
  default_ext_ = first_pattern_ext(filter_text);
  ofn.lpstrDefExt = default_ext_.empty() ? nullptr : default_ext_.c_str();
}

FILESELECTOR* FILESELECTOR::set_path(const char* text)
{
  char full[FILESELECTOR_PATH_SIZE];
  if (!parse_file_path(text, full, sizeof full)) {
    // A refused path leaves the field empty, so that no earlier choice is offered again.
    path[0] = 0;
    return nullptr;
  }
  std::memcpy(path, full, std::strlen(full) + 1);
  char dir[FILESELECTOR_PATH_SIZE];
  dir_ = path_dir(dir, path) ? dir : "";
  ofn.lpstrInitialDir = dir_.empty() ? nullptr : dir_.c_str();
  return this;
}

FILESELECTOR* FILESELECTOR::run(const char* initial_file)
{
  // The active form owns the dialog if there is one, otherwise the frame window does.
  HWND owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  return choose(owner, initial_file);
}

FILESELECTOR* FILESELECTOR::choose(HWND owner, const char* initial_file)
{
  // When saving, a name that set_path() refuses is still offered as given if it fits. A null
  // initial_file keeps the current path.
  if (initial_file && !set_path(initial_file) && is_save) copy_text(path, sizeof path, initial_file);
  ofn.hwndOwner = owner;
  BOOL ok = is_save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  return ok ? this : nullptr;
}

char* choose_file_simple(const char* title, const char* filter_text, char* folder, const char* initial_file, int flags)
{
  // The result points here: it holds until the next call and must not be freed.
  static char chosen[261];
  std::string text = "All Files/*.*";
  if (filter_text) {
    text += "/";
    // A null filter_text offers all files only, an empty one adds the built-in list.
    text += *filter_text ? filter_text
                         : "All Design Files/*.pqt;*.vnt;*.qlt/Pictorin Files/*.pqt/Ventor Files/*.vnt/"
                           "Quillet Files/*.qlt";
  }
  std::string filter = dialog_filter(text.c_str());
  chosen[0] = 0;
  if (initial_file && !copy_text(chosen, sizeof chosen, initial_file)) chosen[0] = 0;
  char start[261] = {};
  // Bit 0x10 starts in the folder of initial_file; otherwise `folder` is used when it has a text.
  if ((flags & 0x10) && initial_file) {
    if (!path_dir(start, initial_file)) start[0] = 0;
  } else if (folder && *folder) {
    copy_text(start, sizeof start, folder);
  }

  OPENFILENAME ofn;
  ofn.lStructSize = 76;
  ofn.hwndOwner = appln_data.frame_window;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = sizeof chosen;
  ofn.lpstrInitialDir = *start ? start : nullptr;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
  ofn.lpfnHook = commdlghookfn;
  BOOL ok = FALSE;
  // Bit 1 opens and wins over bit 2, which saves. With neither no dialog appears and the result is
  // null.
  if (flags & 1) {
    if (flags & 4) ofn.Flags |= OFN_FILEMUSTEXIST;
    ok = GetOpenFileName(&ofn);
  } else if (flags & 2) {
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    ok = GetSaveFileName(&ofn);
  }
  if (!ok || !*chosen) return nullptr;
  // Bit 8 hands back the chosen folder, so the buffer must have room for it: "/a/b.txt" gives
  // "/a", and "/b.txt" gives "/".
  if ((flags & 8) && folder) {
    const char* name = path_find_name(chosen);
    std::size_t n = static_cast<std::size_t>(name - chosen);
    // A root keeps its separator; any other folder loses it.
    if (n > 1) --n;
    std::memcpy(folder, chosen, n);
    folder[n] = 0;
  }
  return chosen;
}

INT_PTR file_dialog_hook(HWND dialog, UINT message, WPARAM, LPARAM)
{
  if (message != WM_INITDIALOG) return 0;
  if (!config_read_bool(nullptr, "FixOpenDialogue", 1)) return 1;
  // The scale is in tenths, so 15 means one and a half times the size; 10 or less leaves the
  // layout alone.
  std::int32_t scale = config_read_int(nullptr, "ResizeOpenDialogue", 0);
  if (scale > 10) {
    RECT wr;
    GetWindowRect(dialog, &wr);
    int w = static_cast<int>((static_cast<long long>(wr.right - wr.left) * scale) / 10);
    int h = static_cast<int>((static_cast<long long>(wr.bottom - wr.top) * scale) / 10);
    SetWindowPos(dialog, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    int x = 0, y = 0;
    // Centring comes after the resize so that it works with the new size.
    centre_window_pos(dialog, appln_data.frame_window, &x, &y);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    RECT client;
    GetClientRect(dialog, &client);
    int W = client.right, H = client.bottom;
    auto rect_of = [dialog](int id) {
      RECT r{};
      // A missing control yields an empty rectangle, and place() skips it.
      if (HWND c = GetDlgItem(dialog, id)) child_window_rect(dialog, c, &r);
      return r;
    };
    RECT list = rect_of(0x460), ok = rect_of(IDOK);
    // Margin, button size and gap are measured from the original layout, so this must come before
    // any control moves.
    int m = list.left, b = ok.bottom - ok.top, bw = ok.right - ok.left, g = ok.top - list.bottom;
    auto place = [dialog](int id, int x, int y, int cx, int cy) {
      if (HWND c = GetDlgItem(dialog, id)) MoveWindow(c, x, y, cx, cy, FALSE);
    };
    // With H = 400, m = 10, b = 24 and g = 6 the rows start at 336 and 366, and the list ends at
    // 330, one gap above.
    int ok_y = H - m - 2 * b - g, cancel_y = H - m - b;
    place(0x460, list.left, list.top, W - 2 * m, H - m - 2 * (b + g) - list.top);
    place(IDOK, W - m - bw, ok_y, bw, b);
    place(IDCANCEL, W - m - bw, cancel_y, bw, b);
    // The name field and the type list, with their labels, follow the buttons' rows.
    auto follow = [&](int id, int label, int row_y) {
      RECT r = rect_of(id), l = rect_of(label);
      // The label moves by the same distance as its field, which keeps their offset.
      int dy = row_y - r.top;
      place(id, r.left, row_y, W - 2 * m - bw - g - r.left, r.bottom - r.top);
      place(label, l.left, l.top + dy, l.right - l.left, l.bottom - l.top);
    };
    follow(0x480, 0x442, ok_y);
    follow(0x470, 0x441, cancel_y);
    RECT folders = rect_of(0x471);
    place(0x471, folders.left, folders.top, folders.right - folders.left, H - folders.top - 20);
    // The moves above did not repaint, so one redraw covers them all.
    InvalidateRect(dialog, nullptr, TRUE);
  }
  if (config_read_bool(nullptr, "SetOpenDialogueListMode", 0)) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32];
      GetClassName(c, cls, sizeof cls);
      if (std::strncmp(cls, "Toolbar", 7) == 0) {
        SendMessage(c, WM_USER + 2, 0xA004, 1);  // TB_CHECKBUTTON
        break;
      }
    }
    // Posted, not sent, so the dialog handles the command only after this message has been dealt
    // with.
    PostMessage(dialog, WM_COMMAND, 0xA004, 0);
  }
  return 1;
}

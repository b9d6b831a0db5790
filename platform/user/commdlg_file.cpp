// GetOpenFileName and GetSaveFileName: a folder list above the name field and
// the file type list, OK and Cancel beside them, the folder chain at the top.
// Enter on a folder (in the list, or typed) opens it; a typed wildcard
// becomes the filter; any other name is checked as the flags ask and, when
// it passes and fits the caller's buffer, ends the dialog.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/user/commdlg_filelist.h"
#include "platform/user/commdlg_internal.h"
#include "platform/kernel/file.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {
// "No" is the default button, so a stray Enter does not give up the existing file.
bool ask_replace(HWND owner, const std::string& path)
{
  std::string text = path + " already exists.\nDo you want to replace it?";
  return MessageBox(owner, text.c_str(), "Save As", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// What the user is told when a name is refused; the dialog stays.
std::string refusal(FILE_CHECK c, const std::string& path, DWORD max)
{
  switch (c) {
    case FILE_CHECK::too_long:
      // nMaxFile counts the terminating zero, so a buffer of 260 is reported as 259 characters.
      // The test for 0 keeps the subtraction from wrapping.
      return path + "\nThe path is too long (at most " + std::to_string(max > 0 ? max - 1 : 0) + " characters).";
    case FILE_CHECK::no_path:
      return path + "\nThe folder does not exist.\nCheck the path and try again.";
    case FILE_CHECK::no_file:
      return path + "\nFile not found.\nCheck the file name and try again.";
    default:
      return "";
  }
}

// The window side of the file dialog; names, listing and checks are left to the functions of
// commdlg_filelist. folder_ and patterns() decide what entries_ holds, and fill_list() copies
// entries_ into the list box. OK and a double click on a file both end in take_name(), which
// changes the filter, opens a folder, reports a refusal or closes the dialog.
class FILEDLG : public COMMDLG {
 public:
  FILEDLG(OPENFILENAME& ofn, bool save) : ofn_(ofn), save_(save), filters_(parse_file_filters(ofn.lpstrFilter))
  {
    // The caller counts filters from 1, filter_ counts from 0: index 2 becomes 1. Index 0 or one
    // past the end selects the first filter.
    filter_ = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters_.size() ? ofn.nFilterIndex - 1 : 0;
    folder_ = starting_folder(ofn);
  }

 protected:
  bool init(HWND h) override
  {
    dialog_ = h;
    SetWindowText(h, ofn_.lpstrTitle ? ofn_.lpstrTitle : save_ ? "Save As" : "Open");
    for (const FILE_FILTER& f : filters_)
      SendDlgItemMessage(h, FILEDLG_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    SendDlgItemMessage(h, FILEDLG_TYPES, CB_SETCURSEL, filter_, 0);
    std::string name;
    if (ofn_.lpstrFile) {
      name = ofn_.lpstrFile;
      // Only the part after the last slash goes into the name field; the folder part has already
      // been used by starting_folder().
      if (std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    }
    SetDlgItemText(h, FILEDLG_NAME, name.c_str());
    open_folder(folder_);
    SetFocus(GetDlgItem(h, FILEDLG_NAME));
    SendDlgItemMessage(h, FILEDLG_NAME, EM_SETSEL, 0, -1);
    return false;
  }

  INT_PTR message(HWND h, UINT m, WPARAM w, LPARAM) override
  {
    if (m != WM_COMMAND) return FALSE;
    int id = LOWORD(w);
    WORD code = HIWORD(w);
    if (id == IDOK) {
      take_ok();
    } else if (id == IDCANCEL) {
      EndDialog(h, 0);
    } else if (id == FILEDLG_LIST && code == LBN_SELCHANGE) {
      const FOLDER_ENTRY* e = selected();
      // A selected folder leaves the name field alone, so a name already typed survives a walk
      // through the folders.
      if (e && !e->folder) SetDlgItemText(h, FILEDLG_NAME, e->name.c_str());
    } else if (id == FILEDLG_LIST && code == LBN_DBLCLK) {
      const FOLDER_ENTRY* e = selected();
      if (e && e->folder)
        open_folder(resolve_typed_path(folder_, e->name));
      else if (e)
        take_name(e->name);
    } else if (id == FILEDLG_FOLDERS && code == CBN_SELCHANGE) {
      LRESULT i = SendDlgItemMessage(h, FILEDLG_FOLDERS, CB_GETCURSEL, 0, 0);
      // The chain is worked out again from folder_ in the order open_folder() added it, so the row
      // number in the box is also the index here.
      std::vector<std::string> chain = folder_chain(folder_);
      if (i >= 0 && static_cast<std::size_t>(i) < chain.size()) open_folder(chain[static_cast<std::size_t>(i)]);
    } else if (id == FILEDLG_TYPES && code == CBN_SELCHANGE) {
      LRESULT i = SendDlgItemMessage(h, FILEDLG_TYPES, CB_GETCURSEL, 0, 0);
      if (i >= 0 && static_cast<std::size_t>(i) < filters_.size()) filter_ = static_cast<DWORD>(i);
      // A wildcard typed earlier takes precedence in patterns(), so it must go before the newly
      // picked type can have an effect.
      typed_filter_.clear();
      fill_list();
    } else {
      return FALSE;
    }
    return TRUE;
  }

 private:
  // Null when nothing is selected. The pointer leads into entries_ and holds only until the next
  // fill_list().
  const FOLDER_ENTRY* selected() const
  {
    LRESULT i = SendDlgItemMessage(dialog_, FILEDLG_LIST, LB_GETCURSEL, 0, 0);
    return i >= 0 && static_cast<std::size_t>(i) < entries_.size() ? &entries_[static_cast<std::size_t>(i)] : nullptr;
  }

  std::string patterns() const
  {
    if (!typed_filter_.empty()) return typed_filter_;
    // A caller that gave no filters leaves filters_ empty; everything is listed then.
    return filter_ < filters_.size() ? filters_[filter_].patterns : "*.*";
  }

  void fill_list()
  {
    entries_ = list_folder(folder_, patterns());
    HWND list = GetDlgItem(dialog_, FILEDLG_LIST);
    // Drawing is held back while the rows change, so a long folder does not repaint row by row.
    // The list has to be invalidated afterwards to show the result.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const FOLDER_ENTRY& e : entries_) {
      std::string shown = e.folder ? e.name + "/" : e.name;
      // Rows must stay in the order of entries_, since selected() uses the row number as its
      // index. The added slash is for display only and is not in the entry's name.
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }

  void open_folder(const std::string& folder)
  {
    folder_ = folder;
    HWND chain = GetDlgItem(dialog_, FILEDLG_FOLDERS);
    SendMessage(chain, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> all = folder_chain(folder_);
    for (const std::string& f : all) SendMessage(chain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    // The chain runs from the root down, so its last entry is the open folder. folder_chain()
    // returns at least one entry, which keeps size() - 1 in range.
    SendMessage(chain, CB_SETCURSEL, all.size() - 1, 0);
    fill_list();
  }

  void take_ok()
  {
    // Enter in the list opens the folder under the selection.
    const FOLDER_ENTRY* e = selected();
    // The focus test matters because a folder can stay selected while the user types a name; OK
    // must then take the name, not open the folder.
    if (e && e->folder && GetFocus() == GetDlgItem(dialog_, FILEDLG_LIST)) {
      open_folder(resolve_typed_path(folder_, e->name));
      return;
    }
    char text[4096];
    GetDlgItemText(dialog_, FILEDLG_NAME, text, sizeof text);
    std::string typed = text;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
    // With nothing but spaces in the field, OK does nothing and the dialog stays.
    if (typed.empty()) return;
    take_name(typed);
  }

  // The argument may be a name inside entries_, which open_folder() and fill_list() replace. It is
  // therefore read once, at the top, and only path and last are used after that.
  void take_name(const std::string& typed)
  {
    std::string path = resolve_typed_path(folder_, typed);
    std::size_t slash = path.rfind('/');
    std::string last = path.substr(slash + 1);
    if (last.find_first_of("*?") != std::string::npos) {
      typed_filter_ = last;
      // For a path directly under the root the part before the slash is empty, so "/" is put in
      // its place.
      std::string dir = slash == 0 ? "/" : path.substr(0, slash);
      if (dir != folder_) open_folder(dir);
      fill_list();
      SetDlgItemText(dialog_, FILEDLG_NAME, last.c_str());
      SendDlgItemMessage(dialog_, FILEDLG_NAME, EM_SETSEL, 0, -1);
      return;
    }
    // Folders are sorted out before the file checks, so a typed ".." or folder name is opened and
    // gets no default extension.
    DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      open_folder(path);
      SetDlgItemText(dialog_, FILEDLG_NAME, "");
      return;
    }
    // The call may add the default extension to path, so the messages and the stored result below
    // use the completed name.
    FILE_CHECK c = check_chosen_file(ofn_, save_, path, ask_replace, dialog_);
    // The user has just answered the overwrite question, so no second message follows.
    if (c == FILE_CHECK::not_replaced) return;
    if (c != FILE_CHECK::ok) {
      MessageBox(dialog_, refusal(c, path, ofn_.nMaxFile).c_str(), save_ ? "Save As" : "Open",
                 MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    store_chosen_file(ofn_, path, filter_ + 1);
    EndDialog(dialog_, 1);
  }

  OPENFILENAME& ofn_;
  bool save_;
  std::vector<FILE_FILTER> filters_;
  DWORD filter_ = 0;
  std::string typed_filter_;
  std::string folder_;
  std::vector<FOLDER_ENTRY> entries_;
  HWND dialog_ = nullptr;
};

// Both public calls come through here. A buffer for the path is required even when opening, as it
// receives the result. Cancelling returns FALSE with the error still 0, which sets it apart from a
// failed call.
BOOL file_dialog(OPENFILENAME* ofn, bool save)
{
  const char* call = save ? "GetSaveFileName" : "GetOpenFileName";
  set_commdlg_error(0);
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  COMMDLG_ANSWER answer;
  if (commdlg_headless_answer(call, &answer)) {
    if (!answer.ok) return FALSE;
    std::string path = resolve_typed_path(starting_folder(*ofn), answer.file);
    // A prepared answer passes the same checks as a typed name; a refusal goes to stderr and ends
    // the call, as there is no dialog to stay in.
    FILE_CHECK c = check_chosen_file(*ofn, save, path, ask_replace, ofn->hwndOwner);
    if (c != FILE_CHECK::ok) {
      std::fprintf(
          stderr, "%s: %s\n", call,
          c == FILE_CHECK::not_replaced ? (path + " not replaced").c_str() : refusal(c, path, ofn->nMaxFile).c_str());
      if (c == FILE_CHECK::too_long) set_commdlg_error(FNERR_BUFFERTOOSMALL);
      return FALSE;
    }
    // An answer without a filter index leaves the caller's index as it was.
    store_chosen_file(*ofn, path, answer.filter_index ? answer.filter_index : ofn->nFilterIndex);
    return TRUE;
  }
  FILEDLG dlg(*ofn, save);
  LPOFNHOOKPROC hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  return dlg.run("FILEOPENDLG", ofn->hwndOwner, hook, ofn) == 1;
}
}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return file_dialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return file_dialog(ofn, true); }

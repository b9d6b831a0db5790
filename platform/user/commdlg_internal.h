// What the common dialogs share. Not for use outside platform/user.
#pragma once

#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"

void set_commdlg_error(DWORD error);

// A child's rectangle in the dialog's client coordinates (empty when it is missing).
RECT child_rect_in(HWND dialog, int id);

// On the headless display, unless a test asked for the real dialog or a
// macro plays (the dialog then runs, and is cancelled when the macro ends
// first): the next queued answer (Cancel, with a line on the error stream,
// when none is queued) and true; false when the real dialog is to run.
bool commdlg_headless_answer(const char* call, COMMDLG_ANSWER* answer);

// One running common dialog. The hook sees every message first; the dialog's
// own handling follows when the hook leaves it (returns 0).
class COMMDLG {
 public:
  virtual ~COMMDLG() = default;
  // Runs the template of the platform's resources modally; the result of
  // EndDialog, or -1 when the dialog could not be made (the error is set).
  INT_PTR run(LPCSTR template_name, HWND owner, LPOFNHOOKPROC hook, void* structure);

 protected:
  // WM_INITDIALOG, before the hook's: true lets the dialog manager set the focus.
  virtual bool init(HWND dialog) = 0;
  // Every other message the hook left; as a dialog procedure answers.
  virtual INT_PTR message(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  static INT_PTR proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  LPOFNHOOKPROC hook_ = nullptr;
  void* structure_ = nullptr;
  bool hook_started_ = false;           // what the dialog's own start sends is not the hook's
  const char* journal_call_ = nullptr;  // set when a playing macro is to answer it headless
};

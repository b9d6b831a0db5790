// Tabbed forms: a form whose body is a row of tabs (TABCONTROL, dialog item
// class "tabctrl", kind code 0xA3) with one page per tab, each page a form of
// its own resource shown as a child below the tabs. The strip's text lists
// the pages: optional flag letters, then ",label=resource" entries.
#pragma once

#include <string>
#include <vector>

#include "winframe/form.h"

// Sent by the strip to its parent for a change of tab: wParam the strip's
// id, lParam current index low and requested index high; the dialog result
// accepts (nonzero).
constexpr UINT MSG_TAB_CHANGE = 0x690;
constexpr int TABSTRIP_ID = 256;
constexpr int MAX_TAB_PAGES = 32;

// The editor's page handlers by page resource name.
extern FIND_DIALOG_HANDLER find_tab_page;

class TABCONTROL : public BASECTRL {
 public:
  explicit TABCONTROL(HWND window);
  ~TABCONTROL() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // TABCHANGE: a click in the middle of the tab.
  void macro_play(MACROCMD& cmd) override;

  void free_labels();
  // index -1 appends; the index the label went to.
  int add_label(const char* text, int index, bool redraw);
  // Asks the parent for the tab `delta` places on, wrapping.
  void select_relative(int delta);

  std::vector<int> edges;  // count + 1 x coordinates, filled while painting
  std::vector<std::string> labels;
  int count = 0;
  int current = 0;
  int tab_height = 0;
  RECT focus_rect{};

 private:
  bool ask(int index);
  void paint();
};

class TABBEDFORM : public FORM {
 public:
  TABBEDFORM(HWND owner, const char* name, const FORMARGS* args);
  ~TABBEDFORM() override;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void show_page(int index);
  TABCONTROL* strip();

  std::vector<FORM*> pages;
  int current_page = -1;
  std::int16_t c_flag = 0;
  int natural_width = 0;
  int natural_height = 0;

 private:
  void lay_out(int width, int height);
  // The arguments from the cursor on, for a page to read as its own.
  FORMARGS rest() const;
};

// Whether open_form makes a TABBEDFORM for the resource: its name begins
// with "tabbed_", in any case.
bool is_tabbed_form_name(const char* name);

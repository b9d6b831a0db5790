// COMBOBOX: the framework's combo box over a system one (drop-down list or
// editable). It fills itself from tables or its control text, may lead with a
// "(None)" entry that stands for no choice, binds its choice to a text, an
// index or a number shown as text, and tells its parent of changes, keys and focus.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winframe/basectrl.h"

constexpr UINT MSG_COMBO_CHANGE = 0x650;  // drop-down lists: lParam old << 16 | new
constexpr UINT MSG_COMBO_KEY = 0x651;
constexpr UINT MSG_COMBO_SYSCMD = 0x652;
constexpr UINT MSG_COMBO_FOCUS = 0x653;
constexpr UINT MSG_COMBO_EDIT = 0x655;  // others: lParam the new index, -1 for an edit change
constexpr UINT MSG_COMBO_DBLCLK = 0x656;

class COMBOBOX : public BASECTRL {
 public:
  explicit COMBOBOX(HWND window);
  COMBOBOX(FORM* form, HWND window, const char* text);
  ~COMBOBOX() override;

  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(int direction) override;
  virtual int find_text(const char* text, bool ignore_case = true);
  virtual const char* item_text(int index);
  void macro_play(MACROCMD& cmd) override;

  // `capacity` counts the terminator; the copies stay below it.
  void bind_text(char* buffer, std::size_t capacity);
  void bind_index(int* variable);
  void set_items(const std::uintptr_t* table, int count, const char* base, int select);
  void set_items_packed(const char* texts, int item_length, int count, int select);
  bool select_index(int n);
  bool select_text(const char* text);
  int count();
  int selected();  // the chosen item, "(None)" not counted: -1 for none

  char* text_buffer = nullptr;
  int buffer_max = 15;
  HWND edit_child = nullptr;
  void* var = nullptr;
  std::size_t var_capacity = 0;
  char kind = '-';
  WORD has_none = 0;

 private:
  void setup();
  void write_variable();
  bool drop_list();
  void lead_with_none();
  int remembered = -1;
};

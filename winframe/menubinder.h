// MENUBINDER: the frame's menu bound to the editor's variables. Item texts
// carry prefixes read once at start-up ("T," a toggle, "t," a toggle shown
// only, "G..," a member of a radio-style group); choosing an item or pressing
// a key of the "APPLNKEYS" table gives the command the editor runs next. The
// binder also keeps the recent-file list in the FILE menu and the settings,
// fills named sub-menus with run-time lists, titles the frame and tells the
// macro player where a command sits in the menus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "winframe/applnwin.h"

// The variables the prefixed items bind to, in the order the items stand in
// the menu tree.
enum class BINDKIND { flag, group, group_table };
struct BINDVAR {
  BINDKIND kind;
  void* variable;                       // flag: std::int16_t*; groups: std::int32_t*
  const std::int32_t* table = nullptr;  // group_table: the values by place in the group
};

// Asked for each plain item before its pop-up opens: nonzero enables it.
using MENU_ENABLE_CALLBACK = int (*)(void* user, HMENU menu, int position, UINT id);

constexpr int MRU_SLOTS = 10;
constexpr int MAX_LIST_ENTRIES = 16;  // ids are 16-bit: base + 4096 x 15 is the last
constexpr int MAX_GROUP_MEMBERS = 16;
constexpr int MAX_MENU_LEVELS = 16;
constexpr int MAX_FOUND_SUBMENUS = 31;
extern const char* const PROGRAM_TITLE;  // "TALO for Windows"

class MENUITEMBINDER {
 public:
  MENUITEMBINDER(HMENU m, int pos) : menu(m), first(pos) {}
  virtual ~MENUITEMBINDER() = default;
  virtual void update_check() = 0;
  virtual int select(int position) = 0;  // the command, or 0 when the position is not its own
  virtual void enable(bool on) = 0;
  virtual int item_id() const = 0;
  virtual int position() const = 0;  // -1 for a group
  // Items inserted (delta > 0) or removed before or at `at` in its menu.
  virtual void shift(int at, int delta);
  HMENU menu;
  int first;
};

class MENUTOGGLE : public MENUITEMBINDER {
 public:
  MENUTOGGLE(HMENU m, int pos, bool show_only, std::int16_t* flag);
  void update_check() override;
  int select(int position) override;
  void enable(bool on) override;
  int item_id() const override;
  int position() const override { return first; }
  bool show_only;
  std::int16_t* flag;
};

class MENUGROUP : public MENUITEMBINDER {
 public:
  MENUGROUP(HMENU m, int first_pos, int last_pos, std::int32_t* variable, const std::int32_t* values);
  void update_check() override;
  int select(int position) override;
  void enable(bool on) override;
  int item_id() const override;
  int position() const override { return -1; }
  void shift(int at, int delta) override;
  int last;
  std::int32_t* variable;
  std::int32_t values[MAX_GROUP_MEMBERS] = {};
};

class MENUBINDER;

// One sub-menu of the binder's tree.
class SUBMENU {
 public:
  SUBMENU(MENUBINDER* b, HMENU m, int pos) : binder(b), menu(m), parent_position(pos) {}
  // "DIVIDER" inserts a separator; a check flag a checked item (when set).
  void insert(const char* text, int command, int position, const std::int16_t* check);
  void remove_range(int first, int last);
  bool is_separator(int position) const;
  MENUBINDER* binder;
  HMENU menu;
  int parent_position;
};

class MENUBINDER {
 public:
  MENUBINDER(HWND frame, void* user, MENU_ENABLE_CALLBACK enable, int mru_count, int first_mru_command,
             const BINDVAR* vars, int var_count);
  ~MENUBINDER();
  MENUBINDER(const MENUBINDER&) = delete;
  MENUBINDER& operator=(const MENUBINDER&) = delete;

  // The entry count after loading the RCDATA key table `name` (unchanged when absent).
  int load_keys(const char* name);
  // The pending command, else the bound command of last_key when its item is
  // enabled (letters ignore Shift); 0 when none. The pending command is cleared.
  int translate_key();
  // Makes `id` pending, replaced by what the item binders of its menu answer.
  int command(int id);
  int is_enabled(int id);  // 1, 0, or -1 when in no menu
  bool find_command(int id, HMENU* menu, int* position);
  // {mnemonic, position without separators} per level, bar first; the byte count.
  int menu_path(int id, BYTE* buffer, int size);
  void update_popup(HMENU menu);
  // Null: every plain item greyed; a list (count, or 0-terminated when count is 0): enabled.
  void enable_only(const int* ids, int count);
  void set_title(const char* path, int flags);
  std::unique_ptr<SUBMENU> find_submenu(const char* name);
  void set_list(const char* submenu, int position, int base, const char* const* texts, int count);
  void set_numbered_list(const char* submenu, int position, int base, const char* const* paths, int count);
  void set_mru_size(int n);
  void add_mru(const char* path);
  void load_mru();
  void save_mru();
  const std::string& mru(int slot) const { return mru_paths[slot]; }

  // What the frame calls (APPLNWIN::menu_binder).
  FRAME_COMMANDS* frame_commands() { return &adapter; }
  // Items were inserted or removed in a menu: the binders there follow.
  void items_moved(HMENU menu, int at, int delta, bool removed_binder_at);

  std::vector<std::unique_ptr<MENUITEMBINDER>> binders;
  MENU_ENABLE_CALLBACK enable_callback;
  HWND frame;
  void* user_data;
  int pending = 0;
  std::vector<std::pair<WORD, WORD>> keys;
  std::string mru_paths[MRU_SLOTS];
  int first_mru;
  int mru_shown = 0;

 private:
  struct ADAPTER : FRAME_COMMANDS {
    MENUBINDER* owner = nullptr;
    void command(int id) override { owner->command(id); }
    void update_popup(HMENU menu) override { owner->update_popup(menu); }
  } adapter;
  void bind_tree(const BINDVAR* vars, int var_count);
  void rebuild_mru();
  void fill_list(const char* submenu, int position, int base, const std::vector<std::string>& texts, bool numbered);
  std::set<int> cut_lists;  // bases whose list was cut at 16, logged once
};

// Visits every position of every menu breadth first from the bar until `visit`
// says so; at most `limit` menus are looked into, and `overflow` hears of each
// further sub-menu met.
bool walk_menus(HMENU bar, int limit, const std::function<bool(HMENU, int)>& visit,
                const std::function<void()>& overflow = nullptr);

// The text of list entry i: "&" + its character + " " + the text ("1".."9", "0", "A"...).
std::string numbered_entry(int i, const char* text);

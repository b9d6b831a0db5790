// The build check of dialog resources: refuses what the form builder would
// build wrongly or not at all. Usage: rccheck [--dump] file.res ...
// --dump prints each dialog's items in windres's CONTROL form instead.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"

namespace {
constexpr DWORD WS_GROUP_BIT = 0x00020000;

// Gathers the errors of one input file. The dialog name is set anew for each dialog, while the
// error count runs on across them until main adds it to its failures.
struct REPORT {
  const char* file;
  std::string dialog;
  int errors = 0;
  // A negative item stands for the dialog as a whole, and the item pointer may then be null. Other
  // items are printed counting from 1, so index 0 reads as item 1.
  void say(int item, const DLGITEM_INFO* it, const std::string& what)
  {
    if (item < 0)
      std::fprintf(stderr, "%s: dialog %s: %s\n", file, dialog.c_str(), what.c_str());
    else
      std::fprintf(stderr, "%s: dialog %s: item %d (id %u): %s\n", file, dialog.c_str(), item + 1, it->id,
                   what.c_str());
    ++errors;
  }
};

std::string hex(unsigned v)
{
  char b[16];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

// Stops at the first unit above 0xFF and stores it in bad, which keeps its old value when the
// result is true.
bool wide_unit_ok(const std::u16string& units, char16_t* bad)
{
  for (char16_t u : units)
    if (u > 0xFF) return *bad = u, false;
  return true;
}

// The first title unit serves as the kind code. An empty title gives 0, which lies below the 0x80
// where the checks start to see a code.
unsigned kind_of(const DLGITEM_INFO& it) { return it.title_units.empty() ? 0 : it.title_units[0]; }

bool is_button(const DLGITEM_INFO& it) { return item_class_name(it) == "BUTTON" || it.class_ordinal == 0x80; }

// The NAME of a control text "=NAME,..." after the kind code, or "".
std::string control_name(const DLGITEM_INFO& it)
{
  // Drops the first character, the kind code, so the equals sign must be the second character of
  // the title.
  std::string t = it.title.size() > 1 ? it.title.substr(1) : "";
  if (t.empty() || t[0] != '=') return "";
  std::string name;
  std::size_t i = 1;
  while (i < t.size() && t[i] == ' ') ++i;
  // A quoted name may hold commas, and a doubled quote in it stands for one: "A""B" gives A"B. An
  // unquoted name runs to the comma or to the end of the text.
  if (i < t.size() && t[i] == '"') {
    for (++i; i < t.size(); ++i) {
      if (t[i] == '"') {
        if (i + 1 < t.size() && t[i + 1] == '"') {
          name.push_back('"');
          ++i;
          continue;
        }
        break;
      }
      name.push_back(t[i]);
    }
  } else {
    while (i < t.size() && t[i] != ',') name.push_back(t[i++]);
  }
  return name;
}

void check_dialog(REPORT& rep, const DLGTEMPLATE_INFO& d)
{
  char16_t bad = 0;
  if (!wide_unit_ok(d.caption_units, &bad)) rep.say(-1, nullptr, "caption has the code unit " + hex(bad));
  // Both sets live for one dialog, so an id or a NAME may come back in another dialog of the same
  // file.
  std::set<unsigned> ids;
  std::set<std::string> names;
  for (std::size_t i = 0; i < d.items.size(); ++i) {
    const DLGITEM_INFO& it = d.items[i];
    int n = static_cast<int>(i);
    if (!wide_unit_ok(it.title_units, &bad)) rep.say(n, &it, "title has the code unit " + hex(bad) + " above 0xFF");
    unsigned kind = kind_of(it);
    // Units above 0xFF are left to the title check before this one. 0xA5 passes and 0xA6 is
    // refused.
    if (kind >= 0x80 && kind <= 0xFF && kind > 0xA5) rep.say(n, &it, "kind code " + hex(kind) + " outside 0x80-0xA5");
    // The id 0xFFFF may be shared by several items. For other ids insert tells through second
    // whether the id was new.
    if (it.id != 0xFFFF && !ids.insert(it.id).second) rep.say(n, &it, "repeated id");
    std::string name = kind >= 0x80 ? control_name(it) : "";
    if (!name.empty() && !names.insert(name).second) rep.say(n, &it, "repeated NAME " + name);
    // Button runs: what the builder takes into a run must carry no kind code.
    if ((kind == 0x90 || kind == 0x92) && (it.style & WS_GROUP_BIT) && is_button(it)) {
      std::size_t j = i + 1;
      while (j < d.items.size() && is_button(d.items[j]) && (d.items[j].style & 0xF) == (it.style & 0xF) &&
             !(d.items[j].style & WS_GROUP_BIT)) {
        unsigned k = kind_of(d.items[j]);
        if (k >= 0x80 && k <= 0xFF)
          rep.say(static_cast<int>(j), &d.items[j], "kind-coded button swallowed by the run before it (no WS_GROUP)");
        ++j;
      }
      // j stands one past the run, so j - i counts the button at i as well: a run from index 3 to
      // index 18 ends with j at 19 and has 16 buttons, which is still allowed.
      if (j - i > 16) rep.say(n, &it, "button run of " + std::to_string(j - i) + " buttons, over 16");
    }
  }
}

void dump_text(const std::u16string& units)
{
  // As windres writes a wide string: octal escapes for units outside ASCII.
  std::printf("L\"");
  // Quotes and backslashes are doubled, a unit such as 0x90 comes out as \220, and units above
  // 0xFF are written in hexadecimal.
  for (char16_t u : units) {
    if (u == '"')
      std::printf("\"\"");
    else if (u == '\\')
      std::printf("\\\\");
    else if (u >= 0x20 && u < 0x7F)
      std::printf("%c", static_cast<char>(u));
    else if (u <= 0xFF)
      std::printf("\\%o", static_cast<unsigned>(u));
    else
      std::printf("\\x%x", static_cast<unsigned>(u));
  }
  std::printf("\"");
}

void dump_dialog(const std::string& name, const DLGTEMPLATE_INFO& d)
{
  std::printf("DIALOG %s %d, %d, %d, %d\n", name.c_str(), d.x, d.y, d.cx, d.cy);
  for (const DLGITEM_INFO& it : d.items) {
    std::printf("  CONTROL ");
    dump_text(it.title_units);
    std::printf(", %u, \"%s\", 0x%x, %d, %d, %d, %d\n", it.id, item_class_name(it).c_str(), it.style, it.x, it.y, it.cx,
                it.cy);
  }
}
}  // namespace

// A file that fails is counted and the next one is still read, so a single run reports on the
// whole argument list.
int main(int argc, char** argv)
{
  bool dump = false;
  int failures = 0;
  for (int a = 1; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg == "--dump") {
      // The switch holds for the files named after it.
      dump = true;
      continue;
    }
    std::ifstream f(arg, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit, which is what this test catches. An empty file
    // gets through and is left to read_res.
    if (!f.good() && !f.eof()) {
      std::fprintf(stderr, "%s: cannot be read\n", arg.c_str());
      ++failures;
      continue;
    }
    std::vector<RES_ENTRY> entries;
    std::string error;
    if (!read_res(bytes.data(), bytes.size(), entries, error)) {
      std::fprintf(stderr, "%s: %s\n", arg.c_str(), error.c_str());
      ++failures;
      continue;
    }
    REPORT rep{argv[a], "", 0};
    for (const RES_ENTRY& e : entries) {
      // Type 5 is RT_DIALOG; resources of other types are passed over.
      if (e.type_id != 5) continue;
      rep.dialog = e.name.empty() ? std::to_string(e.name_id) : e.name;
      DLGTEMPLATE_INFO d;
      // A template that cannot be read counts as an error in dump mode too, and the dialogs after
      // it are still handled.
      if (!read_dialog_template(e.data, e.size, d, error)) {
        rep.say(-1, nullptr, error);
        continue;
      }
      if (dump)
        dump_dialog(rep.dialog, d);
      else
        check_dialog(rep, d);
    }
    failures += rep.errors;
  }
  return failures ? 1 : 0;
}

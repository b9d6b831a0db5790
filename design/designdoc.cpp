/*
 * Holds a design as root sheet instances with their children, and the circuits they show, which
 * several instances may share. One instance at a time is current: select_sheet closes the one
 * before, loads the circuit if needed, points the global design_state at its lists and applies
 * that instance's annotation, and close_sheet stores it back. Code that needs stored annotation or
 * an up-to-date child table must therefore store or sync the current sheet first. Sheet walks
 * share the one queue walk_, so starting a walk or asking for an ordinal abandons a walk under
 * way.
 */
#include "design/designdoc.h"

#include <strings.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "design/compobj.h"
#include "design/designstate.h"
#include "design/dsnfile.h"
#include "design/libcache.h"
#include "foundation/sortarray.h"
#include "foundation/sysutil.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxsymbol.h"
#include "graphics/label.h"

namespace {

uint32_t system_clock() { return uint32_t(std::time(nullptr)); }

// The design whose circuits child instances are made in: the newest one.
DESIGNDOC* hooked = nullptr;
SHEETDATA* lookup_in_design(const char* name) { return hooked ? hooked->find_or_make_sheetdata(name) : nullptr; }

// A usage list for tidy: pointers filed by name, not owned.
struct USAGE : SORTARRAY {
  USAGE() : SORTARRAY(64, DUP_IGNORE) {}
  // The overridden delete_item no longer applies once the base destructor runs, so the count is
  // zeroed to leave it no items.
  ~USAGE() override { count = 0; }
  void delete_item(void*) override {}
};

}  // namespace

uint32_t (*DESIGNDOC::clock)() = system_clock;

// The C locale makes %x month/day/year whatever the user's locale, as in 01/31/95; the day is that
// of the local time zone.
std::string c_locale_date(uint32_t time)
{
  std::time_t t = std::time_t(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  char out[64] = {};
  locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  strftime_l(out, sizeof out, "%x", &parts, c);
  freelocale(c);
  return out;
}

DESIGNDOC& design()
{
  static DESIGNDOC doc;
  return doc;
}

DESIGNDOC::DESIGNDOC()
{
  hooked = this;
  find_or_make_sheetdata_hook = lookup_in_design;
  // A new design's circuits may come from module files too.
  load_circuit = ::load_circuit;
  reset(nullptr);
}

DESIGNDOC::~DESIGNDOC()
{
  // Closing stores annotation through the instance and its circuit, so it comes while both exist.
  // Instances point at circuits without owning them and go before them.
  close_sheet();
  roots.clear();
  circuits.clear();
  // A newer design may have taken the hook over; then it keeps it.
  if (hooked == this) hooked = nullptr;
}

// Leaves the design without sheets; add_root_sheet makes the first one.
void DESIGNDOC::reset(const char* name)
{
  file_name = name ? name : "UNTITLED.DSN";
  header = DSNHEADER{};
  uint32_t now = clock();
  header.created = header.modified = now;
  std::string date = c_locale_date(now);
  copy_bounded(header.created_text, sizeof header.created_text, date.c_str());
  copy_bounded(header.modified_text, sizeof header.modified_text, date.c_str());
  backannotation_number = 0;
  clear();
}

void DESIGNDOC::clear()
{
  // The lists and caches are shared by the program, so a design with no current sheet leaves them
  // alone. Unlike close_sheet, nothing is stored back, as the instances are about to go.
  bool had_current = current_ != nullptr;
  current_ = nullptr;
  current_data_ = nullptr;
  walk_.clear();
  if (had_current) {
    design_state.objects = nullptr;
    design_state.wires = nullptr;
  }
  roots.clear();
  circuits.clear();
  if (had_current) {
    // The caches are emptied after the circuits, whose components point at cached devices.
    device_cache().clear();
    symbol_library_cache().clear();
  }
}

// Names match ignoring case. An empty or null name matches nothing, so each such call makes a new
// circuit.
SHEETDATA* DESIGNDOC::find_or_make_sheetdata(const char* name)
{
  if (name && *name)
    for (auto& c : circuits)
      if (strcasecmp(c->name, name) == 0) return c.get();
  auto made = std::make_unique<SHEETDATA>(name);
  SHEETDATA* data = made.get();
  // A circuit whose module file is on the module path is kept there and read
  // from it when first shown; a new sheet's made-up name names no file.
  if (name && *name && !find_module_file(*this, *data).empty()) {
    data->external = 1;
    data->loaded = 0;
  }
  // The insertion keeps circuits in name order, a new one going after its equals.
  auto at = std::upper_bound(circuits.begin(), circuits.end(), data,
                             [](const SHEETDATA* a, const auto& b) { return natural_compare(a->name, b->name) < 0; });
  circuits.insert(at, std::move(made));
  return data;
}

void DESIGNDOC::clear_sheetdata() { circuits.clear(); }

void DESIGNDOC::sort_root_sheets()
{
  std::stable_sort(roots.begin(), roots.end(),
                   [](const auto& a, const auto& b) { return natural_compare(a->name, b->name) < 0; });
}

void DESIGNDOC::add_root_sheet()
{
  // Sheet numbers go up in tens: after 30 comes 40.
  header.last_sheet_number = uint16_t(header.last_sheet_number + 10);
  auto root = std::make_unique<SHEETINST>(nullptr, int16_t(header.last_sheet_number), find_or_make_sheetdata(""));
  // The plain pointer stays good through the move and the sort, which shift only the owning
  // pointers.
  SHEETINST* made = root.get();
  roots.push_back(std::move(root));
  sort_root_sheets();
  select_sheet(made);
}

// Refuses, with 0, when no sheet is current, when it is a child, or when it is the last root. The
// circuit stays in the design until tidy finds it unused.
int DESIGNDOC::remove_sheet()
{
  if (!current_ || current_->parent || roots.size() < 2) return 0;
  SHEETINST* gone = current_;
  // Closed before it is erased, or select_sheet would store annotation into a destroyed instance.
  close_sheet();
  std::erase_if(roots, [&](const auto& r) { return r.get() == gone; });
  select_sheet(roots.front().get());
  return 1;
}

void DESIGNDOC::select_sheet(SHEETINST* instance)
{
  if (!instance || instance == current_) return;
  // Closing a sheet brings its child table up to date, which may drop or
  // replace the child asked for: then the replacement, or the sheet again.
  SHEETINST* parent = nullptr;
  uint16_t child_id = 0;
  if (current_ && instance->parent == current_)
    for (const auto& entry : current_->children)
      if (entry->child.get() == instance) {
        parent = current_;
        child_id = entry->child_id;
      }
  close_sheet();
  if (parent) {
    // The instance asked for may be destroyed by now, so it is found again by its id and the old
    // pointer is not touched.
    CHILDENTRY* entry = parent->find_child(child_id);
    instance = entry ? entry->child.get() : parent;
  }
  current_ = instance;
  current_data_ = instance->data;
  if (!current_data_) return;
  // Loading comes before the annotation is applied, since that needs the circuit's objects to be
  // there.
  if (!current_data_->loaded && load_circuit) load_circuit(*this, *current_data_);
  design_state.objects = &current_data_->objects;
  design_state.wires = &current_data_->wires;
  instance->apply_annotation();
  design_state.sheet_width = current_data_->width;
  design_state.sheet_height = current_data_->height;
}

void DESIGNDOC::close_sheet()
{
  if (!current_) return;
  if (current_data_) {
    // Stored while the circuit is still attached. The sheet size is worked on in design_state, so
    // it is copied back as well or a change would be lost.
    current_->store_annotation();
    current_data_->width = design_state.sheet_width;
    current_data_->height = design_state.sheet_height;
  }
  current_ = nullptr;
  current_data_ = nullptr;
  design_state.objects = nullptr;
  design_state.wires = nullptr;
}

// The walk goes level by level: roots A and B, where A has child C, come as A, B, C.
SHEETINST* DESIGNDOC::first_sheet(bool select)
{
  walk_.clear();
  for (auto& r : roots) walk_.push_back(r.get());
  walk_selects_ = select;
  return next_sheet();
}

SHEETINST* DESIGNDOC::next_sheet()
{
  if (walk_.empty()) return nullptr;
  SHEETINST* s = walk_.front();
  walk_.pop_front();
  // The sheet is selected before its children are listed, so that the list reflects whatever
  // opening it changed.
  if (walk_selects_) select_sheet(s);
  std::vector<SHEETINST*> kids;
  s->list_children(kids, true);
  walk_.insert(walk_.end(), kids.begin(), kids.end());
  return s;
}

int DESIGNDOC::count_sheets()
{
  int n = 0;
  for (SHEETINST* s = first_sheet(false); s; s = next_sheet()) ++n;
  return n;
}

// Counts from 1 in walk order; 0 means the instance is not in the design.
int DESIGNDOC::sheet_ordinal(const SHEETINST* instance)
{
  int n = 0;
  for (SHEETINST* s = first_sheet(false); s; s = next_sheet()) {
    ++n;
    if (s == instance) {
      walk_.clear();
      return n;
    }
  }
  return 0;
}

// Here n counts from 0: 0 selects the first root and 1 the next sheet of the walk. A number past
// the end leaves the selection as it was.
void DESIGNDOC::select_by_ordinal(int n)
{
  SHEETINST* s = first_sheet(false);
  for (int i = 0; s && i < n; ++i) s = next_sheet();
  walk_.clear();
  if (s) select_sheet(s);
}

void DESIGNDOC::enter_child_sheet(PLACEDOBJ* object)
{
  // Syncing may replace a child, so it is done before the child's pointer is fetched.
  if (current_) current_->sync_tables(false);
  PLACEDOBJ::SUBSHEET s;
  if (!object || !object->get_subsheet(s) || !*s.child) {
    gfx_message('E', "Object does not have sub-sheet!");
    return;
  }
  select_sheet(*s.child);
}

void DESIGNDOC::exit_to_parent()
{
  if (!current_ || !current_->parent) {
    gfx_message('E', "Already at root level!");
    return;
  }
  select_sheet(current_->parent);
}

void DESIGNDOC::untag_all()
{
  std::vector<SHEETINST*> all;
  for (SHEETINST* s = first_sheet(false); s; s = next_sheet()) all.push_back(s);
  for (SHEETINST* s : all) s->clear_tag_marks();
  // Object tags live in the circuits, so each circuit is cleared once, however many instances show
  // it.
  for (auto& c : circuits) {
    c->objects.untag_all();
    c->wires.untag_all();
  }
}

int DESIGNDOC::find_sheet(const char* ref)
{
  // The current sheet's references are in its objects until stored; storing them first lets the
  // search see recent edits.
  if (current_) current_->store_annotation();
  for (SHEETINST* s = first_sheet(false); s; s = next_sheet())
    if (s->has_reference(ref)) {
      walk_.clear();
      select_sheet(s);
      return 1;
    }
  return 0;
}

// Returns how many objects took the action, counting an object once for each instance its circuit
// is visited through.
int DESIGNDOC::assign_on_sheets(PAT* action, bool all_sheets, bool all_objects)
{
  int taken = 0;
  auto on_current = [&] {
    if (!design_state.objects) return;
    // Taken first: an object may change while it takes the action.
    std::vector<SCHOBJ*> objects;
    for (SCHOBJ* o = design_state.objects->first(); o; o = OBJLIST::next(o))
      if (all_objects || o->has(OBJ_TAGGED)) objects.push_back(o);
    // No point was clicked: the objects use their own.
    for (SCHOBJ* o : objects) taken += o->assign_property(action, IPOINT_ZERO) ? 1 : 0;
  };
  if (!all_sheets) {
    on_current();
    return taken;
  }
  SHEETINST* was = current_;
  bool was_visited = false;
  // Root by root, each followed by its children as the walk takes them; a
  // list of its own, so that a walk the caller is in is left alone.
  for (size_t r = 0; r < roots.size(); ++r) {
    std::vector<SHEETINST*> list{roots[r].get()};
    // Goes by index because list_children appends to this same list while it is walked.
    for (size_t i = 0; i < list.size(); ++i) {
      select_sheet(list[i]);
      on_current();
      // A changed circuit name replaces its child before the children are
      // listed (leaving the sheet then stores the annotation).
      if (current_) current_->sync_tables(false);
      list[i]->list_children(list, true);
      was_visited = was_visited || list[i] == was;
    }
  }
  // The sheet that was current may have been replaced on the way.
  if (was_visited)
    select_sheet(was);
  else if (was && !roots.empty())
    select_sheet(roots.front().get());
  else
    close_sheet();
  return taken;
}

void DESIGNDOC::tidy()
{
  for (auto& c : circuits) c->used = 0;
  close_sheet();
  USAGE devices, symbols, gstyles, tstyles;
  // The walk selects each sheet, so circuits not yet loaded are read and their usage is counted
  // too.
  for (SHEETINST* s = first_sheet(true); s; s = next_sheet())
    for (SCHOBJ* o = s->data ? s->data->objects.first() : nullptr; o; o = OBJLIST::next(o))
      if (auto* p = o->as_placed()) p->collect_usage(devices, symbols, gstyles, tstyles);
  close_sheet();
  // No component stands for a root sheet, so the roots' circuits are marked here, or the erase
  // below would drop them.
  for (auto& r : roots)
    if (r->data) r->data->used = 1;
  device_cache().purge_unused(devices);
  symbol_library_cache().purge_unused(symbols);
  std::erase_if(circuits, [](const auto& c) { return !c->used; });
  // The first root ends up current, whichever sheet was before.
  if (!roots.empty()) select_sheet(roots.front().get());
}

// Adds to lines and instances in step, so one index serves both if they start at equal length.
// Without all, only the roots are listed, and current_index stays -1 when a child is current.
void DESIGNDOC::list_sheet_tree(bool all, std::vector<std::string>& lines, std::vector<SHEETINST*>& instances,
                                int& current_index)
{
  SHEETINST* was = current_;
  if (all) {
    if (current_) current_->sync_tables(false);
    // The empty loop is there for its selections, which load each circuit and bring the child
    // tables up to date.
    for (SHEETINST* s = first_sheet(true); s; s = next_sheet()) {
    }
    close_sheet();
  }
  current_index = -1;
  // Depth-first: each root, then its children in front of the rest.
  std::vector<std::pair<SHEETINST*, int>> stack;
  // Pushed in reverse so that the first root is popped first; the children below likewise.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({it->get(), 0});
  int root_number = 0;
  while (!stack.empty()) {
    auto [s, depth] = stack.back();
    stack.pop_back();
    if (all) {
      s->sort_children();
      for (auto it = s->children.rbegin(); it != s->children.rend(); ++it)
        stack.push_back({(*it)->child.get(), depth + 1});
    }
    std::string text;
    // A title that is empty or starts with '?' counts as unset. A root then shows its position, a
    // child its name.
    if (s->title[0] && s->title[0] != '?')
      text = s->title;
    else if (!s->parent)
      text = "ROOT SHEET " + std::to_string(root_number + 1);
    else if (strncasecmp(s->name, "SUBSHEE", 7) == 0)
      text = "<UNNAMED CHILD SHEET>";
    else
      text = s->name;
    if (!s->parent) ++root_number;
    for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::string line;
    if (depth > 0) {
      // Depth 1 branches at column 0, depth 2 at column 3 after three fillers.
      size_t column = size_t(3 * (depth - 1));
      line.assign(column, char(255));
      line += {char(192), char(196), char(196)};
      // Join the branch to the lines above in this column.
      for (auto up = lines.rbegin(); up != lines.rend(); ++up) {
        if (up->size() <= column) break;
        char& cell = (*up)[column];
        // Take child A with its own child C, then A's sibling B. Adding B at column 0 turns the
        // filler 255 in C's line into the vertical 179, then A's corner 192 into the tee 195, and
        // stops there. Any other character, such as the root's text, also ends the climb.
        if (cell == char(255)) {
          cell = char(179);
        } else if (cell == char(192)) {
          cell = char(195);
          break;
        } else {
          break;
        }
      }
    }
    line += text;
    if (s == was) current_index = int(lines.size());
    lines.push_back(line);
    instances.push_back(s);
  }
  if (all && was) select_sheet(was);
}

// Text without '@' and unknown keys come back as the caller's own pointer. Other results point
// into one static string, good only until the next call that finds a key.
const char* DESIGNDOC::title_field(const char* text)
{
  static std::string value;
  if (!text || text[0] != '@') return text;
  const char* key = text + 1;
  auto is = [&](const char* k) { return strcasecmp(key, k) == 0; };
  std::time_t created = std::time_t(header.created), modified = std::time_t(header.modified);
  // The page keys run a sheet walk, so using them inside a first_sheet and next_sheet loop cuts
  // that loop short. On the second of five sheets, @PAGE gives 2/5; with no current sheet the
  // number is 0.
  auto page = [&]() { return current_ ? sheet_ordinal(current_) : 0; };
  if (is("DTITLE"))
    value = header.title[0] ? header.title : file_name;
  else if (is("STITLE"))
    value = current_ ? current_->title : "";
  else if (is("SNAME"))
    value = current_ ? current_->name : "";
  else if (is("DOCNO"))
    value = header.document;
  else if (is("REV"))
    value = header.revision;
  else if (is("AUTHOR"))
    value = header.author;
  else if (is("PATHNAME"))
    value = file_name;
  else if (is("FILENAME")) {
    size_t slash = file_name.find_last_of('/');
    value = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  } else if (is("CDATE"))
    value = header.created_text;
  else if (is("MDATE"))
    value = header.modified_text;
  else if (is("WS_CDATE"))
    value = format_date(&created, false);
  else if (is("WL_CDATE"))
    value = format_date(&created, true);
  else if (is("WS_MDATE"))
    value = format_date(&modified, false);
  else if (is("WL_MDATE"))
    value = format_date(&modified, true);
  else if (is("CTIME"))
    value = format_time(&created);
  else if (is("MTIME"))
    value = format_time(&modified);
  else if (is("PAGE"))
    value = std::to_string(page()) + "/" + std::to_string(count_sheets());
  else if (is("PAGENUM"))
    value = std::to_string(page());
  else if (is("PAGECOUNT"))
    value = std::to_string(count_sheets());
  else
    return text;
  return value.c_str();
}

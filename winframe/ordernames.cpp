/*
 * Lets the user reorder an array of names through a form with a list and buttons. MSG_FORM_INIT
 * hangs the caller's array and its count on the window as properties. A move button then passes
 * the list's selection to reorder_names, which permutes the pointers in place and returns the new
 * positions, and fill reloads the list with them. The array is neither copied nor freed here, so
 * it must stay valid while the form is in use.
 */
#include "winframe/ordernames.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>

#include "winframe/form.h"
#include "winframe/selector.h"

namespace {
constexpr const char* ARRAY_PROP = "QX_ORDER_NAMES";
constexpr const char* COUNT_PROP = "QX_ORDER_COUNT";

SELECTOR* items_of(FORM* form) { return dynamic_cast<SELECTOR*>(form->control_by_id(ORDER_ITEMS)); }

char** names_of(FORM* form) { return static_cast<char**>(GetProp(form->hwnd, ARRAY_PROP)); }

// The count is stored in the handle value itself, so a missing property reads as 0.
int count_of(FORM* form) { return static_cast<int>(reinterpret_cast<std::intptr_t>(GetProp(form->hwnd, COUNT_PROP))); }

std::vector<int> selected_positions(SELECTOR* list)
{
  int* indices = nullptr;
  int k = list->selected_indices(&indices);
  // The index array is handed over to this function, which copies and then frees it.
  std::vector<int> out(indices, indices + k);
  delete[] indices;
  return out;
}

void update_buttons(FORM* form)
{
  SELECTOR* list = items_of(form);
  if (!list) return;
  int selected = list->selected_count();
  bool any = selected > 0;
  for (int id : {ORDER_TOP, ORDER_UP, ORDER_DOWN, ORDER_BOTTOM, ORDER_SORT, ORDER_REVERSE, ORDER_NONE})
    form->enable_control(id, any);
  // An empty list gives 0 < 0, so every button is off.
  form->enable_control(ORDER_ALL, selected < list->count());
}

void fill(FORM* form, const std::vector<int>& selected)
{
  SELECTOR* list = items_of(form);
  char** names = names_of(form);
  int n = count_of(form);
  if (!list) return;
  std::vector<std::uintptr_t> table;
  for (int i = 0; i < n && names; ++i) table.push_back(reinterpret_cast<std::uintptr_t>(names[i]));
  list->set_items(table.data(), static_cast<int>(table.size()), nullptr, SEL_NONE);
  for (int p : selected) list->set_selection(p);
}
}  // namespace

// The selected positions must be ascending, distinct and within the array; the loops rely on this.
std::vector<int> reorder_names(char** names, int count, const std::vector<int>& selected, int operation)
{
  std::vector<int> p = selected;
  int k = static_cast<int>(p.size());
  if (k == 0 || !names) return p;
  switch (operation) {
    case ORDER_TOP:
      for (int i = 0; i < k; ++i) {
        // Lifts one name to place i and moves those between down by one, leaving later selections
        // where they were: A B C D E with 2 and 4 selected becomes C A B D E, then C E A B D.
        std::rotate(names + i, names + p[i], names + p[i] + 1);
        p[i] = i;
      }
      break;
    case ORDER_BOTTOM:
      for (int i = k - 1; i >= 0; --i) {
        int to = count - 1 - (k - 1 - i);
        std::rotate(names + p[i], names + p[i] + 1, names + to + 1);
        p[i] = to;
      }
      break;
    case ORDER_UP:
      for (int i = 0; i < k; ++i)
        if (p[i] > 0 && (i == 0 || p[i - 1] != p[i] - 1)) {
          std::swap(names[p[i] - 1], names[p[i]]);
          --p[i];
        }
      break;
    case ORDER_DOWN:
      // Runs from the bottom so that a lower neighbour has moved before the one above it is
      // tested.
      for (int i = k - 1; i >= 0; --i)
        if (p[i] < count - 1 && (i == k - 1 || p[i + 1] != p[i] + 1)) {
          std::swap(names[p[i] + 1], names[p[i]]);
          ++p[i];
        }
      break;
    case ORDER_SORT:
      for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j)
          if (strcasecmp(names[p[j]], names[p[i]]) < 0) std::swap(names[p[i]], names[p[j]]);
      break;
    case ORDER_REVERSE:
      for (int i = 0, j = k - 1; i < j; ++i, --j) std::swap(names[p[i]], names[p[j]]);
      break;
    default:
      break;
  }
  return p;
}

int order_names_handler(FORM* form, UINT message, WPARAM wParam, LPARAM)
{
  switch (message) {
    case MSG_FORM_INIT: {
      auto* names = form->next_pointer<char*>();
      auto n = static_cast<int>(form->next_value());
      SetProp(form->hwnd, ARRAY_PROP, names);
      SetProp(form->hwnd, COUNT_PROP, reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(std::max(n, 0))));
      fill(form, {});
      update_buttons(form);
      return 0;
    }
    case MSG_LIST_SELCHANGE:
      update_buttons(form);
      return 0;
    case MSG_BUTTON_NOTE: {
      SELECTOR* list = items_of(form);
      if (!list) return 0;
      int id = static_cast<int>(wParam);
      if (id == ORDER_ALL || id == ORDER_NONE) {
        list->select_all(id == ORDER_ALL);
      } else if (id >= ORDER_TOP && id <= ORDER_REVERSE) {
        std::vector<int> selected = selected_positions(list);
        if (selected.empty()) return 0;
        fill(form, reorder_names(names_of(form), count_of(form), selected, id));
      } else {
        return 0;
      }
      update_buttons(form);
      return 0;
    }
    case MSG_FORM_END:
      RemoveProp(form->hwnd, ARRAY_PROP);
      RemoveProp(form->hwnd, COUNT_PROP);
      return 0;
    default:
      return 0;
  }
}

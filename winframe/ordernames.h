// The order-names dialog ("DF_ORDERNAMES"): the user moves the selected
// names of a caller's array to the top, up, down or to the bottom, or sorts
// or reverses them; the dialog reorders the caller's pointers in place and
// never copies or frees a name.
#pragma once

#include <vector>

#include "platform/base/types.h"

class FORM;

// Control ids of the dialog.
constexpr int ORDER_ITEMS = 256;
constexpr int ORDER_TOP = 192;
constexpr int ORDER_UP = 193;
constexpr int ORDER_DOWN = 194;
constexpr int ORDER_BOTTOM = 195;
constexpr int ORDER_SORT = 196;
constexpr int ORDER_REVERSE = 197;
constexpr int ORDER_ALL = 198;
constexpr int ORDER_NONE = 199;

// The dialog's form handler. Its two form arguments after the caption are
// the array of name pointers and their count.
int order_names_handler(FORM* form, UINT message, WPARAM wParam, LPARAM lParam);

// One operation on `names` at the ascending selected positions; returns the
// moved names' new positions (ascending). Other ids change nothing.
std::vector<int> reorder_names(char** names, int count, const std::vector<int>& selected, int operation);

// The order sorted lists and combo boxes keep their texts in: without regard to
// case, equal texts in the order they were added. A table put in that order first
// is added at the end one text at a time, instead of each text being slotted in.
#pragma once

#include <memory>
#include <vector>

// Sorts texts into that order. A long table is copied, in its new order, into the
// block returned, which `texts` then points into: keep it until the texts are added.
std::unique_ptr<char[]> sort_in_list_order(std::vector<const char*>& texts);

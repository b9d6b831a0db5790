// The item texts that lists and combo boxes are filled from: tables of text
// addresses and texts packed one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FORM;

// The items a control text's source letter names, from the form's arguments:
// 'D' a table of text addresses and the address of its count, 'W' a table and
// its count; a count below 0 means the table is packed texts up to an empty one.
std::vector<std::string> item_texts_from_args(FORM* form, char source);
// Fixed-length texts when item_length > 0, else each ended by its terminator;
// a count below 0: up to an empty text.
std::vector<std::string> unpack_texts(const char* texts, int item_length, int count);
// The addresses of the texts, as the set_items tables take them.
std::vector<std::uintptr_t> text_table(const std::vector<std::string>& texts);

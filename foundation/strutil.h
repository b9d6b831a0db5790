// Small string helpers: list lookup ignoring case, bounded copies, wildcard
// matching, trimming and character replacement.
#pragma once

#include <cstddef>

#include "foundation/charclass.h"

// Index of the first entry of a null-terminated list equal to text ignoring
// case, or -1.
int text_index(const char* text, const char* const* list);
// The same over the arguments after text, ended by a null.
int text_index_args(const char* text, ...) __attribute__((sentinel));

// Copies at most n characters and always terminates: out holds n + 1 bytes.
char* text_copy_n(char* out, const char* text, int n);
// Appends at most n characters of text to out and terminates.
char* text_append_n(char* out, const char* text, int n);

// 0 when name matches pattern, otherwise nonzero. Case-sensitive; '?' is any
// one character, '*' any run (backtracking), '??' a literal '?', '**' a
// literal '*'.
int wild_match(const char* pattern, const char* name);

// Removes trailing blanks in place.
char* text_trim_right(char* text);
// Removes, in place, every character that occurs in set.
char* text_remove_chars(char* text, const char* set);
// Copies text into out (size bytes; out may be text itself) with every
// occurrence of from replaced by to. Null and an empty out when it does not fit.
char* text_replace_char(char* out, size_t size, const char* text, char from, char to);
template <size_t N>
char* text_replace_char(char (&out)[N], const char* text, char from, char to)
{
  return text_replace_char(out, N, text, from, to);
}

// Copies text into out of size bytes; null and an empty out when it does not fit.
char* text_copy_fit(char* out, size_t size, const char* text);

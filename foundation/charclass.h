// Character classes of the text scanners and string helpers.
// ASCII only and independent of the locale, so that 8-bit and UTF-8 bytes in
// names are never taken for letters or blanks and pass through untouched.
#pragma once

inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_hex_digit(char c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline bool is_ident_start(char c) { return is_letter(c) || c == '_'; }
inline bool is_ident_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
inline char to_upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Case-insensitive (ASCII) comparison: negative, 0 or positive.
int text_compare_nocase(const char* a, const char* b);
// The same over at most n characters.
int text_compare_nocase_n(const char* a, const char* b, int n);

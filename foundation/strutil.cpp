/*
 * Compares, copies, matches and edits NUL-terminated texts in storage the caller provides. The
 * list lookups rest on text_compare_nocase, and wild_match on a matcher that reads its pattern one
 * element at a time through pattern_token. The editing calls work in place or into a given buffer;
 * those told the buffer's size refuse a text that does not fit, while those told a character count
 * cut it.
 */
#include "foundation/strutil.h"

#include <cstdarg>
#include <cstring>

int text_compare_nocase(const char* a, const char* b)
{
  for (;; a++, b++) {
    // Equal bytes are equal ignoring case too; only a difference needs lowering.
    if (*a == *b) {
      if (*a == 0) return 0;
      continue;
    }
    // As unsigned values, bytes from 0x80 up sort after ASCII whether or not char is signed.
    int ca = static_cast<unsigned char>(to_lower_ascii(*a));
    int cb = static_cast<unsigned char>(to_lower_ascii(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int text_compare_nocase_n(const char* a, const char* b, int n)
{
  for (int i = 0; i < n; i++, a++, b++) {
    int ca = static_cast<unsigned char>(to_lower_ascii(*a));
    int cb = static_cast<unsigned char>(to_lower_ascii(*b));
    // Ends at a shared terminator too, so neither text is read past its end when n is larger.
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

int text_index(const char* text, const char* const* list)
{
  if (!text || !list) return -1;
  for (int i = 0; list[i]; i++)
    if (text_compare_nocase(text, list[i]) == 0) return i;
  return -1;
}

int text_index_args(const char* text, ...)
{
  va_list args;
  va_start(args, text);
  int found = -1;
  for (int i = 0;; i++) {
    const char* entry = va_arg(args, const char*);
    if (!entry) break;
    if (text && text_compare_nocase(text, entry) == 0) {
      found = i;
      break;
    }
  }
  va_end(args);
  return found;
}

char* text_copy_n(char* out, const char* text, int n)
{
  int i = 0;
  for (; i < n && text[i]; i++) out[i] = text[i];
  out[i] = 0;
  return out;
}

char* text_append_n(char* out, const char* text, int n)
{
  // out must already be terminated and have room for its own length plus n plus 1 bytes.
  text_copy_n(out + strlen(out), text, n);
  return out;
}

namespace {

enum class TOKEN { END, STAR, ANY, LITERAL };

// One pattern element at p; its width in the pattern goes to width.
TOKEN pattern_token(const char* p, char* literal, int* width)
{
  *width = 1;
  *literal = *p;
  switch (*p) {
    case 0:
      *width = 0;
      return TOKEN::END;
    case '*':
      // literal already holds the character, so a doubled one only widens the element. Pairs are
      // taken from the left: "***" is a literal star, then a wildcard.
      if (p[1] == '*') {
        *width = 2;
        return TOKEN::LITERAL;
      }
      return TOKEN::STAR;
    case '?':
      if (p[1] == '?') {
        *width = 2;
        return TOKEN::LITERAL;
      }
      return TOKEN::ANY;
    default:
      return TOKEN::LITERAL;
  }
}

// Only the latest '*' is retried. For "a*bc" against "abbc", the star first takes nothing and c
// fails on the second b; it then takes one b and the rest matches.
int match(const char* p, const char* n)
{
  const char* star_p = nullptr;  // pattern just after the latest '*'
  const char* star_n = nullptr;  // where that '*' starts matching in the name
  for (;;) {
    char literal;
    int width;
    TOKEN token = pattern_token(p, &literal, &width);
    int diff = 0;
    if (token == TOKEN::STAR) {
      p += width;
      star_p = p;
      star_n = n;
      continue;
    }
    if (token == TOKEN::END) {
      if (*n == 0) return 0;
      diff = static_cast<unsigned char>(*n);
    } else if (*n == 0) {
      // The name is used up but the pattern is not: no longer run of the
      // last '*' can help.
      return -static_cast<unsigned char>(literal);
    } else if (token == TOKEN::ANY || *n == literal) {
      p += width;
      n++;
      continue;
    } else {
      diff = static_cast<unsigned char>(*n) - static_cast<unsigned char>(literal);
    }
    // *n is not the terminator here and star_n is not beyond n, so the step below cannot leave the
    // name.
    if (!star_p) return diff;
    // Let the last '*' take one more character and try again from there.
    star_n++;
    n = star_n;
    p = star_p;
  }
}

}  // namespace

int wild_match(const char* pattern, const char* name) { return match(pattern, name); }

char* text_trim_right(char* text)
{
  size_t len = strlen(text);
  while (len > 0 && is_blank(text[len - 1])) len--;
  text[len] = 0;
  return text;
}

char* text_remove_chars(char* text, const char* set)
{
  // out never gets ahead of in, so the text can be rewritten where it stands.
  char* out = text;
  for (const char* in = text; *in; in++)
    if (!strchr(set, *in)) *out++ = *in;
  *out = 0;
  return text;
}

char* text_replace_char(char* out, size_t size, const char* text, char from, char to)
{
  size_t len = strlen(text);
  if (size == 0) return nullptr;
  if (len >= size) {
    out[0] = 0;
    return nullptr;
  }
  for (size_t i = 0; i < len; i++) out[i] = (text[i] == from) ? to : text[i];
  out[len] = 0;
  return out;
}

char* text_copy_fit(char* out, size_t size, const char* text)
{
  if (size == 0) return nullptr;
  size_t len = strlen(text);
  // Equality fails too, as the terminator needs a byte: size 4 takes "abc" but not "abcd".
  if (len >= size) {
    out[0] = 0;
    return nullptr;
  }
  memmove(out, text, len + 1);
  return out;
}

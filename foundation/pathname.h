// Taking paths apart and putting them together.
// Paths are POSIX paths. Names read from files may carry '\' as well, so both
// '/' and '\' separate folders when a path is split; paths are built with '/'.
// ';' separates the entries of a folder list.
//
// Functions that write a path take the size of the caller's buffer (the
// array forms take it from the array). A result that does not fit leaves an
// empty text and returns null: a cut path would name some other file.
#pragma once

#include <cstddef>

// Room for a whole path, terminator included.
constexpr size_t PATH_SIZE = 4096;

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }

// The folder part: up to the last separator; when the path has at most one,
// up to and including it ("/file" gives "/"); the empty text when it has none.
char* path_dir(char* out, size_t size, const char* path);
// The folder's first entry (up to a ';'), one '/' unless that entry ends in a
// separator, then the name; a null or empty folder gives just the name.
char* path_join(char* out, size_t size, const char* folder, const char* name);
// The '.' of the last part's extension, or the terminating NUL.
const char* path_find_ext(const char* path);
char* path_find_ext(char* path);
// The character after the last separator, or the start.
const char* path_find_name(const char* path);
char* path_find_name(char* path);
// The path as it is when it has an extension, else with ".ext" added; out may
// be path itself. A user's extension in another case is kept.
char* path_default_ext(char* out, size_t size, const char* path, const char* ext);
// The path with its extension replaced by ext, or with ".ext" appended.
char* path_set_ext(char* out, size_t size, const char* path, const char* ext);
// The name part.
char* path_name(char* out, size_t size, const char* path);
// The name part without its extension.
char* path_base(char* out, size_t size, const char* path);
// The whole path without its extension.
char* path_strip_ext(char* out, size_t size, const char* path);

template <size_t N>
char* path_dir(char (&out)[N], const char* path)
{
  return path_dir(out, N, path);
}
template <size_t N>
char* path_join(char (&out)[N], const char* folder, const char* name)
{
  return path_join(out, N, folder, name);
}
template <size_t N>
char* path_default_ext(char (&out)[N], const char* path, const char* ext)
{
  return path_default_ext(out, N, path, ext);
}
template <size_t N>
char* path_set_ext(char (&out)[N], const char* path, const char* ext)
{
  return path_set_ext(out, N, path, ext);
}
template <size_t N>
char* path_name(char (&out)[N], const char* path)
{
  return path_name(out, N, path);
}
template <size_t N>
char* path_base(char (&out)[N], const char* path)
{
  return path_base(out, N, path);
}
template <size_t N>
char* path_strip_ext(char (&out)[N], const char* path)
{
  return path_strip_ext(out, N, path);
}

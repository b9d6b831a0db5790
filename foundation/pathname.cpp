/*
 * Splits path text at its last separator and builds new paths from the pieces. The finders return
 * pointers into the caller's own text, while each writer's result becomes a std::string before
 * deliver copies it out. The name is located before the extension, so a dot in a folder name is
 * not taken for one.
 */
#include "foundation/pathname.h"

#include <cstring>
#include <string>

#include "foundation/strutil.h"

namespace {

// Copies the assembled result; out may overlap the inputs it was made from.
char* deliver(char* out, size_t size, const std::string& text) { return text_copy_fit(out, size, text.c_str()); }

const char* last_separator(const char* path)
{
  const char* last = nullptr;
  for (const char* p = path; *p; p++)
    if (is_path_separator(*p)) last = p;
  return last;
}

}  // namespace

const char* path_find_name(const char* path)
{
  const char* last = last_separator(path);
  return last ? last + 1 : path;
}

char* path_find_name(char* path) { return const_cast<char*>(path_find_name(static_cast<const char*>(path))); }

const char* path_find_ext(const char* path)
{
  const char* name = path_find_name(path);
  // Searching from the name means "a.b/c" has no extension. A leading dot counts, so ".rc" is all
  // extension and its base is empty.
  const char* dot = strrchr(name, '.');
  return dot ? dot : name + strlen(name);
}

char* path_find_ext(char* path) { return const_cast<char*>(path_find_ext(static_cast<const char*>(path))); }

char* path_dir(char* out, size_t size, const char* path)
{
  const char* last = last_separator(path);
  if (!last) return deliver(out, size, "");
  int separators = 0;
  for (const char* p = path; *p; p++) separators += is_path_separator(*p);
  size_t len = static_cast<size_t>(last - path);
  // The length so far leaves the last separator out, "a/b/c" giving "a/b"; a lone separator is
  // kept, "a/b" giving "a/".
  if (separators == 1) len++;
  return deliver(out, size, std::string(path, len));
}

char* path_join(char* out, size_t size, const char* folder, const char* name)
{
  std::string text;
  if (folder) {
    const char* end = strchr(folder, ';');
    text.assign(folder, end ? static_cast<size_t>(end - folder) : strlen(folder));
  }
  // Folder "a;b" with name "c" gives "a/c". An empty first entry, as in ";b", must add no slash,
  // or a relative name would become absolute.
  if (!text.empty() && !is_path_separator(text.back())) text += '/';
  text += name;
  return deliver(out, size, text);
}

char* path_set_ext(char* out, size_t size, const char* path, const char* ext)
{
  std::string text(path, static_cast<size_t>(path_find_ext(path) - path));
  text += '.';
  text += ext;
  return deliver(out, size, text);
}

char* path_default_ext(char* out, size_t size, const char* path, const char* ext)
{
  if (*path_find_ext(path)) return deliver(out, size, path);
  return path_set_ext(out, size, path, ext);
}

char* path_name(char* out, size_t size, const char* path) { return deliver(out, size, path_find_name(path)); }

char* path_base(char* out, size_t size, const char* path)
{
  const char* name = path_find_name(path);
  return deliver(out, size, std::string(name, static_cast<size_t>(path_find_ext(path) - name)));
}

char* path_strip_ext(char* out, size_t size, const char* path)
{
  return deliver(out, size, std::string(path, static_cast<size_t>(path_find_ext(path) - path)));
}

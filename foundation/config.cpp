/*
 * Routes every setting read and write to the one installed backend, which is owned here and
 * deleted when another replaces it. The typed getters and putters fix the value type and size,
 * then forward; with no backend they fail or fall back to the caller's default. A backend must be
 * opened before settings can be stored, and with the settings file nothing written here reaches
 * the disk until config_save.
 */
#include "foundation/config.h"

#include <climits>
#include <cstring>
#include <string>

#include "foundation/charclass.h"
#include "foundation/diskreg.h"
#include "foundation/winreg.h"
#include "platform/kernel/registry.h"

namespace {

REGBASE* current_backend = nullptr;
// The settings file of the file backend; empty while the registry is in use.
std::string settings_file;

}  // namespace

int REGBASE::copy_default(void* buffer, int size, const void* def, int def_size)
{
  if (!def || !buffer || size <= 0) return -1;
  if (def_size != 0) {
    // A default larger than the buffer would overrun it: give nothing instead.
    if (def_size < 0 || def_size > size) return -1;
    std::memcpy(buffer, def, static_cast<std::size_t>(def_size));
    return def_size;
  }
  // A zero def_size means text, cut to leave room for the NUL: "hello" into 4 bytes stores "hel"
  // and returns 4.
  std::size_t n = std::strlen(static_cast<const char*>(def));
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, def, n);
  static_cast<char*>(buffer)[n] = 0;
  return static_cast<int>(n + 1);
}

char regtype_letter(int type)
{
  switch (type) {
    case REGTYPE_STRING:
      return 's';
    case REGTYPE_BINARY:
      return 'b';
    case REGTYPE_DWORD:
      return 'd';
    case 7:  // multi-string, found only in the registry
      return 'm';
    default:
      return '?';
  }
}

// Drops one leading backslash of sub and every trailing one of the result, so "A\" with "\B\"
// gives "A\B". An empty base adds no separator.
std::string join_key_path(const char* base, const char* sub)
{
  std::string path = base ? base : "";
  if (sub) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += sub[0] == '\\' ? sub + 1 : sub;
  }
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

void config_set_backend(REGBASE* backend)
{
  // Installing the same backend again must stop here, or the delete below would free the object
  // being installed.
  if (backend == current_backend) return;
  delete current_backend;
  current_backend = backend;
  settings_file.clear();
}

REGBASE* config_backend() { return current_backend; }

int config_open_registry(HKEY root, const char* base_path)
{
  config_set_backend(new WINREG(root, base_path));
  return 1;
}

int config_open_diskreg(const char* file_name)
{
  auto* store = new DISKREG(10);
  // The result is not looked at: a file that is missing or cannot be read leaves an empty store,
  // which is installed all the same.
  store->load(file_name);
  config_set_backend(store);
  // Must follow config_set_backend, which clears the name; set earlier, it would be lost and
  // config_save would write nothing.
  settings_file = file_name ? file_name : "";
  return 1;
}

std::string config_settings_file() { return registry_folder() + "/TALO.DAT"; }

int config_save()
{
  // The cast gives null for a registry backend and for no backend, so both return 0.
  auto* store = dynamic_cast<DISKREG*>(current_backend);
  if (settings_file.empty() || !store) return 0;
  return store->save(settings_file.c_str());
}

int config_value_size(const char* key, const char* name)
{
  return current_backend ? current_backend->value_size(key, name) : -1;
}

int config_put_string(const char* key, const char* name, const char* text)
{
  if (!current_backend || !text) return 0;
  // The stored size counts the NUL and is passed on as an int, hence the limit below.
  std::size_t n = std::strlen(text) + 1;
  if (n > INT_MAX) return 0;
  return current_backend->write_value(key, name, REGTYPE_STRING, text, static_cast<int>(n));
}

int config_put_binary(const char* key, const char* name, const void* data, int size)
{
  return current_backend ? current_backend->write_value(key, name, REGTYPE_BINARY, data, size) : 0;
}

int config_put_int(const char* key, const char* name, std::int32_t value)
{
  return current_backend ? current_backend->write_value(key, name, REGTYPE_DWORD, &value, 4) : 0;
}

int config_get_string(const char* key, const char* name, char* buffer, int size)
{
  return current_backend ? current_backend->read_value(key, name, REGTYPE_STRING, buffer, size) : -1;
}

int config_get_binary(const char* key, const char* name, void* buffer, int size)
{
  return current_backend ? current_backend->read_value(key, name, REGTYPE_BINARY, buffer, size) : -1;
}

bool config_get_int(const char* key, const char* name, std::int32_t* out)
{
  // Read into a local first, so the caller's variable changes only after a full 4-byte read.
  std::int32_t value;
  if (!current_backend || current_backend->read_value(key, name, REGTYPE_DWORD, &value, 4) != 4) return false;
  *out = value;
  return true;
}

std::int32_t config_read_int(const char* key, const char* name, std::int32_t def)
{
  // A failed read leaves value alone, so def is what comes back.
  std::int32_t value = def;
  config_get_int(key, name, &value);
  return value;
}

std::int16_t config_read_bool(const char* key, const char* name, int def)
{
  char text[30];
  // A text too long for the 30 bytes is not copied, so it gives the default like an absent one.
  if (config_get_string(key, name, text, sizeof text) <= 0) return static_cast<std::int16_t>(def);
  text[sizeof text - 1] = 0;
  for (char* p = text; *p; p++) *p = to_upper_ascii(*p);
  for (const char* yes : {"YES", "ON", "TRUE", "1"})
    if (std::strcmp(text, yes) == 0) return 1;
  for (const char* no : {"NO", "OFF", "FALSE", "0"})
    if (std::strcmp(text, no) == 0) return 0;
  return static_cast<std::int16_t>(def);
}

int config_delete_key(const char* key) { return current_backend ? current_backend->delete_key(key) : 0; }

const char* config_enum_values(const char* key)
{
  return current_backend ? current_backend->enum_next(key, REGENUM_VALUES) : nullptr;
}

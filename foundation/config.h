// The configuration store: every setting is read and written by key path and
// value name through the config_* functions, over one process-wide backend
// (REGBASE): the registry (WINREG) or a settings file (DISKREG).
//
// A key path is a text of key names separated by backslashes, relative to the
// backend's base key; a leading backslash is ignored and a null or empty path
// is the base key itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/types.h"

// Value types, numbered as the registry numbers them.
constexpr int REGTYPE_STRING = 1;  // the characters and their NUL; the size counts the NUL
constexpr int REGTYPE_BINARY = 3;
constexpr int REGTYPE_DWORD = 4;  // one 32-bit integer
constexpr int REGTYPE_KEY = 255;  // a nested key (settings file only)

// What an enumeration lists.
enum REGENUM { REGENUM_VALUES = 0, REGENUM_KEYS = 1 };

class REGBASE {
 public:
  virtual ~REGBASE() = default;
  // 1 on success, 0 otherwise.
  virtual int delete_value(const char* key, const char* name) = 0;
  // Removes the key with everything below it; 1 on success, 0 otherwise.
  virtual int delete_key(const char* key) = 0;
  // Copies a value of the expected type that fits the buffer and returns its size;
  // otherwise the default rule (copy_default), or -1 without a default. The buffer
  // is not touched when nothing is copied.
  virtual int read_value(const char* key, const char* name, int type, void* buffer, int size, const void* def = nullptr,
                         int def_size = 0) = 0;
  // 1 on success, 0 otherwise. A string's size counts its NUL.
  virtual int write_value(const char* key, const char* name, int type, const void* data, int size) = 0;
  // Size in bytes, or -1 when absent.
  virtual int value_size(const char* key, const char* name) = 0;
  // The next sub-key name, or the next value name after its type letter ('s' string,
  // 'b' binary, 'd' dword, 'm' multi-string, '?' other); null at the end, which also
  // ends the enumeration. A null key ends an enumeration at once. One enumeration per
  // backend class runs at a time, and the key of later calls is not looked at.
  virtual const char* enum_next(const char* key, REGENUM what) = 0;
  // Writes between these reach the store in one save at the end; 1 when that worked.
  // A store that saves on config_save only needs neither.
  virtual void begin_batch() {}
  virtual int end_batch() { return 1; }

 protected:
  // A missing, mistyped or too large value gives the caller's default: with a nonzero
  // size it is copied byte for byte when it fits, otherwise it is a text copied with
  // truncation and terminated. Returns the bytes stored, or -1.
  static int copy_default(void* buffer, int size, const void* def, int def_size);
};

// The letter that stands for a value type in enumerations.
char regtype_letter(int type);

// The base path and a sub-path joined by one backslash, without trailing backslashes.
std::string join_key_path(const char* base, const char* sub);

// Installs a backend (taking it over; the previous one is deleted). Null removes it;
// without a backend every read gives its default and every write fails.
void config_set_backend(REGBASE* backend);
REGBASE* config_backend();

// Backend choice at start-up: the registry under root and base path, or a settings file
// (loaded now, saved by config_save).
int config_open_registry(HKEY root, const char* base_path);
int config_open_diskreg(const char* file_name);
// Where the settings file lives: TALO.DAT in the user's configuration folder, beside the registry.
std::string config_settings_file();
// Writes the settings file back when that backend is in use; 1 when written.
int config_save();

int config_value_size(const char* key, const char* name);
int config_put_string(const char* key, const char* name, const char* text);
int config_put_binary(const char* key, const char* name, const void* data, int size);
int config_put_int(const char* key, const char* name, std::int32_t value);
// Bytes stored, or -1 (buffer untouched) when the value is absent, of another type or too large.
int config_get_string(const char* key, const char* name, char* buffer, int size);
int config_get_binary(const char* key, const char* name, void* buffer, int size);
// True only when exactly 4 bytes were read; out is untouched otherwise.
bool config_get_int(const char* key, const char* name, std::int32_t* out);
std::int32_t config_read_int(const char* key, const char* name, std::int32_t def);
// YES, ON, TRUE, 1 give 1 and NO, OFF, FALSE, 0 give 0, in any case; anything else the default.
std::int16_t config_read_bool(const char* key, const char* name, int def);
int config_delete_key(const char* key);
// The next value name of the key after its type letter, or null at the end. The base key
// is "" here: a null key ends an enumeration early.
const char* config_enum_values(const char* key);

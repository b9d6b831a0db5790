// The registry: a per-user store of keys and typed values, shaped like the
// Win32 registry calls. Each predefined root is one file under the user's
// configuration folder ($XDG_CONFIG_HOME/talo, default ~/.config/talo),
// written through atomically on every change, each change made under the
// root's lock on the file as it is then.
#pragma once

#include "platform/base/constants.h"
#include "platform/base/types.h"

#include <cstddef>
#include <string>

using REGSAM = DWORD;
using PHKEY = HKEY*;

// Predefined roots.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results of the registry calls beyond the common error codes. A root whose file this
// process could not read (as opposed to a damaged one, which is set aside) answers every
// call with ERROR_CANTREAD until the program is started again.
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Limits of names and data; longer ones are refused with ERROR_INVALID_PARAMETER.
constexpr std::size_t REG_MAX_KEY_NAME = 255;
constexpr std::size_t REG_MAX_VALUE_NAME = 16383;
constexpr std::size_t REG_MAX_DATA = 1 << 20;
constexpr std::size_t REG_MAX_DEPTH = 512;

LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD reserved, char* class_name, DWORD options, REGSAM access,
                    void* security, PHKEY result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With a null data buffer only the type and size are reported.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Sub-keys are enumerated in case-insensitive name order, values in the order they were created.
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD name_size);
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, char* class_name,
                  DWORD* class_size, void* last_write_time);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* data_size);
// Deletes a key that has no sub-keys, as Windows NT does.
LONG RegDeleteKey(HKEY key, const char* sub_key);
LONG RegDeleteValue(HKEY key, const char* name);

// A batch: the changes made until its end reach each root's file in one atomic save at
// the end, under the root's lock held from the batch's first change there. Batches nest;
// only the outermost end saves. RegEndBatch gives the first failed save's error, and a
// root whose save failed reads its file again, without the batch's changes.
void RegBeginBatch();
LONG RegEndBatch();

// The per-user folder the registry files live in: $XDG_CONFIG_HOME/talo, or ~/.config/talo.
std::string registry_folder();

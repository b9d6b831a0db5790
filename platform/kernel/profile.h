// Profile (INI) files: "[section]" headings and "key=value" lines, names
// compared without regard to case. WIN.INI is the profile that
// GetProfileString reads; it lives in the profile folder (the registry's
// folder, $XDG_CONFIG_HOME/talo) and need not exist: the regional settings
// of [intl] fall back on fixed defaults (English, United States).
// A relative file name of the private-profile calls is taken in that folder.
#pragma once

#include <string>

#include "platform/base/types.h"

// Copies the value (or the default, or "") into buffer, cut to size - 1
// characters; returns the characters copied.
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size);
// The leading decimal number of the value; the default when there is no
// value or it does not start with a digit.
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
// A null value removes the key, a null key the whole section. The write
// changes, adds or removes that one line (a section: its lines) and keeps every
// other byte of the file. It reads the file and replaces it atomically under the
// lock on "<file>.lock", so writers in other processes keep each other's changes;
// a file that is there but cannot be read whole is left alone. False when it
// could not be written.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The folder of WIN.INI and of relative profile names; the system folder is the same one.
std::string profile_folder();
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// A private configuration folder for one test: the registry files, WIN.INI and
// the settings file all go below $XDG_CONFIG_HOME, so each test gets a fresh one.
#pragma once

#include <string>

// Makes a new folder /tmp/talo-<name>-XXXXXX and points XDG_CONFIG_HOME at it.
// Empty when the folder could not be made.
std::string make_config_home(const char* name);

// Unsets XDG_CONFIG_HOME and removes the folder `make_config_home` gave.
void remove_config_home(const std::string& dir);

/*
 * Gives a test its own configuration folder through an environment variable, which the whole
 * process shares, so only one such folder is in effect at a time.
 */
#include "tests/support/config_home.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

std::string make_config_home(const char* name)
{
  std::string pattern = std::string("/tmp/talo-") + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return {};
  std::string dir = buffer.data();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  return dir;
}

void remove_config_home(const std::string& dir)
{
  unsetenv("XDG_CONFIG_HOME");
  // Empty means make_config_home failed, so there's no folder to remove.
  if (dir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

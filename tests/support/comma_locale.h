// A locale whose numbers take a decimal comma, for the tests that check that
// files are written with C numbers whatever the process locale.
#pragma once

#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

// Builds the locale into folder `dir` from a small definition of its own
// (numbers only, with a plain character set: a whole country's locale takes
// many times longer to build) and switches LC_NUMERIC to it, with LOCPATH
// pointing there. False when it cannot be built or used here.
inline bool use_decimal_comma_locale(const std::string& dir)
{
  const std::string source = dir + "/comma.def";
  {
    std::ofstream out(source);
    out << "comment_char %\nescape_char /\n";
    for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LC_MESSAGES"})
      out << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
    out << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    if (!out) return false;
  }
  // Status 1 is localedef's warnings, for the categories the definition leaves out.
  const std::string build = "localedef -i '" + source + "' -f ANSI_X3.4-1968 '" + dir + "/comma' >/dev/null 2>&1";
  const int status = std::system(build.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return setlocale(LC_NUMERIC, "comma") != nullptr;
}

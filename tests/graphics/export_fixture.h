#pragma once
// A headless frame for the tests of the text output file and the export
// devices: the output file's reports noted, the program's folder (where the
// prologues are shipped), and files and outside tools read back.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/outfile.h"
#include "tests/support/program_dir.h"
#include "tests/winframe/winframe_fixture.h"

class EXPORT_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame();  // Escape reaches the program through its frame
    reports().clear();
    set_outfile_reporter(note_report);
  }
  void TearDown() override
  {
    close_output_file();
    set_outfile_reporter(nullptr);
    WINFRAME_TEST::TearDown();
  }

  static std::vector<std::string>& reports()
  {
    static std::vector<std::string> noted;
    return noted;
  }
  static void note_report(const char* text) { reports().emplace_back(text); }

  std::string in_runtime(const std::string& name) const { return runtime + "/" + name; }

  // The folder of this program, where the prologues are shipped.
  static std::string program_folder() { return program_dir(); }

  static std::string slurp(const std::string& path)
  {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // CR LF back to "\n".
  static std::string lf(const std::string& crlf)
  {
    std::string out;
    for (size_t i = 0; i < crlf.size(); ++i)
      if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) out += crlf[i];
    return out;
  }

  // A shell command's output, the error stream included.
  static std::string run(const std::string& cmd)
  {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
  }
};

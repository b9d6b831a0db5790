// Design file service tests: a private folder, whole files as bytes, and the
// services' messages caught instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/dsnsvc.h"

namespace dsnsvctest {

// An inline function has one static list for the whole program, even when several test files
// include this header.
inline std::vector<std::string>& messages()
{
  static std::vector<std::string> caught;
  return caught;
}

inline void catch_message(char kind, const char* text) { messages().push_back(std::string(1, kind) + ":" + text); }

inline std::string file_text(const std::string& path)
{
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // Makes an absent file differ from an empty one, so comparing contents also tests existence.
  if (!f) return "<missing>";
  char block[4096];
  // Appending by count keeps zero bytes, which a string append would stop at.
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

inline void put_file(const std::string& path, const std::string& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT needs a function returning void, and it leaves only this function: the calling test
  // goes on.
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline bool exists(const std::string& path)
{
  struct stat st {};
  // lstat looks at the link itself, so a dangling symbolic link also counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

class DSNSVC_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test)
      if (c == '/') c = '_';
    // Process id and test name keep parallel runs out of each other's folders.
    dir = ::testing::TempDir() + "talo-dsnsvc-" + std::to_string(getpid()) + "-" + test;
    mkdir(dir.c_str(), 0700);
    messages().clear();
    dsn_message_sink = catch_message;
  }
  void TearDown() override
  {
    dsn_message_sink = standard_dsn_message;
    // Write permission comes back first, because rm cannot empty a folder that is not writable.
    std::system(("chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
  }
  std::string file(const char* name) const { return dir + "/" + name; }
  // The folder's entries, sorted, dot files included.
  std::string listing() const
  {
    std::string out;
    // -A leaves out "." and "..", and each name ends with a newline.
    std::string cmd = "ls -A '" + dir + "'";
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) out += line;
    if (p) pclose(p);
    return out;
  }

  std::string dir;
};

}  // namespace dsnsvctest

// Library tests: a private folder, records made from text, a fixed clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "design/libfile.h"

namespace libtest {

// A constant makes the stamps in the files predictable: 1000 shows up as the bytes E8 03 in the
// directory entries.
inline std::uint32_t fixed_clock() { return 1000; }

// A record: u32 length (itself included), then the text's bytes.
inline std::vector<std::uint8_t> record_of(const std::string& text)
{
  std::vector<std::uint8_t> r(4 + text.size());
  std::uint32_t n = static_cast<std::uint32_t>(r.size());
  // The length is written low byte first by shifting, whatever the byte order of the machine:
  // "abcdef" gives 10, 0, 0, 0.
  r[0] = n & 0xFF;
  r[1] = (n >> 8) & 0xFF;
  r[2] = (n >> 16) & 0xFF;
  r[3] = n >> 24;
  for (size_t i = 0; i < text.size(); ++i) r[4 + i] = static_cast<std::uint8_t>(text[i]);
  return r;
}

// A new library holding `objects` (name, record text) written in turn, closed
// again.
inline void write_library(const std::string& path, const char* signature, std::int32_t prefix_capacity,
                          std::int32_t capacity, const std::vector<std::pair<const char*, const char*>>& objects)
{
  LIBFILE::create(path.c_str(), signature, prefix_capacity, capacity);
  LIBFILE lib;
  lib.open(path.c_str(), signature, LIBOPEN_SHARED);
  // Records land in the file in this order. Tests that damage the last bytes of the file count on
  // the last object being there.
  for (const auto& [name, text] : objects) {
    std::vector<std::uint8_t> rec = record_of(text);
    lib.write_object(name, rec.data());
  }
}

inline std::string text_of(const BYTEBUF* record)
{
  if (!record) return "<null>";
  // Skips a 32-bit prefix, so this fits wide records of at least 4 bytes; a record with a 16-bit
  // prefix would lose two letters.
  return std::string(reinterpret_cast<const char*>(record->begin()) + 4, static_cast<size_t>(record->size() - 4));
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path)
{
  std::vector<std::uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as empty, which is also how a test checks that no file was
  // left behind.
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  return bytes;
}

inline void put_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT needs a function returning void and leaves only this one; the calling test goes on.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The Python reader written from the format tables, over a library the
// tests wrote: its last line, or the reason it refused the file.
inline std::string python_reads(const std::string& path, int expected_entries)
{
  std::string out = path + ".txt";
  std::string cmd = "python3 '" + std::string(TALO_SOURCE_DIR) + "/tests/design/libread.py' --raw '" + path + "' > '" +
                    out + "' 2>&1";
  int status = std::system(cmd.c_str());
  std::vector<std::uint8_t> bytes = file_bytes(out);
  std::remove(out.c_str());
  std::string text(bytes.begin(), bytes.end());
  if (status != 0) return "refused: " + text;
  // The output ends in a newline, so the search starts before it and finds the end of the line
  // above. With a single line there is none, and the whole text is taken.
  std::string::size_type end = text.rfind('\n', text.size() - 2);
  std::string last = text.substr(end == std::string::npos ? 0 : end + 1);
  return last == std::to_string(expected_entries) + " entries good\n" ? "good" : "read: " + last;
}

class LIBRARY_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterized tests contain slashes, which would ask mkdir for nested folders.
    for (char& c : test)
      if (c == '/') c = '_';
    // Process id and test name together keep tests that run at the same time out of each other's
    // folder.
    dir = ::testing::TempDir() + "talo-lib-" + std::to_string(getpid()) + "-" + test;
    mkdir(dir.c_str(), 0700);
    LIBFILE::set_clock(fixed_clock);
  }
  void TearDown() override
  {
    // The clock belongs to the LIBFILE class, not to one object, so it would outlast the test.
    LIBFILE::set_clock(nullptr);
    // Write permission is given back first, since rm cannot empty a folder that is not writable.
    std::system(("chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
  }
  std::string file(const char* name) const { return dir + "/" + name; }

  std::string dir;
};

}  // namespace libtest

// The default template: the hand-written fixture reads field by field into
// the built-in configuration and writes back byte for byte, and the copy the
// build puts in the data folder is that fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "editor/designcfg_block.h"
#include "editor/paths.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/stylelist.h"

namespace {

// u8/u16/u32 numbers, "zero N", "text N \"...\"" (\xHH escapes) and "pstr \"...\"".
std::string assemble(const std::string& path)
{
  // Builds the bytes one line at a time. A file that cannot be opened yields an empty string,
  // which the header check of the first test catches.
  std::ifstream in(path);
  std::string out, line;
  // Counts blank and comment lines too, so a failure names the real line of the text file.
  int number = 0;
  while (std::getline(in, line)) {
    number++;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string op;
    words >> op;
    auto quoted = [&] {
      std::string rest;
      std::getline(words, rest);
      // Cuts at the first and the last quote, so blanks and quotes inside the text are kept.
      const size_t a = rest.find('"'), b = rest.rfind('"');
      std::string text;
      for (size_t i = a + 1; i < b; i++) {
        if (rest[i] == '\\' && rest[i + 1] == 'x') {
          text += static_cast<char>(std::stoi(rest.substr(i + 2, 2), nullptr, 16));
          // \x41 is four characters long: three are skipped here and the fourth by the loop's own
          // step.
          i += 3;
        } else {
          text += rest[i];
        }
      }
      return text;
    };
    if (op == "u8" || op == "u16" || op == "u32") {
      std::string v;
      words >> v;
      // Base 0 accepts decimal and 0x forms. The 64-bit parse leaves room for 0xFFFFFFFF, and -1
      // wraps to the same value.
      const uint32_t value = static_cast<uint32_t>(std::stoll(v, nullptr, 0));
      const int bytes = op == "u8" ? 1 : op == "u16" ? 2 : 4;
      // Low byte first: a u16 of 0x0280 comes out as 80 02.
      for (int i = 0; i < bytes; i++) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    } else if (op == "zero") {
      int n = 0;
      words >> n;
      out.append(static_cast<size_t>(n), '\0');
    } else if (op == "text") {
      int n = 0;
      words >> n;
      std::string t = quoted();
      // Fixes the field at n bytes: shorter text is padded with zeros and longer text is cut.
      t.resize(static_cast<size_t>(n), '\0');
      out += t;
    } else if (op == "pstr") {
      const std::string t = quoted();
      // The length goes first as a single byte, with no zero at the end, so a text can have at
      // most 255 characters.
      out += static_cast<char>(t.size());
      out += t;
    } else {
      ADD_FAILURE() << path << ":" << number << ": " << line;
    }
  }
  return out;
}

std::string fixture() { return assemble(std::string(TALO_SOURCE_DIR) + "/tests/fixtures/dtf/default_dtf.txt"); }

TEST(DefaultTemplate, FixtureReadsIntoTheBuiltInsAndWritesBackByteForByte)
{
  const std::string bytes = fixture();
  // The explicit length 4 is needed because the literal holds zero bytes.
  ASSERT_EQ(bytes.substr(0, 4), std::string("\x80\x02\0\0", 4));
  // A running program has the built-in lists: reading merges into them.
  load_builtin_styles();
  // A value unlike the fixture's, so the later check proves that reading replaced it.
  design_block.paper = 0x123456;
  MEMSTREAM in(const_cast<char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  read_design_config(in);
  // Reading must use up the input exactly; leftover bytes would mean a field was missed.
  EXPECT_EQ(in.tell(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(design_block.paper, 0xD0E0E0);
  EXPECT_STREQ(design_block.default_face, "Arial");
  // A read that appended the fixture's styles instead of merging them would leave more entries.
  ASSERT_EQ(global_gstyles().count, 14);
  ASSERT_EQ(global_tstyles().count, 14);
  MEMSTREAM out;
  write_design_config(out);
  // After writing, the position equals the size; the stream is then rewound to be read back.
  std::string written(static_cast<size_t>(out.tell()), '\0');
  out.seek(0, 0);
  out.read(written.data(), static_cast<int32_t>(written.size()));
  EXPECT_EQ(written, bytes);
  design_block = DESIGNBLOCK{};
  load_builtin_styles();
}

TEST(DefaultTemplate, TheDataFolderHoldsTheFixture)
{
  const PROGRAM_PATHS paths = derive_program_paths(self_program_path(), nullptr, "/nonexistent");
  std::ifstream in(paths.data_dir + "/default.dtf", std::ios::binary);
  ASSERT_TRUE(in) << paths.data_dir << "/default.dtf";
  const std::string installed((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(installed, fixture());
}

}  // namespace

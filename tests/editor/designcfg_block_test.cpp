// The design configuration block's layout and built-in values, the load
// rules (signature, NULs, clamps), the section's framing (skipped sections,
// a size past the end) and the colours derived from the block.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "editor/designcfg_block.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/stream.h"
#include "graphics/designcfg.h"
#include "graphics/gdidvc.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"
#include "platform/base/lebytes.h"

namespace {

// One expected word of the stored block: a byte offset and the value `word_at` should give there.
// The graph tables are 32 bytes each from offset 216, so entry i of table k lies at 216 + 32k +
// 4i; offset 268 is therefore entry 5 of table 1.
struct FIELD {
  size_t offset;
  int64_t value;
};

// The built-in block's words, straight from the layout table.
const FIELD BUILTIN_WORDS[] = {
    {108, 0},        {112, 254000},   {116, 203200},   {124, 1},        {128, 50800},    {132, 25400000},
    {136, 17780000}, {140, 25400000}, {144, 17780000}, {148, 0x808080}, {152, 0xC0C0C0}, {156, 0x00C000},
    {160, 0xC0C0C0}, {164, 0},        {168, 0xFF},     {172, 0},        {176, 0},        {180, 0},
    {184, 0xC0C0C0}, {188, 0},        {208, 0},        {212, 1},        {600, 0xC0C0C0}, {604, 0xFFFF},
    {608, 0xFFFFFF}, {612, 0xD0E0E0}, {616, 0x0000FF}, {620, 0xFF00FF}, {624, 0x00C000}, {628, 0xC00000},
    {632, 0},        {636, 0xFFFF},
};

// Entry 0 of the twelve graph tables, then entries 1-7 of outline, background and a trace.
const FIELD BUILTIN_GRAPH[] = {
    {216, 0xC0C0C0}, {248, 0x002000}, {280, 0x00C000}, {312, 0xC0C000}, {344, 0x00FF00}, {376, 0x0000FF},
    {408, 0xFF0000}, {440, 0x00FFFF}, {472, 0xFF00FF}, {504, 0xFFFF00}, {536, 0xC0C000}, {568, 0xC000C0},
    {220, 0xC0C0C0}, {224, 0xC0C0C0}, {228, 0xC0C0C0}, {232, 0},        {236, 0xFF},     {240, 0},
    {244, 1},        {252, 0xC0C0C0}, {256, 0xC0C0C0}, {260, 0xC0C0C0}, {264, 0},        {268, -1},
    {272, 0},        {276, 1},        {348, 0xC0C0C0}, {352, 0x00C000}, {356, 0xC0C0C0}, {360, 0},
    {364, 0xFF},     {368, 0},        {372, 1},        {308, 1},        {300, -1},       {332, 0xFF},
};

// Reads a little-endian word and sign-extends it, so stored bytes FF FF FF FF come back as -1 and
// match the -1 rows at offsets 268 and 300. Colours stay positive because their top byte is zero.
int64_t word_at(const uint8_t* b, size_t offset) { return static_cast<int32_t>(get_le32(b + offset)); }

TEST(DesignBlock, BuiltInBlockFieldByField)
{
  uint8_t b[DESIGN_BLOCK_SIZE];
  // The filler is neither zero nor a built-in value, so a byte the writer leaves alone fails the
  // padding checks below instead of passing by luck.
  std::memset(b, 0xEE, sizeof b);
  write_design_block(DESIGNBLOCK{}, b);
  // The 28 bytes are 25 letters and spaces, the 0x1A at offset 25 and two NULs, so the first face
  // name starts at offset 28.
  EXPECT_EQ(std::memcmp(b, "DESIGN CONFIGURATION DATA\x1A\0\0", 28), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 28), "Arial");
  for (size_t i = 28 + 5; i < 68; i++) ASSERT_EQ(b[i], 0) << i;
  EXPECT_STREQ(reinterpret_cast<char*>(b + 68), "Default Font");
  for (size_t i = 68 + 12; i < 108; i++) ASSERT_EQ(b[i], 0) << i;
  // Two 16-bit fields share the word at offset 120, which is why it has no row in the word table.
  EXPECT_EQ(get_le16(b + 120), 0x1004u);
  EXPECT_EQ(get_le16(b + 122), 0x1004u);
  for (const FIELD& f : BUILTIN_WORDS) EXPECT_EQ(word_at(b, f.offset), f.value) << f.offset;
  for (const FIELD& f : BUILTIN_GRAPH) EXPECT_EQ(word_at(b, f.offset), f.value) << f.offset;

  DESIGNBLOCK back;
  // A fresh block already says "Arial", so another name is put in first; only a real copy from the
  // bytes can bring "Arial" back.
  std::strcpy(back.default_face, "Other");
  ASSERT_TRUE(read_design_block(back, b));
  EXPECT_STREQ(back.default_face, "Arial");
  uint8_t again[DESIGN_BLOCK_SIZE];
  write_design_block(back, again);
  // Writing what was just read must give the same bytes. This also shows that the load's clamps
  // leave the built-in values alone, since a clamped default would come out different here.
  EXPECT_EQ(std::memcmp(b, again, sizeof b), 0);
}

// A block with one word changed, and what the load keeps of it.
TEST(DesignBlock, LoadClampsSizesAndDots)
{
  // Each row ties a word's offset in the stored block to the member it is loaded into, through a
  // member pointer. Lengths are in units of 2540000 to the inch. A length outside its range moves
  // to the nearest limit, such as 12700 for the dot size becoming 25400, while a dot shape outside
  // 0 to 2 becomes 1 rather than the nearest shape. Colours are not clamped.
  const struct {
    const char* name;
    size_t offset;
    int32_t stored;
    int32_t DESIGNBLOCK::*field;
    int32_t loaded;
  } rows[] = {
      {"sheet width 0", 132, 0, &DESIGNBLOCK::sheet_width, 2540000},
      {"sheet height 100 in", 136, 254000000, &DESIGNBLOCK::sheet_height, 64 * 2540000},
      {"graph width negative", 140, -5, &DESIGNBLOCK::graph_width, 2540000},
      {"graph height 64 in", 144, 64 * 2540000, &DESIGNBLOCK::graph_height, 64 * 2540000},
      {"dot 5 thou", 128, 12700, &DESIGNBLOCK::dot_size, 25400},
      {"dot 2 in", 128, 2 * 2540000, &DESIGNBLOCK::dot_size, 2540000},
      {"dot 10 thou", 128, 25400, &DESIGNBLOCK::dot_size, 25400},
      {"shape diamond", 124, 2, &DESIGNBLOCK::dot_shape, 2},
      {"shape 3", 124, 3, &DESIGNBLOCK::dot_shape, 1},
      {"shape -1", 124, -1, &DESIGNBLOCK::dot_shape, 1},
      {"square", 124, 0, &DESIGNBLOCK::dot_shape, 0},
      {"text height 0", 112, 0, &DESIGNBLOCK::text_height, 25400},
      {"text width 3 in", 116, 3 * 2540000, &DESIGNBLOCK::text_width, 2 * 2540000},
      {"paper kept", 612, 0x123456, &DESIGNBLOCK::paper, 0x123456},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    uint8_t b[DESIGN_BLOCK_SIZE];
    // Every row starts from the built-in block again, so the patched word is the only difference
    // and no row depends on the one before.
    write_design_block(DESIGNBLOCK{}, b);
    // The cast keeps the bit pattern of negative values: -5 is stored as 0xFFFFFFFB and is read
    // back as -5 before the clamp sees it.
    put_le32(b + r.offset, static_cast<uint32_t>(r.stored));
    DESIGNBLOCK got;
    ASSERT_TRUE(read_design_block(got, b));
    EXPECT_EQ(got.*r.field, r.loaded);
  }
}

TEST(DesignBlock, FacesGetTheirNulAndWrongSignatureIsRefused)
{
  uint8_t b[DESIGN_BLOCK_SIZE];
  write_design_block(DESIGNBLOCK{}, b);
  // Both name fields are filled to the last byte, leaving no terminator in the stored data. The
  // load has to give up the last character of each for a NUL, so 32 bytes yield 31 letters and 40
  // bytes yield 39.
  std::memset(b + 28, 'F', 32);
  std::memset(b + 68, 'T', 40);
  DESIGNBLOCK got;
  ASSERT_TRUE(read_design_block(got, b));
  EXPECT_EQ(std::string(got.default_face), std::string(31, 'F'));
  EXPECT_EQ(std::string(got.text_face), std::string(39, 'T'));

  b[25] = 0x1B;  // the byte after the text is part of the signature
  // A refused block must leave its target as it was. The paper is set to a value that neither
  // block has by default, and the stored face is a run of F's, so a partial copy would show in
  // either check.
  DESIGNBLOCK kept;
  kept.paper = 0x010203;
  EXPECT_FALSE(read_design_block(kept, b));
  EXPECT_EQ(kept.paper, 0x010203);
  EXPECT_STREQ(kept.default_face, "Arial");
}

// The block in memory, both style lists and the default face name are global, so the fixture
// resets them before and after each test. Without this, a style or face left by one test could
// satisfy the next one's checks.
class DesignSection : public ::testing::Test {
 protected:
  void SetUp() override
  {
    design_block = DESIGNBLOCK{};
    global_gstyles().clear();
    global_tstyles().clear();
    // Kept as a string copy, so that the text to restore does not depend on what the returned
    // pointer shows later.
    saved_face = default_face_name();
  }
  void TearDown() override
  {
    design_block = DESIGNBLOCK{};
    global_gstyles().clear();
    global_tstyles().clear();
    set_default_face_name(saved_face.c_str());
  }
  // The two style lists as written, each holding one named style.
  static void write_lists(STREAM& out)
  {
    // The lists are written from the global objects themselves, so they are filled, written and
    // emptied again. The last step matters: a style found after a read can then only have come
    // from the stream. Graphic styles go first and text styles second, the order in which the
    // reader takes them.
    global_gstyles().clear();
    global_tstyles().clear();
    GSTYLE g;
    g.pen_width = 777;
    global_gstyles().define("MINE", g);
    TSTYLE t;
    t.height = 999;
    global_tstyles().define("MY TEXT", t);
    global_gstyles().write(out);
    global_tstyles().write(out);
    global_gstyles().clear();
    global_tstyles().clear();
  }
  std::string saved_face;
};

TEST_F(DesignSection, WrittenSectionReadsBack)
{
  design_block.paper = 0x204060;
  std::strcpy(design_block.default_face, "Courier New");
  MEMSTREAM out;
  GSTYLE g;
  g.pen_width = 777;
  global_gstyles().define("MINE", g);
  write_design_config(out);
  out.rewind();
  // The section opens with the block's byte count, then the block, then the style lists.
  EXPECT_EQ(read_int32(out), 640);
  uint8_t block[DESIGN_BLOCK_SIZE];
  ASSERT_EQ(out.read(block, sizeof block), 640);
  EXPECT_EQ(word_at(block, 612), 0x204060);

  // Memory goes back to defaults and the stream to its start, as the checks above have already
  // consumed the count and the block.
  design_block = DESIGNBLOCK{};
  global_gstyles().clear();
  out.rewind();
  read_design_config(out);
  EXPECT_EQ(design_block.paper, 0x204060);
  EXPECT_STREQ(default_face_name(), "Courier New");
  ASSERT_NE(global_gstyles().find("MINE"), nullptr);
  EXPECT_EQ(global_gstyles().find("MINE")->style.pen_width, 777);
  // Nothing may be left over: the reader has to stop exactly at the end of what the writer
  // produced.
  EXPECT_EQ(out.getc(), -1);
}

// Sections the reader skips: the block in memory stays, the lists are read.
TEST_F(DesignSection, OddSectionsAreSkippedAndTheListsRead)
{
  const struct {
    const char* name;
    int32_t size;
    bool good_signature;
    bool loads;
  } rows[] = {
      {"640 with signature", 640, true, true},
      {"600 bytes", 600, true, false},
      {"wrong signature", 640, false, false},
      {"empty section", 0, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    design_block = DESIGNBLOCK{};
    design_block.paper = 0x0A0B0C;
    // The stored paper and the one in memory differ, so the colour found afterwards tells whether
    // the block was loaded or skipped.
    DESIGNBLOCK stored;
    stored.paper = 0x111111;
    uint8_t block[DESIGN_BLOCK_SIZE];
    write_design_block(stored, block);
    if (!r.good_signature) block[0] = 'X';
    MEMSTREAM in;
    write_int32(r.size, in);
    // Just `size` bytes of the block are written, so the count is true even for odd sections: 600
    // bytes of the 640, or none at all. The lists start right after them, and a reader that
    // skipped any other number of bytes would not find the styles checked below.
    in.write(block, r.size);
    write_lists(in);
    in.rewind();
    ASSERT_EQ(ERRTRAP::protect([&] { read_design_config(in); }), 0);
    EXPECT_EQ(design_block.paper, r.loads ? 0x111111 : 0x0A0B0C);
    ASSERT_NE(global_gstyles().find("MINE"), nullptr);
    EXPECT_EQ(global_gstyles().find("MINE")->style.pen_width, 777);
    ASSERT_NE(global_tstyles().find("MY TEXT"), nullptr);
    EXPECT_EQ(global_tstyles().find("MY TEXT")->style.height, 999);
  }
}

TEST_F(DesignSection, SizePastTheEndIsAnErrorNamingTheFile)
{
  // The first size is larger than what the stream holds; the other two turn negative as int32, the
  // last one being -1. All three must raise the data error, not be taken as a short section to
  // skip.
  for (uint32_t size : {5000u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    MEMSTREAM in;
    write_int32(static_cast<int32_t>(size), in);
    uint8_t block[DESIGN_BLOCK_SIZE];
    write_design_block(DESIGNBLOCK{}, block);
    in.write(block, sizeof block);
    write_lists(in);
    in.rewind();
    in.set_name("/tmp/board.dsn");
    design_block.paper = 0x0A0B0C;
    EXPECT_EQ(ERRTRAP::protect([&] { read_design_config(in); }), ERR_STREAM_DATA);
    EXPECT_NE(std::string(ERRTRAP::message()).find("/tmp/board.dsn"), std::string::npos) << ERRTRAP::message();
    // The error has to come before anything is copied, so the old paper colour survives.
    EXPECT_EQ(design_block.paper, 0x0A0B0C);
  }
}

TEST(DesignColours, ContrastAndPassTable)
{
  // The contrast colour depends on the mean of the three channels: below 128 it is light grey,
  // from 128 up it is black. For 0x0081FF the sum is 255 + 129 + 0 = 384, whose mean is just 128.
  const struct {
    int32_t paper;
    int32_t contrast;
  } rows[] = {
      {0x7F7F7F, 0xC0C0C0},  // average 127
      {0x808080, 0x000000},  // average 128
      {0x0080FF, 0xC0C0C0},  // (255 + 128 + 0) / 3 = 127
      {0x0081FF, 0x000000},  // 128
      {0xD0E0E0, 0x000000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.paper);
    DESIGNBLOCK b;
    b.paper = r.paper;
    DESIGNCFG cfg;
    derive_design_colours(b, cfg);
    EXPECT_EQ(cfg.pass_colours[1], 0x01000000 | r.paper);
    // The paper is inverted in its outer two channels only and marked 0x11 in the top byte: paper
    // 0x808080 gives 0x117F807F.
    EXPECT_EQ(cfg.pass_colours[2], 0x11000000 | (r.paper ^ 0xFF00FF));
    EXPECT_EQ(cfg.pass_colours[3], 0x01000000 | r.contrast);
    EXPECT_EQ(cfg.pass_colours[5], 0x010000FF);
    // The derivation also writes into the block it is given, not only into the configuration, so
    // callers must expect its graph tables to change.
    EXPECT_EQ(b.graph_colours[GRAPH_OUTLINE][3], r.contrast);
    EXPECT_EQ(paper_colour, r.paper);
    EXPECT_EQ(drag_colour, 0xFF00FF);
  }
}

TEST(DesignColours, GraphTablesDeriveEntriesOneThreeAndFive)
{
  DESIGNBLOCK b;
  b.paper = 0x102030;
  b.highlight = 0x00AA00;
  b.graph_tagged = 0x445566;
  b.graph_colours[GRAPH_BACKGROUND][0] = 0x0B0B0B;
  for (auto& table : b.graph_colours) table[7] = 9;  // not derived: kept
  DESIGNCFG cfg;
  derive_design_colours(b, cfg);
  // Entry 5 by table: the highlight colour for tables 0 and 3, -1 for tables 1 and 2, and the
  // tagged colour for the rest.
  const int32_t expected_5[GRAPH_TABLES] = {0x00AA00, -1,       -1,       0x00AA00, 0x445566, 0x445566,
                                            0x445566, 0x445566, 0x445566, 0x445566, 0x445566, 0x445566};
  for (int k = 0; k < GRAPH_TABLES; k++) {
    SCOPED_TRACE(k);
    // The background table takes the paper as entry 1, while the other tables take the
    // background's own entry 0.
    EXPECT_EQ(b.graph_colours[k][1], k == GRAPH_BACKGROUND ? 0x102030 : 0x0B0B0B);
    EXPECT_EQ(b.graph_colours[k][5], expected_5[k]);
    EXPECT_EQ(b.graph_colours[k][7], 9);
    // The outline's entry 3 is left out because it follows the paper's contrast; in the other
    // tables it keeps the built-in value.
    if (k != GRAPH_OUTLINE) {
      EXPECT_EQ(b.graph_colours[k][3], DESIGNBLOCK{}.graph_colours[k][3]);
    }
  }
}

TEST(DesignColours, BlockFillsTheDrawingDefaults)
{
  DESIGNBLOCK b;
  std::strcpy(b.text_face, "Vector Font");
  b.text_effects = 8;
  b.text_height = 300000;
  b.text_justification = 0x1002;
  b.label_justification = 0x1008;
  b.dot_shape = 2;
  b.dot_size = 76200;
  b.hidden_colours[0] = 0x123456;
  b.show_hidden = 0;
  b.handle_words[0] = 0x0000FF;
  std::strcpy(b.default_face, "Courier New");
  // The derivation changes the process-wide default face, and this test has no fixture to undo
  // that, so the name is saved here and put back at the end.
  const std::string saved = default_face_name();
  DESIGNCFG cfg;
  // Set against the block's 0, so that the check below sees a value that was really carried over.
  cfg.show_hidden = 1;
  derive_design_colours(b, cfg);
  EXPECT_STREQ(cfg.text.face, "Vector Font");
  EXPECT_EQ(cfg.text.style_flags, 8);
  EXPECT_EQ(cfg.text.height, 300000);
  EXPECT_EQ(cfg.text.justification, 0x1002);
  EXPECT_EQ(cfg.label_justification, 0x1008);
  EXPECT_EQ(cfg.dot_shape, 2);
  EXPECT_EQ(cfg.dot_size, 76200);
  EXPECT_EQ(cfg.hidden_colour, 0x123456);
  EXPECT_EQ(cfg.show_hidden, 0);
  EXPECT_EQ(cfg.handle_colour, 0x0000FF);
  // Only the first handle word was changed, so this colour still shows its built-in value.
  EXPECT_EQ(cfg.control_handle_colour, 0xFFFF);
  EXPECT_STREQ(default_face_name(), "Courier New");
  set_default_face_name(saved.c_str());
}

}  // namespace

// Sheet instance records: a tree with references, pin texts and children
// reads back and writes the same bytes; short strings are cut to their
// fields, the EID counter follows what was read, a circuit not in the table
// leaves the instance empty, and a deep nest or a short record is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "design/sheetinst.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "foundation/stream.h"
#include "tests/support/stream_bytes.h"

namespace {

// Holds two circuits and the lookup that the reader calls to turn a circuit name into its data. A
// name other than AMP or TOP gives null, which the second test uses for an unknown circuit. The
// lambda captures this and returns pointers to the fixture's own members, so what is read must not
// outlive the fixture.
struct SHEETINST_IO_TEST : ::testing::Test {
  SHEETDATA amp{"AMP"};
  SHEETDATA top{"TOP"};
  SHEETDATA_FINDER find = [this](const char* name) -> SHEETDATA* {
    if (std::strcmp(name, "AMP") == 0) return &amp;
    if (std::strcmp(name, "TOP") == 0) return &top;
    return nullptr;
  };
};

TEST_F(SHEETINST_IO_TEST, TreeRoundTripsByteForByte)
{
  // The name is not set here, yet ROOT10 is expected after reading, so the constructor makes it
  // from the id 10.
  SHEETINST root(nullptr, 10, &top);
  std::strcpy(root.title, "MAIN");
  auto r = std::make_unique<REFENTRY>();
  r->object_id = 3;
  r->eid = 0x1234;
  std::strcpy(r->ref, "U1:A");
  r->pin_text_id = 2;
  r->pin_text_count = 2;
  // The parentheses zero both records. Without them the bytes behind each short string would be
  // undefined and the byte comparison at the end could not be relied on.
  r->pin_texts.reset(new PINTEXTREC[2]());
  std::strcpy(r->pin_texts[0].name, "A");
  std::strcpy(r->pin_texts[0].number, "1");
  std::strcpy(r->pin_texts[1].name, "B");
  std::strcpy(r->pin_texts[1].number, "12345");
  root.references.push_back(std::move(r));
  auto c = std::make_unique<CHILDENTRY>();
  c->child_id = 1;
  c->child = std::make_unique<SHEETINST>(&root, 1, &amp);
  std::strcpy(c->child->name, "SUBSHEET01");
  root.children.push_back(std::move(c));

  MEMSTREAM first;
  root.write(first);
  std::vector<uint8_t> a = bytes_of(first);
  first.rewind();
  // Cleared so that the 0x1234 checked below can come only from the reference being read.
  design_eid_counter = 0;
  SHEETINST back(nullptr);
  back.read(first, find);
  EXPECT_EQ(design_eid_counter, 0x1234u);
  EXPECT_STREQ(back.name, "ROOT10");
  EXPECT_EQ(back.data, &top);
  ASSERT_EQ(back.children.size(), 1u);
  // The child was built with root as its parent. The reader has to link it to the new tree
  // instead.
  EXPECT_EQ(back.children[0]->child->parent, &back);
  EXPECT_EQ(back.children[0]->child->data, &amp);
  ASSERT_EQ(back.references.size(), 1u);
  EXPECT_STREQ(back.references[0]->pin_texts[1].number, "12345");
  MEMSTREAM second;
  back.write(second);
  EXPECT_EQ(bytes_of(second), a);
}

TEST_F(SHEETINST_IO_TEST, OutsideValuesAreCutAndUnknownCircuitsLeftEmpty)
{
  MEMSTREAM m;
  write_pstring("A_NAME_LONGER_THAN_FIFTEEN", m);
  write_pstring("A TITLE THAT IS LONGER THAN THIRTY-ONE CHARACTERS", m);
  for (int i = 0; i < 3; ++i) write_int16(0, m);
  write_int16(1, m);  // one reference
  write_int16(1, m);
  write_int32(7, m);
  write_pstring("REF_LONGER_THAN_FIFTEEN", m);
  write_int16(1, m);  // pin-text id
  write_int16(1, m);  // one record, without its NULs
  // Sixteen bytes of name and six of number, all X. With no NUL in the record, the reader must end
  // both strings itself, at 15 and 5 characters.
  std::vector<char> record(22, 'X');
  m.write(record.data(), 22);
  write_int16(0, m);  // no children
  write_pstring("NOSUCH", m);
  m.rewind();
  SHEETINST s(nullptr);
  s.read(m, find);
  EXPECT_STREQ(s.name, "A_NAME_LONGER_T");
  EXPECT_EQ(std::strlen(s.title), 31u);
  EXPECT_STREQ(s.references[0]->ref, "REF_LONGER_THAN");
  EXPECT_EQ(std::strlen(s.references[0]->pin_texts[0].name), 15u);
  EXPECT_EQ(std::strlen(s.references[0]->pin_texts[0].number), 5u);
  EXPECT_EQ(s.data, nullptr);
}

TEST_F(SHEETINST_IO_TEST, DeepNestsAndShortRecordsAreRefused)
{
  struct {
    int depth;
    bool cut;
    bool refused;
  } rows[] = {{32, false, false}, {33, false, true}, {1, true, true}};
  for (const auto& row : rows) {
    MEMSTREAM m;
    // The part of a record that comes before its child count.
    auto head = [&m] {
      write_pstring("S", m);
      write_pstring("", m);
      for (int i = 0; i < 3; ++i) write_int16(0, m);
      write_int16(0, m);  // no references
    };
    for (int level = 0; level < row.depth; ++level) {
      head();
      // Each level but the last announces one child, then gives its id, and the child's own record
      // follows at once.
      write_int16(level + 1 < row.depth ? 1 : 0, m);
      if (level + 1 < row.depth) write_int16(1, m);
    }
    // A circuit name comes after the children, so the names of all levels pile up at the end, the
    // innermost first. For depth 3 that is three heads and then AMP three times.
    for (int level = 0; level < row.depth; ++level) write_pstring("AMP", m);
    std::vector<uint8_t> b = bytes_of(m);
    // Three bytes less ends the stream inside the last circuit name.
    if (row.cut) b.resize(b.size() - 3);
    MEMSTREAM in(b.data(), int32_t(b.size()));
    SHEETINST s(nullptr);
    int code = ERRTRAP::protect([&] { s.read(in, find); });
    EXPECT_EQ(code, row.refused ? ERR_STREAM_DATA : 0) << row.depth << (row.cut ? " cut" : "");
  }
}

}  // namespace

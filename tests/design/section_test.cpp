// Section files: the header's bytes, a block of tagged objects with the wires
// between them joining another sheet moved and tagged, and what is refused:
// other files, a later version, a damaged section (nothing joins).
#include "design/section.h"

#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "tests/design/dsnfile_fixture.h"

namespace {

using namespace dsnfix;

// Writes a tagged part of a populated sheet into memory as section bytes, then checks those bytes,
// reads them back and damages them. Each test starts from tagged_section, which returns the bytes
// and hands out the extent that went into the header. Reading takes two calls in order, header
// first and then objects, on the same stream. The joining test then moves what was read into the
// lists made current, and the refusal test tells a refusal by return value from a raised error.
struct SECTION_TEST : ::testing::Test {
  // The tagged part of the populated sheet: R1, the dot, T1, R2 and the
  // wires among them; the bus to the sub-circuit's port stays behind.
  std::vector<uint8_t> tagged_section(DSNSHEET& sheet, IBOX& box)
  {
    sheet.populate();
    // The static_cast is reached only after the dynamic_cast has shown the object to be a TERMOBJ.
    for (SCHOBJ* o = sheet.objects.first(); o; o = OBJLIST::next(o))
      if (dynamic_cast<COMPOBJ*>(o) || dynamic_cast<DOTOBJ*>(o) ||
          (dynamic_cast<TERMOBJ*>(o) && !static_cast<TERMOBJ*>(o)->subcircuit))
        o->tag();
    EXPECT_TRUE(sheet.objects.get_extent(1, box));
    MEMSTREAM out;
    EXPECT_EQ(write_section(sheet.objects, box, out), 1);
    return bytes_of(out);
  }
};

TEST_F(SECTION_TEST, TheHeaderComesBeforeTheObjects)
{
  DSNSHEET sheet;
  IBOX box;
  std::vector<uint8_t> bytes = tagged_section(sheet, box);
  ASSERT_GT(bytes.size(), 47u);
  // The length of 19 takes in 17 characters of text, the 0x1A and the literal's own closing zero.
  // Without it the comparison would stop short of that zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 19), std::string("TALO SECTION V4.0\x1A", 19));
  // The version is stored low byte first: 145 + 1 * 256 = 401, the number the reader must return.
  EXPECT_EQ(bytes[19], 145);
  EXPECT_EQ(bytes[20], 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.begin() + 25), (std::vector<uint8_t>{1, 0, 0, 0}));
  MEMSTREAM box_bytes;
  write_box(box, box_bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 25, bytes.begin() + 41), bytes_of(box_bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 41, 12), std::string("OBJECT DATA\0", 12));
  EXPECT_EQ(bytes.back(), 255);
}

TEST_F(SECTION_TEST, TheBlockJoinsAnotherSheetMovedAndTagged)
{
  DSNSHEET sheet;
  IBOX box;
  std::vector<uint8_t> bytes = tagged_section(sheet, box);
  OBJLIST target_objects, target_wires;
  DOTOBJ* there = new DOTOBJ(IPOINT{-5000 * U, 0});
  target_objects.insert(there, 1);
  {
    MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
    SECTIONHEADER header;
    ASSERT_EQ(read_section_header(in, header), SECTIONHEAD::READ);
    EXPECT_EQ(header.version, 401);
    EXPECT_EQ(header.box, box);
    OBJLIST objects, wires;
    read_section_objects(in, header, objects, wires);
    EXPECT_EQ(objects.count(), 4);
    EXPECT_EQ(wires.count(), 3);
    // join_section is given no target, so the target lists have to be current while it runs.
    CURRENT_SHEET current(target_objects, target_wires);
    join_section(objects, wires, IPOINT{1000 * U, 2000 * U});
  }
  // Counted after the block, when the lists that were read into are gone: one dot already there
  // plus four joined objects.
  EXPECT_EQ(target_objects.count(), 5);
  EXPECT_EQ(target_wires.count(), 3);
  EXPECT_FALSE(there->has(OBJ_TAGGED));
  // Joined objects follow the one already there, so starting after it visits just the new ones.
  for (SCHOBJ* o = OBJLIST::next(there); o; o = OBJLIST::next(o)) EXPECT_TRUE(o->has(OBJ_TAGGED));
  auto* r1 = dynamic_cast<COMPOBJ*>(OBJLIST::next(there));
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->placement().origin, (IPOINT{1000 * U, 2000 * U}));
  EXPECT_EQ(std::string(r1->reference.text), "R?");  // annotation reset
  // The routed wire from R1 to the dot kept its shape, moved with its ends.
  bool routed = false;
  for (SCHOBJ* o = target_wires.first(); o; o = OBJLIST::next(o)) {
    auto* w = static_cast<WIREOBJ*>(o);
    EXPECT_TRUE(w->has(OBJ_TAGGED));
    // The bend lies at 300 * U, 0 in the section, and the shift of 1000 * U, 2000 * U takes it to
    // 1300 * U, 2000 * U.
    if (w->route().size() == 3 && w->route()[1] == (IPOINT{1300 * U, 2000 * U})) routed = true;
  }
  EXPECT_TRUE(routed);
  // Wires go before objects, because their ends point at holders inside the objects.
  target_wires.clear();
  target_objects.clear();
}

TEST_F(SECTION_TEST, OtherFilesLaterVersionsAndDamageAreRefused)
{
  DSNSHEET sheet;
  IBOX box;
  std::vector<uint8_t> good = tagged_section(sheet, box);
  std::vector<uint8_t> newer = good;
  newer[19] = 146;  // 402
  std::vector<uint8_t> other = good;
  other[5] = 'X';
  // Thirty bytes keep the signature and version but end inside the box, which fills bytes 25 to
  // 40. The file is therefore recognised before the data runs out.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 30);
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
    SECTIONHEAD head;
    bool raises;
  } cases[] = {
      {"another file", other, SECTIONHEAD::NOT_SECTION, false},
      {"empty", {}, SECTIONHEAD::NOT_SECTION, false},
      {"version 402", newer, SECTIONHEAD::NEWER, false},
      {"header cut short", cut, SECTIONHEAD::READ, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    MEMSTREAM in(const_cast<uint8_t*>(c.bytes.data()), int32_t(c.bytes.size()));
    in.set_name("CUT.SEC");
    SECTIONHEADER header;
    SECTIONHEAD head = SECTIONHEAD::READ;
    int32_t code = ERRTRAP::protect([&] { head = read_section_header(in, header); });
    EXPECT_EQ(code, c.raises ? ERR_STREAM_DATA : 0);
    // A raised error leaves head at its preset value, so it is compared only when the call
    // returned.
    if (!c.raises) {
      EXPECT_EQ(head, c.head);
    }
  }
  // Objects cut off in the middle: the read raises, naming the file.
  std::vector<uint8_t> half(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  MEMSTREAM in(half.data(), int32_t(half.size()));
  in.set_name("HALF.SEC");
  SECTIONHEADER header;
  // The header must still read whole here, so that the error below comes from the objects.
  ASSERT_EQ(read_section_header(in, header), SECTIONHEAD::READ);
  OBJLIST objects, wires;
  EXPECT_EQ(ERRTRAP::protect([&] { read_section_objects(in, header, objects, wires); }), ERR_STREAM_DATA);
  EXPECT_NE(std::string(ERRTRAP::message()).find("HALF.SEC"), std::string::npos) << ERRTRAP::message();
  wires.clear();
  objects.clear();
}

}  // namespace

// Script blocks and graphic holders: placement, hit tests, handles, copies,
// decomposing, style reset and the colours of mirrored text.
#include <gtest/gtest.h>

#include "design/graphicobj.h"
#include "design/scriptobj.h"
#include "design/sheetstyles.h"
#include "foundation/ptrarray.h"
#include "graphics/gfxobj.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxtext.h"
#include "graphics/stylelist.h"
#include "tests/design/sheet_fixture.h"
#include "tests/graphics/test_devices.h"

namespace {

constexpr int32_t T = 254000;

// Records the flags of text and box operations.
class FLAGDVC : public RECDVC {
 public:
  std::vector<int32_t> texts, boxes;
  void text(const IPOINT& anchor, int16_t rotation, uint16_t mirror, const char* s, const uint8_t* overbars,
            const TSTYLE& style, int32_t pen_width, int32_t flags) override
  {
    // RECDVC::text is not called, so the flags are all that a text leaves here; rectangle below
    // keeps its flags and still passes the box on.
    texts.push_back(flags);
    (void)anchor, (void)rotation, (void)mirror, (void)s, (void)overbars, (void)style, (void)pen_width;
  }
  void rectangle(const IBOX& box, const GSTYLE& style, int32_t flags) override
  {
    boxes.push_back(flags);
    RECDVC::rectangle(box, style, flags);
  }
};

// Owns what decompose and make_handles hand out.
struct OWNED : PTRARRAY {
  // The array holds void pointers, so the cast names the destructor to run; anything but a
  // TEXTBLOCK in it would be deleted as the wrong type.
  void delete_item(void* item) override { delete static_cast<TEXTBLOCK*>(item); }
  // Cleared here while the object is still an OWNED: once the base destructor runs, a virtual call
  // no longer reaches the override above.
  ~OWNED() override { clear(); }
};
struct HANDLES : PTRARRAY {
  ~HANDLES() override { clear(); }
};

TEST(ScriptBlock, FollowsTheCentreOfItsTextAndIgnoresRotation)
{
  SHEET s;
  auto* block = new SCRIPTOBJ({10 * T, 10 * T}, "*DEFINE\nR1=10k");
  ASSERT_EQ(block->place(), 1);
  s.settle();
  IBOX box = block->cached_extent();
  ASSERT_FALSE(box.is_empty());
  EXPECT_EQ(block->placement().origin, box.centre());
  // Starts at 5 so that the 0 expected after the hit proves hit_test wrote it.
  int32_t v = 5;
  EXPECT_EQ(block->hit_test(box.centre().x, box.centre().y, v), HIT_SCRIPT);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(block->hit_test(box.x2 + 1, box.y2 + 1, v), HIT_NONE);
  // Asks for a shift, a quarter turn (900) and a mirror at once. Only the shift may show: both
  // corners move by exactly (T, 2T), so width and height stay as they were.
  block->move(T, 2 * T, 900, 1);
  s.settle();
  EXPECT_EQ(block->text().label.placement.rotation, 0);
  EXPECT_EQ(block->cached_extent(), IBOX::raw(box.x1 + T, box.y1 + 2 * T, box.x2 + T, box.y2 + 2 * T));
  EXPECT_FALSE(block->has(OBJ_ORIENTABLE));
}

TEST(ScriptBlock, ClonesDecomposesAndDrawsItsBoxInModeThree)
{
  SHEET s;
  auto* block = new SCRIPTOBJ({0, 0}, "*MODELS\nX");
  ASSERT_EQ(block->place(), 1);
  block->SCHOBJ::tag();
  // Copies what is tagged, so the tag has to come first. The copy is expected last in the list,
  // shifted from (0, 0) to (5T, 0) and untagged.
  s.objects.clone_tagged(5 * T, 0);
  ASSERT_EQ(s.objects.count(), 2);
  auto* copy = static_cast<SCRIPTOBJ*>(s.objects.last());
  EXPECT_FALSE(copy->has(OBJ_TAGGED));
  EXPECT_STREQ(copy->text().text(), "*MODELS\nX");
  EXPECT_EQ(copy->text().label.placement.origin, (IPOINT{5 * T, 0}));
  OWNED primitives, pins, properties;
  EXPECT_EQ(block->decompose(nullptr, primitives, pins, properties), 1);
  ASSERT_EQ(properties.count, 1);
  EXPECT_STREQ(static_cast<TEXTBLOCK*>(properties.items[0])->text(), "*MODELS\nX");
  FLAGDVC device;
  block->draw(device, 3);
  EXPECT_EQ(device.boxes.size(), 1u);
  EXPECT_TRUE(device.texts.empty());
  block->draw(device, 0);
  // Two calls for the two lines of the text. Mode 3 left texts empty, so both come from this draw.
  EXPECT_EQ(device.texts.size(), 2u);
}

TEST(GraphicHolder, KeepsItsPrimitiveInItsOwnFrame)
{
  SHEET s;
  auto* holder = new GRAPHICOBJ(new GFXBOX(IBOX::raw(2 * T, 2 * T, 6 * T, 4 * T), global_gstyle_entry(10)));
  ASSERT_EQ(holder->place(), 1);
  s.settle();
  // The centre of the box: ((2 + 6) / 2, (2 + 4) / 2) gives (4, 3) in units of T.
  EXPECT_EQ(holder->placement().origin, (IPOINT{4 * T, 3 * T}));
  EXPECT_TRUE(holder->has(OBJ_ORIENTABLE));
  IBOX extent = holder->cached_extent();
  EXPECT_LE(extent.x1, 2 * T);
  EXPECT_GE(extent.x2, 6 * T);
  int32_t v = 0;
  EXPECT_EQ(holder->hit_test(2 * T, 3 * T, v), HIT_BODY);  // on the left edge
  EXPECT_EQ(holder->hit_test(20 * T, 3 * T, v), HIT_NONE);
  HANDLES handles;
  EXPECT_EQ(holder->make_handles(handles), 1);
  bool corner = false;
  // Handle positions are compared in sheet coordinates, and no order among the handles is assumed.
  for (int i = 0; i < handles.count; ++i)
    corner |= static_cast<GFXHANDLE*>(handles.items[i])->position == IPOINT{6 * T, 4 * T};
  EXPECT_TRUE(corner);
  // Turned a quarter about its placement, the box stands upright.
  holder->move(0, 0, 900, 0);
  s.settle();
  IBOX turned = holder->cached_extent();
  // Before the turn the box was 4T wide and 2T high; now the height must be the larger.
  EXPECT_LT(turned.x2 - turned.x1, turned.y2 - turned.y1);
  holder->SCHOBJ::tag();
  s.objects.clone_tagged(0, 10 * T);
  auto* copy = static_cast<GRAPHICOBJ*>(s.objects.last());
  ASSERT_NE(copy, holder);
  s.settle();
  EXPECT_EQ(copy->cached_extent(), IBOX::raw(turned.x1, turned.y1 + 10 * T, turned.x2, turned.y2 + 10 * T));
}

TEST(GraphicHolder, MirroredTextColours)
{
  struct ROW {
    uint16_t mirror;
    int mode;
    int32_t flags;
  };
  // In mode 0, mirrors 1 and 3 both give the X flag and 2 gives the Y flag. The last two rows, in
  // modes 5 and 2, expect one fixed value each in place of those flags.
  const ROW rows[] = {
      {0, 0, 0},          {1, 0, MIRRORED_X_TEXT}, {2, 0, MIRRORED_Y_TEXT}, {3, 0, MIRRORED_X_TEXT},
      {1, 5, 0x010000FF}, {2, 2, 0x112FE01F},
  };
  SHEET s;
  for (const ROW& r : rows) {
    SCOPED_TRACE(testing::Message() << "mirror " << r.mirror << " mode " << r.mode);
    GRAPHICOBJ holder(new GFXTEXT(PLACEMENT{{0, 0}, 0, 0}, global_gstyle_entry(10), "NOTE"));
    holder.move(0, 0, 0, r.mirror);
    FLAGDVC device;
    holder.draw(device, r.mode);
    ASSERT_EQ(device.texts.size(), 1u);
    EXPECT_EQ(device.texts[0], r.flags);
  }
}

TEST(GraphicHolder, StyleResetFollowsTwoDGraphic)
{
  SHEET s;
  GSTYLELIST& list = global_gstyles();
  GSTYLEDEF* component = list.at(0);
  GRAPHICOBJ holder(new GFXBOX(IBOX::raw(0, 0, T, T), component));
  ASSERT_EQ(holder.primitive()->style.parent, component);
  // The style list is global, so the flag is lifted again right after update_styles, or later
  // users would meet a deleted entry 0. The ASSERT above can only return while the flag is still
  // untouched.
  component->flags |= STYLEDEF_DELETED;
  holder.update_styles();
  component->flags &= ~STYLEDEF_DELETED;
  EXPECT_EQ(holder.primitive()->style.parent, global_gstyle_entry(GSTYLE_ENTRY_2D_GRAPHIC));
  EXPECT_EQ(holder.primitive()->style.pen_colour, 0x000000u);
}

}  // namespace

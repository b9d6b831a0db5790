// The edit window and overview: the zoom clamp and the view kept inside the
// world, world and screen points, Zoom All and zooms to a box, the grid step
// and its redraw rule on a recording device, the boxes redraw_changes repaints,
// the overview's view box, and the cross cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "design/designdoc.h"
#include "editor/designcfg_block.h"
#include "editor/preferences.h"
#include "editor/view.h"
#include "graphics/gfxobj.h"
#include "platform/base/lebytes.h"
#include "platform/gdi/metafile.h"
#include "tests/design/sheet_fixture.h"
#include "tests/graphics/window_fixture.h"

namespace {

constexpr int32_t INCH = 2540000;
constexpr COLORREF SENTINEL = 0x0000FF;

class VIEW_TEST : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    WINDOW_TEST::SetUp();
    design_block = DESIGNBLOCK{};
    prefs = PREFS{};
    edit_window = device;
    overview_window = SGDVC::create_window(frame.hwnd, 0x502, IBOX::raw(330, 10, 389, 69), 0, RES);
    ShowWindow(overview_window->hwnd, SW_SHOW);
    edit_rect = IBOX::raw(20, 10, 320, 210);
    overview_rect = IBOX::raw(330, 10, 390, 70);
    edit_tracker = new TRACKER(IBOX::raw(21, 11, 318, 208));
    overview_tracker = new TRACKER(IBOX::raw(331, 11, 388, 68));
    ctx.sheet_box = IBOX::raw(-5 * INCH, -7 * INCH / 2, 5 * INCH, 7 * INCH / 2);
    ctx.objects = &sheet.objects;
    ctx.wires = &sheet.wires;
    drain();
  }
  void TearDown() override
  {
    ctx.handles.clear();
    edit_window = nullptr;
    delete overview_window;
    overview_window = nullptr;
    delete edit_tracker;
    delete overview_tracker;
    edit_tracker = overview_tracker = nullptr;
    edit_rect = overview_rect = IBOX_EMPTY;
    design_block = DESIGNBLOCK{};
    WINDOW_TEST::TearDown();
  }

  IPOINT client_of(int32_t x, int32_t y)
  {
    IPOINT p;
    device->point_to_client(p, x, y);
    return p;
  }
  COLORREF overview_pixel(int x, int y) const
  {
    SURFACE* s = window_surface(overview_window->hwnd);
    POINT o = window_surface_origin(overview_window->hwnd);
    return s->row(o.y + y)[o.x + x];
  }
  void fill_sentinel()
  {
    RECT r{0, 0, 300, 200};
    HBRUSH brush = CreateSolidBrush(SENTINEL);
    FillRect(device->dc, &r, brush);
    DeleteObject(brush);
  }
  // The pixels no longer showing the sentinel.
  IBOX repainted() const
  {
    IBOX box = IBOX_EMPTY;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (pixel(x, y) != SENTINEL) box.extend({x, y});
    return box;
  }

  SHEET sheet;
  EDITCTX ctx;
};

TEST_F(VIEW_TEST, ZoomIsClampedAndTheViewStaysInsideTheWorld)
{
  struct ROW {
    int32_t x, zoom;
    int32_t want_zoom, want_x;
  };
  // 300 pixels at 100 per inch are 7,620,000 units wide.
  const ROW rows[] = {
      {0, 5000, 1000, 0},
      {0, 0, 1, 0},
      {0, -7, 1, 0},
      {1000000000, 100, 100, 1000000000 - 3810000},
      {-1000000000, 100, 100, -1000000000 + 3810000},
      {999000000, 100, 100, 996190000},
      {2000000000, 1, 1, 2147483647},  // wider than the world: the centre saturates
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.x);
    SCOPED_TRACE(r.zoom);
    pan_to(ctx, r.x, 0, r.zoom, false);
    EXPECT_EQ(ctx.zoom, r.want_zoom);
    if (r.zoom == 1 && r.x == 2000000000) continue;
    EXPECT_EQ(ctx.pan_centre.x, r.want_x);
    EXPECT_EQ(ctx.pan_centre.y, 0);
  }
}

TEST_F(VIEW_TEST, WorldAndScreenPointsMeetAtTheViewCentre)
{
  pan_to(ctx, 1234567, -765432, 100, false);
  POINT centre{150, 100};
  ClientToScreen(device->hwnd, &centre);
  const POINT at = world_to_screen(ctx.pan_centre);
  EXPECT_EQ(at.x, centre.x);
  EXPECT_EQ(at.y, centre.y);
  for (IPOINT p : {IPOINT{1234567, -765432}, IPOINT{0, 0}, IPOINT{3000000, 1000000}, IPOINT{-1500000, -2500000}}) {
    const IPOINT back = screen_to_world(world_to_screen(p));
    EXPECT_NEAR(back.x, p.x, INCH / 100) << p.x;
    EXPECT_NEAR(back.y, p.y, INCH / 100) << p.y;
  }
  // Up in the world is up on the screen.
  EXPECT_LT(world_to_screen({0, 1000000}).y, world_to_screen({0, 0}).y);
  // The tracker agrees with the window, in frame client pixels.
  const IPOINT w = edit_tracker->to_world(POINT{20 + 150 + 50, 10 + 100 - 30});
  EXPECT_NEAR(w.x, 1234567 + 50 * INCH / 100, INCH / 100);
  EXPECT_NEAR(w.y, -765432 + 30 * INCH / 100, INCH / 100);
}

TEST_F(VIEW_TEST, ZoomAllFitsTheSheetAndItsMargin)
{
  zoom_to_box(ctx, IBOX_EMPTY, false);
  EXPECT_EQ(ctx.zoom_setting, 0);
  // 10.2 by 7.2 inches into 300 by 200 pixels: 29.4 and 27.7 pixels an inch.
  EXPECT_EQ(ctx.zoom, 27);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{0, 0}));
  // The overview: 60 pixels over 11 by 8 inches.
  EXPECT_EQ(overview_tracker->pixels_x, 5);
  EXPECT_EQ(overview_tracker->pixels_y, 7);

  zoom_to_box(ctx, IBOX::raw(0, 0, INCH, INCH), false);
  EXPECT_EQ(ctx.zoom_setting, -1);
  EXPECT_EQ(ctx.zoom, 200);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{INCH / 2, INCH / 2}));
}

TEST_F(VIEW_TEST, ZoomToBoxSurvivesDegenerateBoxesAndWindows)
{
  // A box of one point zooms in as far as the clamp allows.
  zoom_to_box(ctx, IBOX::raw(100, 100, 100, 100), false);
  EXPECT_EQ(ctx.zoom, 1000);
  // A layout too small for its windows still gives a zoom of at least 1.
  edit_rect = IBOX::raw(4, 4, 4, 4);
  overview_rect = IBOX::raw(10, 4, 5, 4);
  zoom_to_box(ctx, IBOX_EMPTY, false);
  EXPECT_GE(ctx.zoom, 1);
  EXPECT_GE(overview_tracker->pixels_x, 1);
  EXPECT_GE(overview_tracker->pixels_y, 1);
  // An empty sheet box.
  ctx.sheet_box = IBOX_EMPTY;
  edit_rect = IBOX::raw(20, 10, 320, 210);
  zoom_to_box(ctx, IBOX_EMPTY, false);
  EXPECT_GE(ctx.zoom, 1);
}

TEST_F(VIEW_TEST, ZoomCommandCentresOnThePointerOnlyOverAView)
{
  pan_to(ctx, 500000, 250000, 50, false);
  ctx.zoom_setting = 200;
  zoom_command(ctx);
  EXPECT_EQ(ctx.zoom, 200);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{500000, 250000}));
  EXPECT_EQ(edit_tracker->position, ctx.pan_centre);

  ctx.over_edit = 1;
  ctx.pointer = {-700000, 100000};
  ctx.zoom_setting = 80;
  zoom_command(ctx);
  EXPECT_EQ(ctx.zoom, 80);
  EXPECT_EQ(ctx.pan_centre, ctx.pointer);

  ctx.zoom_setting = 0;
  zoom_command(ctx);
  EXPECT_EQ(ctx.zoom, 27);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{0, 0}));
}

TEST_F(VIEW_TEST, GridStepDoublesUntilTheDotsAreEightPixelsApart)
{
  struct ROW {
    int32_t zoom, snap_index, grid_step;
  };
  const ROW rows[] = {
      {20, 0, 1625600}, {100, 0, 203200}, {1000, 0, 25400}, {100, 3, 1270000}, {1, 2, 32512000}, {200, 1, 127000},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zoom);
    ctx.snap_index = r.snap_index;
    pan_to(ctx, 0, 0, r.zoom, false);
    EXPECT_EQ(ctx.grid_step, r.grid_step);
    EXPECT_EQ(ctx.snap_step, snap_step_of(r.snap_index));
    EXPECT_EQ(ctx.hit_tolerance, ctx.snap_step / 2);
    EXPECT_EQ(edit_tracker->step_x, ctx.snap_step);
  }
  EXPECT_EQ(snap_step_of(-1), 25400);
  EXPECT_EQ(snap_step_of(9), 1270000);
}

// The dots a recording of the edit window set, by colour.
struct DOTS {
  int paper = 0;
  int grid = 0;
};

DOTS dots_of(HENHMETAFILE picture)
{
  std::vector<BYTE> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
  GetEnhMetaFileBits(picture, UINT(bytes.size()), bytes.data());
  DOTS out;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const uint32_t type = get_le32(&bytes[at]), size = get_le32(&bytes[at + 4]);
    if (size < 8) break;
    if (type == 15 && size >= 20) {
      const uint32_t colour = get_le32(&bytes[at + 16]);
      out.paper += colour == uint32_t(paper_colour);
      out.grid += colour == uint32_t(design_block.grid_colours[0]);
    }
    at += size;
  }
  return out;
}

TEST_F(VIEW_TEST, GridIsRedrawnOnlyWhenTheOriginMovesOffTheStep)
{
  ctx.grid_shown = 1;
  pan_to(ctx, 0, 0, 100, false);
  ASSERT_EQ(ctx.grid_step, 203200);
  const int32_t step = ctx.grid_step;
  struct ROW {
    IPOINT origin;
    bool redrawn;
  };
  const ROW rows[] = {
      {{step, 0}, false},
      {{step, -3 * step}, false},
      {{step + step / 2, -3 * step}, true},
      {{step + step / 2, -3 * step + 1}, true},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.origin.x);
    HDC recorder = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recorder, nullptr);
    SGDVC* recording = SGDVC::attach(device->hwnd, recorder, 0, RES);
    edit_window = recording;
    pan_to(ctx, 0, 0, 100, false);
    set_snap_origin(ctx, r.origin.x, r.origin.y, true);
    edit_window = device;
    delete recording;
    HENHMETAFILE picture = CloseEnhMetaFile(recorder);
    ASSERT_NE(picture, nullptr);
    const DOTS dots = dots_of(picture);
    DeleteEnhMetaFile(picture);
    if (r.redrawn) {
      // The old dots once in the paper colour, then the new grid once.
      EXPECT_GT(dots.paper, 100);
      EXPECT_GT(dots.grid, 100);
      EXPECT_NEAR(dots.paper, dots.grid, dots.grid / 10);
    } else {
      EXPECT_EQ(dots.paper + dots.grid, 0);
    }
    EXPECT_EQ(ctx.origin, r.origin);
  }
  // A new step redraws even on the same origin.
  HDC recorder = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  SGDVC* recording = SGDVC::attach(device->hwnd, recorder, 0, RES);
  edit_window = recording;
  pan_to(ctx, 0, 0, 100, false);
  ctx.snap_index = 3;
  apply_snap(ctx);
  edit_window = device;
  delete recording;
  HENHMETAFILE picture = CloseEnhMetaFile(recorder);
  EXPECT_GT(dots_of(picture).grid, 0);
  DeleteEnhMetaFile(picture);
}

TEST_F(VIEW_TEST, RedrawChangesRepaintsTheOldAndNewExtentsAndNothingElse)
{
  pan_to(ctx, 0, 0, 100, false);
  redraw_window(ctx, *device);
  struct ROW {
    int32_t dx;  // pixels at 100 per inch
    bool one_box;
  };
  for (const ROW r : {ROW{120, false}, ROW{10, true}}) {
    SCOPED_TRACE(r.dx);
    TESTOBJ* o = sheet.object({0, 0}, {}, INCH / 10);
    IBOX a, b;
    sheet.objects.update_extents(a, b);
    redraw_changes(ctx, nullptr);
    fill_sentinel();
    o->move(r.dx * INCH / 100, 0, 0, 0);
    redraw_changes(ctx, nullptr);
    // Old body -10..10 pixels, new one dx further, each one pixel larger.
    const IPOINT c = client_of(0, 0);
    const IBOX want = IBOX::raw(c.x - 11, c.y - 11, c.x + r.dx + 11, c.y + 11);
    const IBOX got = repainted();
    EXPECT_NEAR(got.x1, want.x1, 1);
    EXPECT_NEAR(got.y1, want.y1, 1);
    EXPECT_NEAR(got.x2, want.x2, 1);
    EXPECT_NEAR(got.y2, want.y2, 1);
    // Between two boxes apart the sentinel stays.
    EXPECT_EQ(pixel(c.x + r.dx / 2, c.y) == SENTINEL, !r.one_box);
    // The object was drawn again, in the edit window's pass.
    EXPECT_NE(std::find(o->draws.begin(), o->draws.end(), 0), o->draws.end());
    sheet.objects.remove(o, 1);
    sheet.objects.update_extents(a, b);
  }
}

TEST_F(VIEW_TEST, RedrawChangesTakesPendingBoxesHighlightAndHandles)
{
  pan_to(ctx, 0, 0, 100, false);
  redraw_window(ctx, *device);
  fill_sentinel();
  const IPOINT c = client_of(0, 0);
  ctx.erase_pending = IBOX::raw(0, 0, INCH / 2, INCH / 2);
  redraw_changes(ctx, nullptr);
  EXPECT_NE(pixel(c.x + 25, c.y - 25), SENTINEL);
  EXPECT_EQ(pixel(c.x - 25, c.y - 25), SENTINEL);
  EXPECT_TRUE(ctx.erase_pending.is_empty());

  // A new highlight is drawn in its colour; the old one is erased.
  fill_sentinel();
  const IBOX h = IBOX::raw(-INCH / 2, -INCH / 2, -INCH / 4, -INCH / 4);
  redraw_changes(ctx, &h);
  EXPECT_EQ(ctx.highlight, h);
  const IPOINT corner = client_of(-INCH / 2, -INCH / 4);
  EXPECT_EQ(pixel(corner.x, corner.y), COLORREF(HIGHLIGHT_COLOUR));
  fill_sentinel();
  const IBOX none = IBOX_EMPTY;
  redraw_changes(ctx, &none);
  EXPECT_NE(pixel(corner.x, corner.y), SENTINEL);
  EXPECT_NE(pixel(corner.x, corner.y), COLORREF(HIGHLIGHT_COLOUR));

  // Handles left over without their object are painted out and dropped.
  add_handle(ctx.handles, 0, IPOINT{INCH, INCH}, 0x00FF00, CURSOR_ALL);
  draw_area(ctx, visible_world_box(), true, *device);
  const IPOINT hp = client_of(INCH, INCH);
  EXPECT_EQ(pixel(hp.x, hp.y), COLORREF(0x00FF00));
  redraw_changes(ctx, nullptr);
  EXPECT_EQ(ctx.handles.count, 0);
  EXPECT_EQ(pixel(hp.x, hp.y), COLORREF(paper_colour));
  // An object that gives no handles stops being the handle object.
  TESTOBJ* o = sheet.object({0, 0}, {}, INCH / 10);
  ctx.handle_object = o;
  redraw_changes(ctx, nullptr);
  EXPECT_EQ(ctx.handle_object, nullptr);
}

TEST_F(VIEW_TEST, OverviewShowsTheSheetAndWhereTheEditWindowLooks)
{
  pan_to(ctx, 0, 0, 100, true);
  // The view box: 3 by 2 inches around the centre, drawn in the work-box colour.
  IPOINT corner;
  overview_window->point_to_client(corner, visible_world_box().x1, 0);
  EXPECT_EQ(overview_pixel(corner.x, corner.y), COLORREF(design_block.work_box));
  IPOINT border;
  overview_window->point_to_client(border, ctx.sheet_box.x1, 0);
  EXPECT_EQ(overview_pixel(border.x, border.y), COLORREF(design_block.world_box));
  // A change inside the view box leaves the box drawn once, not toggled off.
  TESTOBJ* o = sheet.object({0, 0}, {}, 2 * INCH);
  redraw_changes(ctx, nullptr);
  o->move(INCH / 4, 0, 0, 0);
  redraw_changes(ctx, nullptr);
  EXPECT_EQ(overview_pixel(corner.x, corner.y), COLORREF(design_block.work_box));
}

TEST_F(VIEW_TEST, SheetChangeShowsTheWholeSheetUnlessALoadRestoredTheView)
{
  design().reset("VIEW.DSN");
  design().add_root_sheet();
  SHEETDATA* data = design().current_data();
  ASSERT_NE(data, nullptr);
  data->width = 10 * INCH;
  data->height = 7 * INCH;
  ctx.pan_centre = {INCH, INCH};
  ctx.zoom_setting = 200;
  sheet_changed(ctx);
  EXPECT_EQ(ctx.objects, &data->objects);
  EXPECT_EQ(ctx.sheet_box, IBOX::raw(-5 * INCH, -7 * INCH / 2, 5 * INCH, 7 * INCH / 2));
  EXPECT_EQ(ctx.zoom_setting, 0);
  EXPECT_EQ(ctx.zoom, 27);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{0, 0}));

  // A load that brought back the editor's state keeps its sheet box and view, once.
  const IBOX restored = IBOX::raw(-2 * INCH, -INCH, 2 * INCH, INCH);
  ctx.sheet_box = restored;
  ctx.pan_centre = {INCH / 2, -INCH / 4};
  ctx.zoom_setting = ctx.zoom = 100;
  restored_view_pending = true;
  sheet_changed(ctx);
  EXPECT_FALSE(restored_view_pending);
  EXPECT_EQ(ctx.sheet_box, restored);
  EXPECT_EQ(ctx.zoom, 100);
  EXPECT_EQ(ctx.pan_centre, (IPOINT{INCH / 2, -INCH / 4}));
  sheet_changed(ctx);
  EXPECT_EQ(ctx.zoom_setting, 0);
  EXPECT_EQ(ctx.sheet_box.x2, 5 * INCH);
  ctx.objects = &sheet.objects;
  ctx.wires = &sheet.wires;
  design().clear();
}

TEST_F(VIEW_TEST, CrossCyclesThroughItsThreeKinds)
{
  for (int16_t want : {16, 32, 0, 16}) {
    cycle_xcursor(ctx);
    EXPECT_EQ(ctx.xcursor, want);
    EXPECT_EQ(edit_tracker->cross_shape, want / 16);
  }
}

}  // namespace

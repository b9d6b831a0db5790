// The pick dialog's preview: a library device drawn on a window device with
// its pin symbols read for the drawing only, nothing cached, nothing alerted.
#include <algorithm>
#include <unistd.h>

#include "design/devicedef.h"
#include "design/libcache.h"
#include "design/libset.h"
#include "foundation/coordio.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "tests/design/starter_libs.h"
#include "tests/graphics/window_fixture.h"

namespace {

std::vector<std::string> alerts;

class LIBPREVIEW_TEST : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    WINDOW_TEST::SetUp();
    load_builtin_styles();
    rotation_precision = 0;
    alerts.clear();
    saved = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { alerts.push_back(text); };
    open_starter_libraries();
  }
  void TearDown() override
  {
    gfx_message_hook = saved;
    close_starter_libraries();
    WINDOW_TEST::TearDown();
  }
  GFX_MESSAGE_HOOK saved = nullptr;
};

TEST_F(LIBPREVIEW_TEST, PreviewDrawsAndCachesNothing)
{
  ASSERT_EQ(device_library_set().order().size(), 1u);
  LIBFILE& devices = device_library_set().order()[0]->file;
  std::vector<COLORREF> before = client_pixels();
  device_cache().preview("NAND2", devices, *device);
  drain();
  std::vector<COLORREF> after = client_pixels();
  EXPECT_NE(before, after) << "the gate was drawn";
  EXPECT_EQ(device_cache().count(), 0);
  EXPECT_EQ(symbol_library_cache().count(), 0) << "pin symbols were read for the drawing only";
  EXPECT_TRUE(alerts.empty());
  // Afterwards a real find caches the device and its pin symbols.
  ASSERT_NE(device_cache().find("NAND2"), nullptr);
  EXPECT_GT(symbol_library_cache().count(), 0);
  device_cache().preview("NOSUCH", devices, *device);
  EXPECT_TRUE(alerts.empty());
}

}  // namespace

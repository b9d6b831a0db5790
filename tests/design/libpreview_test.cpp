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
#include "tests/graphics/window_fixture.h"

namespace {

std::vector<std::string> alerts;

std::string library_dir()
{
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  std::string p = self;
  return p.substr(0, p.rfind('/')) + "/../lib";
}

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
    device_library_set().open(library_dir().c_str(), SIG_DEVICE_LIBRARY, LIBOPEN_SHARED);
    symbol_library_set().open(library_dir().c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
    install_library_caches();
  }
  void TearDown() override
  {
    gfx_message_hook = saved;
    set_symbol_cache(nullptr);
    device_cache().clear();
    symbol_library_cache().clear();
    device_library_set().close();
    symbol_library_set().close();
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

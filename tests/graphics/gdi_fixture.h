/*
 * Gives each test a reset window manager, a headless display and its own scratch folder, which
 * also serves as the runtime folder. The hook set in SetUp collects device error texts in
 * device_errors, emptied for each test. TearDown resets windows and GDI before stopping the
 * display, then removes the folder unless told to keep it.
 */
#pragma once
// A fresh headless window manager for the GDI devices, a scratch folder, and
// the error messages the devices would show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/gdidvc.h"
#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "tests/support/xvfb.h"
#include "winframe/appldata.h"

inline std::vector<std::string> device_errors;

class GDI_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char dir[] = "/tmp/talo-gdidvc-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    scratch = dir;
    set_runtime_dir_for_tests(scratch + "/");
    reset_window_manager();
    std::string why;
    ASSERT_TRUE(start_display(DISPLAY_KIND::headless, &why)) << why;
    device_errors.clear();
    device_error_hook = [](const char* text) { device_errors.push_back(text); };
  }

  void TearDown() override
  {
    reset_window_manager();
    reset_gdi();
    stop_display();
    // TALO_KEEP_TEST_FILES keeps the exports for a look.
    if (!scratch.empty() && !getenv("TALO_KEEP_TEST_FILES")) std::system(("rm -rf '" + scratch + "'").c_str());
  }

  std::string path(const char* name) const { return scratch + "/" + name; }

  static std::vector<uint8_t> read_all(const std::string& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Low byte first; the caller makes sure that at + 1 is inside the data.
  static uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (uint32_t(b[at + 1]) << 8); }
  static uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

  std::string scratch;
};

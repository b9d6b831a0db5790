// The talo program's internal errors: on a screen they open the "Internal
// Errors" viewer over the frame; without one they go to standard error.
// Seventeen stored BOM scripts and the default one make one: the menu lists
// at most sixteen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <thread>

#include "editor/preferences.h"
#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "tests/editor/talo_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace taloruntest;

constexpr const char* CUT = "Menu list 58 cut at 16 of its 18 entries.";

// Seventeen BOM scripts in the run's private settings.
void store_scripts(RUN& run)
{
  std::filesystem::create_directory(run.folder + "/config");
  setenv("XDG_CONFIG_HOME", (run.folder + "/config").c_str(), 1);
  config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx");
  for (int i = 0; i < 17; ++i) {
    const std::string name = "Script " + std::to_string(100 + i);
    config_put_string(BOM_KEY, name.c_str(), "%r %v\\n");
  }
  config_save();
  config_set_backend(nullptr);
  unsetenv("XDG_CONFIG_HOME");
}

const std::string EXIT_MACRO = "@SPEED=0\nAPPLNWIN 00 MENUCMD 0 0000 0000000F 00000000 TRUE TRUE\n";

TEST(TaloErrors, WithoutAScreenAnInternalErrorGoesToStandardError)
{
  RUN run;
  store_scripts(run);
  run.write("exit.mac", EXIT_MACRO);
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/exit.mac"}));
  run.wait_exit();
  EXPECT_NE(run.error_text().find(CUT), std::string::npos) << run.error_text();
}

TEST(TaloErrors, OnAScreenAnInternalErrorOpensItsViewer)
{
  XVFB server;
  TALO_START_XVFB(server);
  RUN run;
  store_scripts(run);
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  std::string found;
  const auto until = CLOCK::now() + std::chrono::seconds(60);
  while (found.empty() && CLOCK::now() < until) {
    found = run_x_tool({"xdotool", "search", "--onlyvisible", "--name", "^TALO for Windows - Internal Errors$"},
                       server.display())
                .out;
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(found.empty()) << run.error_text();
  EXPECT_EQ(run.error_text().find(CUT), std::string::npos) << run.error_text();
}

}  // namespace

// The program's entry after the display is up: settings, preferences, the
// title, the application objects, the loop, and everything released again.
#include "editor/startup.h"

#include <cstdio>
#include <cstring>

#include "editor/app.h"
#include "editor/app_standins.h"
#include "editor/cmdline.h"
#include "editor/mainloop.h"
#include "editor/paths.h"
#include "editor/preferences.h"
#include "foundation/config.h"
#include "foundation/coordio.h"
#include "foundation/sysutil.h"
#include "platform/base/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/registry.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/textview.h"
#include "winframe/winclass.h"

namespace {

constexpr const char* TITLE_FORMAT = "%s. Version %d.%02d.";

// Platform code 2 keeps settings in a file beside the program: "/opt/talo/talo" gives
// "/opt/talo/TALO.DAT", and a path without a slash gives plain "TALO.DAT". Other platforms use the
// registry.
void open_settings(const std::string& program_path)
{
  if (app.platform_code == 2) {
    std::string file = program_path;
    const size_t slash = file.find_last_of('/');
    file = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "TALO.DAT";
    config_open_diskreg(file.c_str());
    return;
  }
  char key[64];
  std::snprintf(key, sizeof key, "Software\\Zandrel Electronics\\TALO\\%d.xx", 4);
  config_open_registry(HKEY_CURRENT_USER, key);
}

// Null when the dialog is missing, cannot be opened or does not start; start-up goes on without
// it. Otherwise the caller must end and delete the form.
FORM* open_title()
{
  if (!dialog_exists("TALO_TTL")) return nullptr;
  // Static because the form stays up after this function returns and was given a pointer to this
  // text.
  static char title[80];
  std::snprintf(title, sizeof title, TITLE_FORMAT, "TALO for Windows", 4, 4);
  FORMARGS args{FORMARG::pointer(title)};
  FORM_OPENED opened = open_form("TALO_TTL", args);
  if (!opened.form) return nullptr;
  if (!opened.form->start(0, &args)) {
    delete opened.form;
    return nullptr;
  }
  return opened.form;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, const COMMAND_LINE& line, int show)
{
  (void)previous;
  app.instance = instance;
  appln_data.instance = instance;
  // open_settings chooses its store by this code, so it is set first; the store in turn must be
  // open before the preferences are loaded.
  app.platform_code = get_os_version(nullptr);
  register_window_classes("TALO");
  const std::string program_path = self_program_path();
  open_settings(program_path);
  rotation_precision = 0;
  appln_data.font = default_application_font();
  init_controls(&appln_data.font);
  setup_paths_and_preferences(program_path.c_str(), line.skip_preferences);
  app.program_dir = program_paths.program_dir;

  const DWORD started = GetTickCount();
  FORM* title = open_title();
  init_application(edit_ctx);
  // Internal errors open their viewer over the frame; without a screen they
  // stay on standard error, where a headless run's caller reads them.
  const INTERNAL_ERROR_VIEW errors_before = internal_error_view;
  if (!app.headless) install_internal_error_viewer();
  const int32_t delay = config_read_int("", "TitleDelay", 2000);
  if (title) {
    // Initialisation counts towards the delay: with 2000 set and 700 ms passed, it sleeps 1300.
    // Testing passed first keeps the unsigned subtraction from wrapping.
    const DWORD passed = GetTickCount() - started;
    if (delay > 0 && passed < static_cast<DWORD>(delay)) Sleep(static_cast<DWORD>(delay) - passed);
    title->end();
    delete title;
  }

  autosave_init(edit_ctx, app.program_dir.c_str(), "TALO");
  dde_init();
  ShowWindow(app.frame_hwnd, show);
  UpdateWindow(app.frame_hwnd);
  char design_name[DESIGN_NAME_MAX + 1] = {};
  // If the design already counts as modified, the command line is not parsed and design_name stays
  // empty.
  if (!edit_ctx.modified) parse_command_line(edit_ctx, line, design_name);
  run_editor(edit_ctx, design_name);

  // The earlier error handler returns before the viewer is deleted, so an error during shutdown
  // does not reach a deleted viewer.
  internal_error_view = errors_before;
  delete internal_errors_viewer();
  shutdown_application(edit_ctx);
  autosave_close(false);
  dde_exit();
  done_controls();
  unregister_window_classes();
  // Comes after the shutdown steps so that settings changed by them are saved too.
  config_save();
  return 0;
}

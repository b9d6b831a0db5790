/*
 * Runs a conversion function over a pair of streams when an older design is loaded, and alerts
 * when it cannot. Two tables keyed by library name last for the whole program: the registered
 * function pairs, and the libraries already run in the present load. run_converter adds to the
 * second and refuses a name found there, so begin_conversions has to come before each load.
 */
#include "design/converter.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <set>

#include "design/designdoc.h"
#include "design/dsnsvc.h"
#include "foundation/pathname.h"

namespace {

struct IGNORING_CASE {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, CONVERTER, IGNORING_CASE>& converters()
{
  static std::map<std::string, CONVERTER, IGNORING_CASE> table;
  return table;
}

std::set<std::string, IGNORING_CASE>& converters_run()
{
  static std::set<std::string, IGNORING_CASE> run;
  return run;
}

std::string program_folder()
{
  if (!converter_folder.empty()) return converter_folder;
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no NUL and gives -1 on failure; the size passed leaves room for the terminator.
  if (n <= 0) return ".";
  path[n] = 0;
  char folder[PATH_MAX];
  return path_dir(folder, path) && *folder ? folder : ".";
}

}  // namespace

std::string converter_folder;

void register_converter(const char* library, const CONVERTER* functions)
{
  if (functions)
    converters()[library] = *functions;
  else
    converters().erase(library);
}

void begin_conversions() { converters_run().clear(); }

int run_converter(DESIGNDOC& doc, const char* library, STREAM& in, STREAM& out, int version)
{
  dsn_message('S', "Converting TALO %d.%02d design using %s", version / 100, version % 100, library);
  // A second run in one load means the first one's output still needs
  // converting: it would never end.
  if (!converters_run().insert(library).second) return 4;
  char path[PATH_SIZE];
  // The path is only shown in the alert; the lookup goes by the bare library name.
  if (!path_join(path, program_folder().c_str(), library)) path[0] = 0;
  auto found = converters().find(library);
  if (found == converters().end()) {
    dsn_message('A', "Cannot load file converter (Error=%08lXh):\n%s", ERROR_MOD_NOT_FOUND, path);
    return 4;
  }
  const CONVERTER& functions = found->second;
  if (!functions.convert || !functions.endmsg) {
    dsn_message('A', "Cannot locate functions in DLL: %s\n\nConversion aborted...", library);
    return 4;
  }
  // Nonzero from the converter means success, the reverse of the 0 returned here.
  if (functions.convert(doc.file_name.c_str(), in, out)) {
    dsn_message('S', "Conversion completed.");
    return 0;
  }
  const char* text = functions.endmsg();
  dsn_message('A', "Conversion failed:\n\n%s", text ? text : "");
  return 4;
}

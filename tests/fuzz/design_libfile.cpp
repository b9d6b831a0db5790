// Library files from outside, on a memory file: opening must refuse what it
// cannot hold with an error, every record read must stay inside the file, and
// an update of what opened must leave a library that opens again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "design/libfile.h"
#include "foundation/errtrap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  int fd = memfd_create("fuzz.lib", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  LIBFILE lib;
  bool opened = ERRTRAP::protect([&] { lib.open(path.c_str(), nullptr, LIBOPEN_SHARED); }) == 0;
  if (opened) {
    ERRTRAP::protect([&] {
      for (std::int32_t i = 0; i < lib.directory().count(); ++i) lib.read_record(&lib.directory().at(i));
      const std::uint8_t record[] = {6, 0, 0, 0, 'o', 'k'};
      if (!lib.read_only()) lib.write_object("FUZZ", record);
      lib.close();
      lib.open(path.c_str(), nullptr, LIBOPEN_SHARED);
      if (!lib.read_only() && !lib.load_object("FUZZ")) __builtin_trap();
      lib.close();
    });
  }
  close(fd);
  return 0;
}

// Import scripts from outside: every line is read, logged and either taken
// or refused; the blocks taken apply to an object without harm.
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "design/adiblock.h"

namespace {
struct OBJECT : PROPTARGET {
  std::map<std::string, std::string> props{{"REF", "R1"}, {"VALUE", "10k"}, {"A", "123"}};
  std::string scratch;
  const char* get_property(const char* name) override
  {
    auto it = props.find(name);
    if (it == props.end()) return nullptr;
    scratch = it->second;
    return scratch.c_str();
  }
  int set_property(const char* name, const char* value, std::int32_t) override
  {
    props[name] = value ? value : "";
    return 1;
  }
  int delete_property(const char* name) override { return props.erase(name) ? 1 : 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream log;
  ADIBLOCKLIST blocks;
  adi_parse_stream(in, log, blocks, nullptr);
  OBJECT object;
  for (auto& block : blocks)
    if (block->filter(0)) block->apply(object);
  return 0;
}

// Writes the default design template installed with the program: the
// built-in design configuration block and the built-in global styles, as a
// new design has them. Usage: mkdtf <output file>
#include <cstdio>
#include <string>

#include "editor/designcfg_block.h"
#include "editor/messages.h"
#include "editor/template.h"
#include "graphics/builtin_styles.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdtf <output file>\n");
    return 2;
  }
  editor_message_sink = [](char, const char* text) { std::fprintf(stderr, "mkdtf: %s\n", text); };
  design_block = DESIGNBLOCK{};
  // The text styles classify their face as they do once a design is read.
  set_default_face_name(design_block.default_face);
  load_builtin_styles();
  TSTYLELIST& tstyles = global_tstyles();
  for (int i = 0; i < tstyles.count; i++) tstyles.at(i)->style.classify_font();
  const std::string out = argv[1];
  return write_template_file(out, out + ".tmp") ? 0 : 1;
}

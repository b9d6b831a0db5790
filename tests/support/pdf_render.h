#pragma once
// A PDF page rendered back in grey by poppler's pdftoppm, for tests that look
// for ink where it was drawn.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/print_service.h"

struct GREYMAP {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;  // row by row, 0 black
};

// Renders one page with the given pdftoppm options through a file at stem.pgm;
// an empty map when pdftoppm or its output fails.
inline GREYMAP render_grey(const std::string& pdf, int page, const std::string& options, const std::string& stem)
{
  const std::string p = std::to_string(page);
  shell_output("pdftoppm " + options + " -gray -f " + p + " -l " + p + " -singlefile '" + pdf + "' '" + stem + "'");
  const std::string pgm = file_text(stem + ".pgm");
  std::remove((stem + ".pgm").c_str());
  GREYMAP g;
  int maxval = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &used) == 3 &&
      pgm.size() > static_cast<std::size_t>(used))
    g.grey.assign(pgm.begin() + used + 1, pgm.end());
  if (g.width <= 0 || g.height <= 0 || g.grey.size() < static_cast<std::size_t>(g.width) * g.height) g = GREYMAP{};
  return g;
}

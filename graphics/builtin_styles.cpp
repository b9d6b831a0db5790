/*
 * Turns two constant tables, one of graphic styles and one of text styles, into the definition
 * tables from which the program-wide style lists are loaded. Each table is built on its first
 * request and then kept for the life of the program, so the pointers handed out stay valid. A
 * reader walks a table up to the entry with the empty name, since no length is passed with it.
 */
#include "graphics/builtin_styles.h"

#include <vector>

namespace {

struct GROW {
  const char* name;
  int32_t pen_width;
  int32_t pen_colour;
  int32_t fill_colour;  // -1: no fill
};

// Widths in design units: 40640 is 0.016 inch.
constexpr GROW GRAPHICS[] = {
    {"COMPONENT", 40640, 0x000080, 0xAAC8C8},
    {"PIN", 40640, 0x000080, -1},
    {"PORT", 40640, 0x004000, -1},
    {"MARKER", 20320, 0x400000, -1},
    {"VPROBE", 20320, 0xC00000, -1},
    {"IPROBE", 20320, 0xC00000, -1},
    {"TAPE", 20320, 0xC00000, -1},
    {"GENERATOR", 20320, 0xC00000, -1},
    {"TERMINAL", 40640, 0x004000, -1},
    {"SUBCIRCUIT", 81280, 0x800000, 0xAAC8C8},
    {"2D GRAPHIC", 40640, 0x000000, -1},
    {"WIRE DOT", 40640, 0x004000, 0x004000},
    {"WIRE", 40640, 0x004000, -1},
    {"BUS WIRE", 152400, 0xC00000, -1},
};

struct TROW {
  const char* name;
  int32_t height;
  int32_t colour;
};

constexpr TROW TEXTS[] = {
    {"COMPONENT ID", 381000, 0},
    {"COMPONENT VALUE", 254000, 0},
    {"PROPERTIES", 254000, 0},
    {"TERMINAL LABEL", 254000, 0},
    {"WIRE LABEL", 254000, 0},
    {"SUBCKT ID", 381000, 0},
    {"SUBCKT NAME", 254000, 0},
    {"SCRIPT", 254000, 0},
    {"PIN NAME", 254000, 0},
    {"PIN NUMBER", 254000, 0},
    {"VPROBE LABEL", 254000, 0xC00000},
    {"IPROBE LABEL", 254000, 0xC00000},
    {"GENERATOR LABEL", 254000, 0xC00000},
    {"TAPE LABEL", 254000, 0xC00000},
};

// One width, 0.08 inch, serves both text heights.
constexpr int32_t TEXT_WIDTH = 203200;

std::vector<GSTYLEDEF> make_gstyles()
{
  std::vector<GSTYLEDEF> table;
  for (const GROW& row : GRAPHICS) {
    GSTYLE style;
    style.init_fill(row.pen_width, row.pen_colour, row.fill_colour);
    table.emplace_back(row.name, style, STYLEDEF_BUILTIN);
  }
  // The closing entry has an empty name and lacks STYLEDEF_BUILTIN; new rows must go before it.
  GSTYLE end;
  end.flags = GS_FOLLOW_ALL | GS_BIND;
  table.emplace_back("", end, 0);
  return table;
}

std::vector<TSTYLEDEF> make_tstyles()
{
  std::vector<TSTYLEDEF> table;
  for (const TROW& row : TEXTS) {
    TSTYLE style;
    style.init(DEFAULT_FONT, row.height, TEXT_WIDTH, row.colour, 0);
    table.emplace_back(row.name, style, STYLEDEF_BUILTIN);
  }
  TSTYLE end;
  end.flags = TS_FOLLOW_ALL | TS_BIND;
  table.emplace_back("", end, 0);
  return table;
}

}  // namespace

const GSTYLEDEF* builtin_gstyles()
{
  // A function-local static is initialised once, even when threads race to the first call.
  static const std::vector<GSTYLEDEF> table = make_gstyles();
  return table.data();
}

const TSTYLEDEF* builtin_tstyles()
{
  static const std::vector<TSTYLEDEF> table = make_tstyles();
  return table.data();
}

void load_builtin_styles()
{
  global_gstyles().load_table(builtin_gstyles(), -1);
  global_tstyles().load_table(builtin_tstyles(), -1);
}

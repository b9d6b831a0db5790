#pragma once
// Symbols for sheet-object tests, kept in the memory symbol cache (the
// fixture clears it at the end): the empty marker symbols and a symbol
// with a node marker.
#include "foundation/segment.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/libobj.h"

inline SYMBOLDEF* test_marker(const char* name)
{
  if (auto* m = find_symbol(name)) return m;
  auto* m = new SYMBOLDEF(name);
  memory_symbol_cache().insert(m);
  return m;
}

// A line from a to b with a node (or bus node) marker at node; an existing
// symbol of that name is returned as it is.
inline SYMBOLDEF* test_node_symbol(const char* name, const SEGMENT& line, const IPOINT& node, bool bus)
{
  if (auto* s = find_symbol(name)) return s;
  auto* s = new SYMBOLDEF(name);
  s->add(new GFXLINE(line, nullptr));
  s->add(new GFXSYMBOL(PLACEMENT{node, 0, 0}, test_marker(bus ? "$MKRBUSNODE" : "$MKRNODE")));
  memory_symbol_cache().insert(s);
  return s;
}

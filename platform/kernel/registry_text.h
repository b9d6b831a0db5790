// The registry's store file, a text file:
//
//   TALO REGISTRY 1
//   value "RootValue" 1 414200          values of the root come first
//   key "Software" "Zandrel Electronics"  a key by its full path, then its values
//   value "TitleDelay" 4 d0070000        name, type in decimal, data in hex ("-" when empty)
//   end
//
// Names are quoted; a quote, a percent sign and control bytes inside them are written
// as %XX. Every key appears after its parent, and the last line says the file is whole.
#pragma once

#include <string>

#include "platform/kernel/registry_tree.h"

// Reads tree.text into the tree, which must be empty. A fault names the line and what
// was wrong; the tree is then to be cleared.
bool read_registry_text(REGTREE& tree, std::string* error);

std::string registry_text(const REGNODE& root);

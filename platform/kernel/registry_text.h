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

#include <cstddef>
#include <string>

#include "platform/kernel/registry_tree.h"
#include "platform/kernel/storefile.h"

// Reads tree.text into the tree, which must be empty. A fault names the line and what
// was wrong (of values named twice in a key, the first in the file); the tree is then
// to be cleared. A large file is read in pieces of about
// piece_size bytes (0: chosen by its size) on several threads, with the same result.
bool read_registry_text(REGTREE& tree, std::string* error, std::size_t piece_size = 0);
// Reads the file at path whole, and the tree from it, a large file on several threads,
// each reading its own pieces' bytes. What the tree held is dropped first (its text's
// room is kept for the new text). STORE_READ with an empty damage: the tree is
// read; with a damage: the file was read whole and that is what is wrong with it (the
// tree is then to be cleared); STORE_UNREADABLE with the system's reason. damage is
// required.
STORE_READ_RESULT read_registry_file(const std::string& path, REGTREE& tree, std::size_t limit, std::string* reason,
                                     std::string* damage, std::size_t piece_size = 0);
// The threads that read a file of that size.
unsigned registry_read_threads(std::size_t size, std::size_t piece_size = 0);

std::string registry_text(const REGNODE& root);

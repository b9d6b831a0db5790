// Reading a registry file in pieces. A piece is a stretch of lines that starts at a key
// line (or at the file's start); it is read into a tree of its own, on any thread, and
// the pieces' trees are joined in file order into the tree the whole file gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kernel/registry_tree.h"

inline constexpr char REGISTRY_SIGNATURE[] = "TALO REGISTRY 1";

// A stretch of the file read on its own: the file's start, or a key line and what follows
// up to the next piece. The thread reading it writes only the piece and the piece's own
// bytes of the text; the pieces are joined in file order once all are read.
struct alignas(64) PIECE {
  std::size_t begin = 0, end = 0;
  REGTREE part;  // its keys, from its own blocks
  VALUE_RUNS values;
  std::vector<REGNODE*> path;  // the keys of the last key line, and what was left below them
  int lines = 0;               // lines read; with a fault, the last is the faulty one
  const char* fault = nullptr;
  std::optional<std::string_view> twice;
};

// The keys a piece begins with: its first key line's, and from the last of them on, the
// first sub-key of each key. Only these can be keys that the pieces before named too.
template <typename F>
void for_first_keys(REGNODE& root, F f)
{
  std::size_t d = 0;
  for (REGNODE* key = root.keys.empty() ? nullptr : root.keys[0]; key; key = key->keys.empty() ? nullptr : key->keys[0])
    f(d++, key);
}

// Reads the lines of the piece into its tree, leaving a fault in the piece. No byte of
// the text outside the piece is looked at; escaped names inside it are decoded in place.
void read_piece(char* base, std::size_t file_size, PIECE& piece);

// Puts a key's sub-keys in name order, joining keys named twice. A key that took
// another's values is to be checked for a value named twice; one that took sub-keys is
// to be put in order again, and goes to `changed` when one is given.
class KEY_ORDER {
 public:
  std::vector<REGNODE*> recheck;

  void sort_keys(REGNODE& node, std::vector<REGNODE*>* changed);

  // Looks for a value named twice in each key that took values after its first run,
  // once for each key, however often it took more.
  void check_values(std::optional<std::string_view>& twice);

  // node and every key below it.
  void sort_tree(REGNODE& node);

 private:
  void join(REGNODE& into, REGNODE& from, std::vector<REGNODE*>* changed);
};

// Joins the pieces' trees in file order into the tree the whole file read in one go
// would give. Only the keys a piece begins with can be keys named at the end of the
// piece before (lines go on from the path of the line before), so only those are joined,
// and only the keys still open are put in order here.
class PIECE_JOIN {
 public:
  explicit PIECE_JOIN(REGTREE& tree) : tree_(tree) { levels_.push_back({&tree.root}); }

  void add(PIECE& piece);

  // Puts the open keys in order, a level at a time so that keys joined below one are put
  // in order after it, and gives the value named twice first in the file, if any.
  std::optional<std::string_view> finish();

 private:
  std::vector<REGNODE*>& level(std::size_t d);

  // `from` is key `into` read again; into is on the path at depth d - 1 (or the root).
  void merge(REGNODE& into, REGNODE& from, std::size_t d);

  REGTREE& tree_;
  std::vector<REGNODE*> path_;
  std::vector<REGNODE*> joined_;  // the piece's keys joined to path_, by depth
  std::vector<std::vector<REGNODE*>> levels_;
  KEY_ORDER order_;
  std::optional<std::string_view> twice_;
};

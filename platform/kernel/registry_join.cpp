#include "platform/kernel/registry_pieces.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Of a key's values, in file order, the first that repeats the name of one before it.
const REGVALUE* first_repeat(std::span<const REGVALUE> values)
{
  if (values.size() <= 16) {
    for (std::size_t j = 1; j < values.size(); j++)
      for (std::size_t i = 0; i < j; i++)
        if (same_name(values[i].name(), values[j].name())) return &values[j];
    return nullptr;
  }
  std::vector<const REGVALUE*> sorted;
  sorted.reserve(values.size());
  for (const REGVALUE& v : values) sorted.push_back(&v);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const REGVALUE* a, const REGVALUE* b) { return compare_names(a->name(), b->name()) < 0; });
  const REGVALUE* first = nullptr;
  for (std::size_t i = 1; i < sorted.size(); i++)
    if (same_name(sorted[i - 1]->name(), sorted[i]->name()) && (!first || sorted[i] < first)) first = sorted[i];
  return first;
}

// Of the values found named twice, the one reported is the first in the file, however
// the file was cut into pieces: names lie in the text in file order.
void note_twice(std::optional<std::string_view>& twice, std::string_view name)
{
  if (!twice || std::less<const char*>()(name.data(), twice->data())) twice = name;
}

}  // namespace

void KEY_ORDER::sort_keys(REGNODE& node, std::vector<REGNODE*>* changed)
{
  std::vector<REGNODE*>& keys = node.keys;
  auto before = [](const REGNODE* a, const REGNODE* b) { return compare_names(a->name, b->name) < 0; };
  // Files are written in order; one in the opposite order is only turned round.
  if (!node.ascending) {
    if (node.descending) {
      std::reverse(keys.begin(), keys.end());
    } else {
      // Equal names stay in file order, so the first keeps its spelling and values.
      std::stable_sort(keys.begin(), keys.end(), before);
      std::size_t kept = 0;
      for (std::size_t i = 0; i < keys.size(); i++) {
        if (kept > 0 && same_name(keys[kept - 1]->name, keys[i]->name)) {
          join(*keys[kept - 1], *keys[i], changed);
        } else {
          keys[kept++] = keys[i];
        }
      }
      keys.resize(kept);
    }
  }
  node.ascending = true;
  node.descending = keys.size() <= 1;
}

void KEY_ORDER::check_values(std::optional<std::string_view>& twice)
{
  std::sort(recheck.begin(), recheck.end());
  recheck.erase(std::unique(recheck.begin(), recheck.end()), recheck.end());
  for (REGNODE* node : recheck)
    if (const REGVALUE* v = first_repeat(node->values.all())) note_twice(twice, v->name());
  recheck.clear();
}

void KEY_ORDER::sort_tree(REGNODE& node)
{
  sort_keys(node, nullptr);
  for (REGNODE* key : node.keys) sort_tree(*key);
}

void KEY_ORDER::join(REGNODE& into, REGNODE& from, std::vector<REGNODE*>* changed)
{
  if (!from.keys.empty()) {
    into.ascending = into.descending = false;
    if (changed) changed->push_back(&into);
  }
  into.keys.insert(into.keys.end(), from.keys.begin(), from.keys.end());
  from.keys.clear();
  if (!from.values.empty()) {
    for (const REGVALUE& v : from.values.all()) into.values.append(v);
    from.values.clear();
    recheck.push_back(&into);
  }
}

void PIECE_JOIN::add(PIECE& piece)
{
  joined_.clear();
  // Its first keys are still open whether or not they are joined now.
  for_first_keys(piece.part.root, [&](std::size_t d, REGNODE* key) { level(d + 1).push_back(key); });
  merge(tree_.root, piece.part.root, 0);
  // The path as the piece's last key line left it: what was joined stands for what it
  // was joined to, and a path of joined keys only is the path it went on from.
  std::vector<REGNODE*>& last = piece.path;
  std::size_t same = 0;
  while (same < last.size() && same < joined_.size() && last[same] == joined_[same]) same++;
  if (same < last.size()) {
    path_.resize(same);
    path_.insert(path_.end(), last.begin() + static_cast<std::ptrdiff_t>(same), last.end());
  }
  for (std::size_t d = 0; d < last.size(); d++) level(d + 1).push_back(last[d]);
  if (piece.twice) note_twice(twice_, *piece.twice);
  tree_.adopt_blocks(piece.part);
  tree_.keep_blocks(piece.values);
}

std::optional<std::string_view> PIECE_JOIN::finish()
{
  for (std::size_t d = 0; d < levels_.size(); d++) {
    for (std::size_t i = 0; i < levels_[d].size(); i++) {
      std::vector<REGNODE*> changed;
      order_.sort_keys(*levels_[d][i], &changed);
      for (REGNODE* key : changed) level(d + 1).push_back(key);
    }
  }
  order_.check_values(twice_);
  return twice_;
}

std::vector<REGNODE*>& PIECE_JOIN::level(std::size_t d)
{
  if (levels_.size() <= d) levels_.resize(d + 1);
  return levels_[d];
}

void PIECE_JOIN::merge(REGNODE& into, REGNODE& from, std::size_t d)
{
  if (!from.values.empty()) {
    if (into.values.empty()) {
      into.values = std::move(from.values);
    } else {
      for (const REGVALUE& v : from.values.all()) into.values.append(v);
      order_.recheck.push_back(&into);
    }
    from.values.clear();
  }
  if (from.keys.empty()) return;
  REGNODE* first = from.keys[0];
  std::size_t skip = 0;
  if (d < path_.size() && same_name(path_[d]->name, first->name)) {
    // Its first sub-key goes on from the path too: the last sub-key of into.
    joined_.push_back(first);
    merge(*path_[d], *first, d + 1);
    skip = 1;
  } else if (!into.keys.empty()) {
    int r = compare_names(into.keys.back()->name, first->name);
    if (r >= 0) into.ascending = false;
    if (r <= 0) into.descending = false;
  }
  into.ascending = into.ascending && from.ascending;
  into.descending = into.descending && from.descending;
  into.keys.insert(into.keys.end(), from.keys.begin() + static_cast<std::ptrdiff_t>(skip), from.keys.end());
  from.keys.clear();
}

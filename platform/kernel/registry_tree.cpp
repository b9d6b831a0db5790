/*
 * Holds the keys and values of a registry root. During a read VALUE_RUNS packs values into blocks,
 * a VALUE_LIST can borrow each finished run as a span, and keep_blocks hands the blocks to the
 * REGTREE so that those spans stay valid. The first change to a list copies its run into storage
 * of its own, and a key made later is a separate allocation in made_. Borrowed names and data
 * point into the text, which must outlive them.
 */
#include "platform/kernel/registry_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Blocks grow to these sizes, so that a small piece of a file takes little.
constexpr std::size_t NODE_BLOCK = 1024;
// Blocks stay below the allocator's mapping threshold, so a file read again reuses them.
constexpr std::size_t VALUE_BLOCK = 2048;

int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Takes a hex digit only; nothing is checked here. Setting bit 0x20 folds the case, so 'A' (0x41)
// becomes 'a' (0x61) and gives 10.
int hex_value(char c)
{
  auto u = static_cast<unsigned char>(c);
  return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
}

// A copy of bytes that lives as long as the value or key holding it.
std::unique_ptr<char[]> copy_text(std::string_view a, std::string_view b = {})
{
  auto text = std::make_unique_for_overwrite<char[]>(a.size() + b.size() + 1);
  if (!a.empty()) std::memcpy(text.get(), a.data(), a.size());
  if (!b.empty()) std::memcpy(text.get() + a.size(), b.data(), b.size());
  return text;
}

}  // namespace

int compare_names(std::string_view a, std::string_view b)
{
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; i++) {
    if (a[i] == b[i]) continue;
    int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  // Equal up to the shorter length, the shorter name sorts first: "Run" comes before "RunOnce".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// From the end: names of one key mostly differ in a number at the end.
bool same_name(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i] && lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Hex data takes two digits a byte: "0aFF" has data_size 4 and writes 0x0A, 0xFF. The caller
// provides room for size() bytes.
void REGVALUE::copy_data(BYTE* out) const
{
  std::string_view bytes = data();
  if (!hex) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return;
  }
  // The digits were checked when the file was read.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out[i / 2] = static_cast<BYTE>(hex_value(bytes[i]) << 4 | hex_value(bytes[i + 1]));
}

const REGVALUE* VALUE_LIST::find(std::string_view name) const
{
  for (const REGVALUE& v : all())
    if (same_name(v.name(), name)) return &v;
  return nullptr;
}

// Only borrows the run: its block must live until this list is changed, cleared or destroyed.
void VALUE_LIST::take_run(const REGVALUE* run, std::size_t count)
{
  owned_.reset();
  run_ = run;
  count_ = count;
}

// Switches a borrowed run to an owned list, once. The copied REGVALUEs still point into the file's
// text, so their entries in texts are null; both vectors keep the same length and order.
VALUE_LIST::OWNED& VALUE_LIST::own()
{
  if (!owned_) {
    owned_ = std::make_unique<OWNED>();
    owned_->values.assign(run_, run_ + count_);
    owned_->texts.resize(count_);
    run_ = nullptr;
    count_ = 0;
  }
  return *owned_;
}

void VALUE_LIST::append(const REGVALUE& value)
{
  OWNED& o = own();
  o.values.push_back(value);
  o.texts.emplace_back();
}

void VALUE_LIST::set(std::string_view name, DWORD type, const BYTE* data, std::size_t size)
{
  OWNED& o = own();
  std::size_t i = 0;
  while (i < o.values.size() && !same_name(o.values[i].name(), name)) i++;
  if (i == o.values.size()) {
    // A placeholder: it points at the caller's name only until the copy below replaces it.
    o.values.push_back(REGVALUE{name.data(), static_cast<std::uint16_t>(name.size()), 0, 0, type, false});
    o.texts.emplace_back();
  }
  REGVALUE& v = o.values[i];
  // The name keeps the spelling it was made with; the data follows it.
  std::unique_ptr<char[]> text = copy_text(v.name(), std::string_view(reinterpret_cast<const char*>(data), size));
  v.text = text.get();
  v.gap = 0;
  v.data_size = static_cast<std::uint32_t>(size);
  v.type = type;
  v.hex = false;
  // Last, because this frees the old buffer, which v.name() may have been read from above.
  o.texts[i] = std::move(text);
}

bool VALUE_LIST::erase(std::string_view name)
{
  std::span<const REGVALUE> values = all();
  for (std::size_t i = 0; i < values.size(); i++) {
    if (!same_name(values[i].name(), name)) continue;
    // own() may switch the storage, so the index is carried over, not the span. A name that is not
    // found never gets here and leaves a borrowed run borrowed.
    OWNED& o = own();
    o.values.erase(o.values.begin() + static_cast<std::ptrdiff_t>(i));
    o.texts.erase(o.texts.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

void VALUE_LIST::clear()
{
  owned_.reset();
  run_ = nullptr;
  count_ = 0;
}

REGNODE* REGTREE::read_node()
{
  if (nodes_left_ == 0) {
    // Blocks hold 64 nodes, then 128, up to 1024. They are never resized, so a node's address
    // holds while its block lives.
    node_block_ = std::min(NODE_BLOCK, node_block_ ? 2 * node_block_ : NODE_BLOCK / 16);
    node_blocks_.push_back(std::make_unique<REGNODE[]>(node_block_));
    nodes_left_ = node_block_;
  }
  return &node_blocks_.back()[node_block_ - nodes_left_--];
}

void VALUE_RUNS::next_block()
{
  // The run being read moves to the new block whole.
  std::size_t run = used_ - run_start_;
  block_ = std::min(VALUE_BLOCK, block_ ? 2 * block_ : VALUE_BLOCK / 16);
  // Twice the run leaves room for the value about to be added even when one key has more values
  // than a block: a run of 2048 gets 4096.
  std::size_t room = std::max(block_, 2 * run);
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(room * sizeof(REGVALUE)));
  auto* block = reinterpret_cast<REGVALUE*>(blocks_.back().get());
  for (std::size_t i = 0; i < run; i++) new (block + i) REGVALUE(values_[run_start_ + i]);
  values_ = block;
  run_start_ = 0;
  used_ = run;
  room_ = room;
}

std::span<const REGVALUE> VALUE_RUNS::end_run()
{
  std::span<const REGVALUE> run(values_ + run_start_, used_ - run_start_);
  run_start_ = used_;
  return run;
}

void REGTREE::keep_blocks(VALUE_RUNS& runs)
{
  // Moving the pointers leaves the values where they are, so spans already given out stay valid.
  for (auto& block : runs.blocks_) value_blocks_.push_back(std::move(block));
  runs.blocks_.clear();
  runs.values_ = nullptr;
  runs.used_ = runs.room_ = runs.run_start_ = runs.block_ = 0;
}

void REGTREE::adopt_blocks(REGTREE& part)
{
  for (auto& block : part.node_blocks_) node_blocks_.push_back(std::move(block));
  part.node_blocks_.clear();
  part.nodes_left_ = part.node_block_ = 0;
  nodes_left_ = 0;  // the last block is no longer the one being filled
  for (auto& block : part.value_blocks_) value_blocks_.push_back(std::move(block));
  part.value_blocks_.clear();
}

// The caller picks the slot that keeps parent.keys in name order; neither order nor duplicates are
// checked here.
REGNODE* REGTREE::make_key(REGNODE& parent, std::size_t slot, std::string_view name)
{
  auto key = std::make_unique<REGNODE>();
  key->own_name = copy_text(name);
  key->name = std::string_view(key->own_name.get(), name.size());
  key->made = true;
  REGNODE* p = key.get();
  made_.push_back(std::move(key));
  parent.keys.insert(parent.keys.begin() + static_cast<std::ptrdiff_t>(slot), p);
  return p;
}

void REGTREE::remove_key(REGNODE& parent, std::size_t slot)
{
  REGNODE* key = parent.keys[slot];
  parent.keys.erase(parent.keys.begin() + static_cast<std::ptrdiff_t>(slot));
  if (key->made) {
    auto it = std::find_if(made_.begin(), made_.end(), [key](const auto& k) { return k.get() == key; });
    if (it != made_.end()) made_.erase(it);
    return;
  }
  // A key of the blocks keeps its place until the next read; what it owns goes now.
  key->values.clear();
  key->keys = {};
}

void REGTREE::clear()
{
  root = REGNODE{};
  made_.clear();
  node_blocks_.clear();
  nodes_left_ = node_block_ = 0;
  value_blocks_.clear();
  text = std::string();
}

// Block nodes and made keys keep their addresses and change owner, but root is exchanged by value:
// a pointer to it then sees the other tree's root.
void REGTREE::swap(REGTREE& other)
{
  std::swap(root, other.root);
  text.swap(other.text);
  node_blocks_.swap(other.node_blocks_);
  std::swap(nodes_left_, other.nodes_left_);
  std::swap(node_block_, other.node_block_);
  value_blocks_.swap(other.value_blocks_);
  made_.swap(other.made_);
}

// The tree of one registry root in memory. A tree read from its file keeps the
// file's text: names and data point into it (data as the file's hex digits, decoded
// when asked for), and keys and value lists come from a few large blocks, so a large
// file reads without an allocation per line and is freed in a few steps. What changes
// after the read has storage of its own, freed when it changes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

// Names compare without regard to ASCII case; other bytes compare as they are.
int compare_names(std::string_view a, std::string_view b);
bool same_name(std::string_view a, std::string_view b);

// Names are at most REG_MAX_VALUE_NAME (16,383) bytes and data REG_MAX_DATA (1 MB), so
// a value is small: what is read from a large file is mostly these.
struct REGVALUE {
  const char* text;  // the name, and the data `gap` bytes after it
  std::uint16_t name_size;
  std::uint16_t gap;
  std::uint32_t data_size;
  DWORD type;
  bool hex;  // the data is the file's hex digits

  std::string_view name() const { return {text, name_size}; }
  std::string_view data() const { return {text + name_size + gap, data_size}; }
  std::size_t size() const { return hex ? data_size / 2 : data_size; }
  // Writes the size() bytes of the data.
  void copy_data(BYTE* out) const;
};

// A key's values in creation order: first a run of the tree's blocks, its own
// list once it changes.
class VALUE_LIST {
 public:
  std::span<const REGVALUE> all() const
  {
    return owned_ ? std::span<const REGVALUE>(owned_->values) : std::span<const REGVALUE>(run_, count_);
  }
  bool empty() const { return all().empty(); }
  const REGVALUE* find(std::string_view name) const;

  // Values read from the file, in the tree's blocks.
  void take_run(const REGVALUE* run, std::size_t count);
  // A value that points into the file, added while reading.
  void append(const REGVALUE& value);
  // Replaces the value of that name, or adds it at the end.
  void set(std::string_view name, DWORD type, const BYTE* data, std::size_t size);
  bool erase(std::string_view name);
  void clear();

 private:
  struct OWNED {
    std::vector<REGVALUE> values;
    std::vector<std::unique_ptr<char[]>> texts;  // each value's own name and data, or null
  };
  OWNED& own();

  const REGVALUE* run_ = nullptr;
  std::size_t count_ = 0;
  std::unique_ptr<OWNED> owned_;
};

struct REGNODE {
  std::string_view name;
  std::unique_ptr<char[]> own_name;  // a key made after the read
  std::vector<REGNODE*> keys;        // in case-insensitive name order
  VALUE_LIST values;
  bool made = false;  // owned one by one rather than by the blocks
  // While reading: whether the sub-keys came in name order, or in the opposite order,
  // and whether they may still change when the pieces of a file are joined.
  bool ascending = true, descending = true, open = false;
};

// Values read from a file, gathered in contiguous runs (one for each key line) in a
// few large blocks. Each stretch of a large file is read into one of its own.
class VALUE_RUNS {
 public:
  VALUE_RUNS() = default;
  VALUE_RUNS(const VALUE_RUNS&) = delete;
  VALUE_RUNS& operator=(const VALUE_RUNS&) = delete;

  void add(const char* text, std::size_t name_size, std::size_t gap, std::size_t data_size, DWORD type)
  {
    if (used_ == room_) next_block();
    REGVALUE* v = new (values_ + used_++) REGVALUE;
    v->text = text;
    v->name_size = static_cast<std::uint16_t>(name_size);
    v->gap = static_cast<std::uint16_t>(gap);
    v->data_size = static_cast<std::uint32_t>(data_size);
    v->type = type;
    v->hex = true;
  }
  std::span<const REGVALUE> current_run() const { return {values_ + run_start_, used_ - run_start_}; }
  // The run ends where it is: it stays where it is while later runs are added.
  std::span<const REGVALUE> end_run();

 private:
  friend class REGTREE;
  void next_block();

  std::vector<std::unique_ptr<std::byte[]>> blocks_;  // REGVALUEs, made as they are added
  REGVALUE* values_ = nullptr;
  std::size_t used_ = 0, room_ = 0, run_start_ = 0, block_ = 0;
};

class REGTREE {
 public:
  REGTREE() = default;
  REGTREE(const REGTREE&) = delete;
  REGTREE& operator=(const REGTREE&) = delete;

  REGNODE root;
  // The file as read; what was read from it points into it.
  std::string text;

  // While reading: a node, and the blocks of values read, which the tree then keeps.
  REGNODE* read_node();
  void keep_blocks(VALUE_RUNS& runs);
  // The nodes and values of a tree read from part of the text, which become this tree's.
  void adopt_blocks(REGTREE& part);

  // After the read: a new key at that place of the parent's list, and its removal.
  REGNODE* make_key(REGNODE& parent, std::size_t slot, std::string_view name);
  void remove_key(REGNODE& parent, std::size_t slot);

  void clear();
  void swap(REGTREE& other);

 private:
  std::vector<std::unique_ptr<REGNODE[]>> node_blocks_;
  std::size_t nodes_left_ = 0, node_block_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> value_blocks_;
  std::vector<std::unique_ptr<REGNODE>> made_;
};

/*
 * Builds a byte vector from a text table read one directive per line. Data lines append to a
 * single buffer as they are met, while label references, overwrites and truncation are only
 * recorded. Once the table and its includes are read, the references are filled in, then the
 * overwrites applied, then the length cut; that order lets a table use a label before defining it
 * and spoil a field already resolved. Problems are reported as gtest failures, so it has to run
 * inside a test.
 */
#pragma once
// Assembles the hand-written byte tables of tests/fixtures/design (the
// format is in its README.md) into the bytes they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class BYTE_TABLE {
 public:
  // Null bytes and a failure when the table cannot be read or is malformed.
  static std::vector<uint8_t> assemble(const std::string& name)
  {
    BYTE_TABLE t;
    t.add_file(name);
    for (const auto& [at, label] : t.refs_) {
      auto found = t.labels_.find(label.name);
      if (found == t.labels_.end()) {
        ADD_FAILURE() << name << ": no label " << label.name;
        return {};
      }
      // With the field at 4 and its label at 20, off32 stores 20 and len32 stores 16, counted from
      // the start of the field itself.
      put(t.bytes_, at, uint32_t(label.length ? found->second - at : found->second), 4);
    }
    for (const auto& s : t.sets_) put(t.bytes_, s.at, s.value, s.size);
    // Can only shorten the result; the default of -1 leaves it whole.
    if (t.truncate_ >= 0 && size_t(t.truncate_) < t.bytes_.size()) t.bytes_.resize(size_t(t.truncate_));
    return t.bytes_;
  }

  static std::string folder() { return std::string(TALO_SOURCE_DIR) + "/tests/fixtures/design/"; }

 private:
  struct REF {
    std::string name;
    bool length;
  };
  struct SET {
    size_t at;
    uint32_t value;
    int size;
  };

  static void put(std::vector<uint8_t>& b, size_t at, uint32_t v, int n)
  {
    // Little-endian; bytes that would fall past the end are dropped, so an overwrite never grows
    // the buffer.
    for (int i = 0; i < n && at + size_t(i) < b.size(); ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  void emit(uint32_t v, int n)
  {
    for (int i = 0; i < n; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  // Base 0 accepts decimal, 0x hex and leading-zero octal. Negative text wraps, so i16 -2 emits FE
  // FF.
  static uint32_t number(const std::string& text) { return uint32_t(std::stoll(text, nullptr, 0)); }
  // The text between the first and last quote of the line.
  static std::string quoted(const std::string& line)
  {
    size_t a = line.find('"'), b = line.rfind('"');
    return a == std::string::npos || b == a ? std::string() : line.substr(a + 1, b - a - 1);
  }

  void add_file(const std::string& name)
  {
    std::ifstream in(folder() + name);
    if (!in) ADD_FAILURE() << "no byte table " << name;
    std::string line;
    while (std::getline(in, line)) add_line(line);
  }

  void add_line(std::string line)
  {
    // A '#' outside quotes starts a comment.
    bool inside = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') inside = !inside;
      if (line[i] == '#' && !inside) {
        line.resize(i);
        break;
      }
    }
    std::istringstream words(line);
    std::string op, a, b;
    if (!(words >> op)) return;
    words >> a >> b;
    if (op == "str") {
      for (char c : quoted(line)) bytes_.push_back(uint8_t(c));
    } else if (op == "pstr") {
      std::string s = quoted(line);
      bytes_.push_back(uint8_t(s.size()));
      for (char c : s) bytes_.push_back(uint8_t(c));
    } else if (op == "hex") {
      // Skips the three letters of the op, so a hex line must not be indented.
      std::istringstream all(line.substr(3));
      for (std::string h; all >> h;) bytes_.push_back(uint8_t(std::stoul(h, nullptr, 16)));
    } else if (op == "u8") {
      emit(number(a), 1);
    } else if (op == "u16" || op == "i16") {
      emit(number(a), 2);
    } else if (op == "u32" || op == "i32") {
      emit(number(a), 4);
    } else if (op == "zeros") {
      bytes_.resize(bytes_.size() + number(a));
    } else if (op == "padto") {
      // One operand is an absolute position, two are a label plus a distance: with hdr at 8,
      // "padto hdr 16" fills with zeros up to 24. The label must already be defined, since at()
      // throws otherwise.
      size_t to = b.empty() ? number(a) : labels_.at(a) + number(b);
      if (to < bytes_.size()) ADD_FAILURE() << "padto " << a << " " << b << " lies behind";
      bytes_.resize(to);
    } else if (op == "at") {
      labels_[a] = bytes_.size();
    } else if (op == "off32" || op == "len32") {
      // Four zero bytes hold the place until the labels are known.
      refs_.emplace(bytes_.size(), REF{a, op == "len32"});
      emit(0, 4);
    } else if (op == "include") {
      add_file(a);
    } else if (op == "set8" || op == "set16" || op == "set32") {
      sets_.push_back(SET{number(a), number(b), op == "set8" ? 1 : op == "set16" ? 2 : 4});
    } else if (op == "truncate") {
      truncate_ = int64_t(number(a));
    } else {
      ADD_FAILURE() << "unknown byte table line: " << line;
    }
  }

  std::vector<uint8_t> bytes_;
  std::map<std::string, size_t> labels_;
  std::map<size_t, REF> refs_;
  std::vector<SET> sets_;
  int64_t truncate_ = -1;
};

#pragma once
// The open library files of one kind (devices, symbols, models) in the
// user's search order, with hidden and read-only members. The order and the
// hidden list live in the settings store under "<Type Name>\Order" and
// "<Type Name>\Hidden".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "design/libfile.h"

struct LIBMEMBER {
  char name[520] = {};  // the file name without folder and extension
  LIBFILE file;
};

class LIBSET {
 public:
  explicit LIBSET(std::int32_t capacity);
  ~LIBSET();
  LIBSET(const LIBSET&) = delete;
  LIBSET& operator=(const LIBSET&) = delete;

  // Opens every library of the kind in the current folder and the folders of
  // the ';'-separated list (a file name seen in an earlier folder is passed
  // over, ignoring case), then applies the stored order. A library that
  // fails to open is left out and reported in failures as "name: message".
  void open(const char* folders, const char* signature, std::int32_t mode,
            std::vector<std::string>* failures = nullptr);
  // Stores the order, closes and frees every member.
  void close();
  // Opens a library shared without a signature check and adds it; null when
  // it cannot be opened.
  LIBMEMBER* add_library(const char* path);
  // 1 when a writable member's file was deleted.
  int delete_library(const char* name);
  // state 1 sets, 0 clears, -1 toggles the read-only attribute; 1 when done.
  int set_read_only(const char* name, std::int32_t state);
  // The newest copy over the search order; on equal stamps the earlier
  // library wins.
  int find_newest(const char* name, const LIBDIRENTRY** entry, LIBMEMBER** library) const;
  std::unique_ptr<BYTEBUF> load_record(const char* name) const;
  // Indexes by member name, ignoring case; -1 where absent. 1 when any is found.
  int index_of(const char* name, std::int32_t* all, std::int32_t* order, std::int32_t* writable) const;
  // Lists not given are read from the settings store.
  void apply_order(const char* const* order, std::int32_t order_count, const char* const* hidden,
                   std::int32_t hidden_count);
  void save_order() const;
  // "DEVICE LIBRARY" and 0x1A give "Device Library".
  char* type_name(char* buffer, std::size_t size) const;
  std::string type_name() const;

  const char* signature() const { return signature_; }
  const std::vector<std::unique_ptr<LIBMEMBER>>& all() const { return all_; }
  const std::vector<LIBMEMBER*>& order() const { return order_; }
  const std::vector<LIBMEMBER*>& writable() const { return writable_; }

 private:
  void append_member(std::unique_ptr<LIBMEMBER> member);
  std::vector<std::string> stored_list(const char* which) const;

  char signature_[16] = {};
  std::int32_t capacity_;
  std::vector<std::unique_ptr<LIBMEMBER>> all_;
  std::vector<LIBMEMBER*> order_;
  std::vector<LIBMEMBER*> writable_;
};

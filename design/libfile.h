#pragma once
// One open library file (.LIB): a 32-byte header, a table of name prefixes, a
// directory of named records, and the records, appended at the end. Several
// running programs may share a library: every directory update runs under a
// lock of the header's 16 bytes, and an exclusive open keeps others out.
//
// A directory update is made safe against a crash in the one file (others
// hold it open): the new tables go first to a recovery block at the end of
// the file (marker, prior length, bytes, checksum), which is flushed, then
// over the old tables, flushed again, and the file is cut back. An open that
// finds a complete block writes it in place first; an incomplete one is cut
// off. A program that takes no OFD locks does not see the lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "design/libdirectory.h"
#include "foundation/errtrap.h"
#include "foundation/sortarray.h"
#include "platform/base/types.h"

#include "foundation/bytebuf.h"

inline constexpr std::int32_t ERR_LIB_LOCKED = 204;
inline constexpr const char* MSG_LIB_LOCKED = "Library %s is locked by another program.";

// Signatures: the kind text, 0x1A, zero-padded to 16 bytes (the 17th byte
// only ends the literal).
inline constexpr char SIG_DEVICE_LIBRARY[17] = "DEVICE LIBRARY\x1A";
inline constexpr char SIG_SYMBOL_LIBRARY[17] = "SYMBOL LIBRARY\x1A";
inline constexpr char SIG_MODEL_LIBRARY[17] = "MODEL LIBRARY\x1A";
inline constexpr char SIG_PACKAGE_LIBRARY[17] = "PACKAGE LIBRARY\x1A";

// The PCB program's signatures read as ours, in place.
void map_library_signature(char signature[16]);

enum LIBOPEN : std::int32_t {
  LIBOPEN_SHARED = 0,
  LIBOPEN_EXCLUSIVE = 2,
  LIBOPEN_HELD = 1,  // exclusive, and held from the start
};

class LIBFILE {
 public:
  static constexpr std::int16_t VERSION = 300;
  static constexpr int HEADER_SIZE = 32;
  static constexpr int PREFIX_SIZE = 8;  // at most 7 characters and the NUL
  static constexpr int ENTRY_SIZE = 32;
  static constexpr int OLD_ENTRY_SIZE = 16;
  static constexpr std::uint32_t LOCK_WAIT_MS = 5000;

  LIBFILE();
  ~LIBFILE();
  LIBFILE(const LIBFILE&) = delete;
  LIBFILE& operator=(const LIBFILE&) = delete;

  // 1 when open; raises 200 (cannot open), 201 (signature, or a corrupt
  // header or directory, with the place), 202 (newer version), 204 (locked).
  int open(const char* name, const char* signature, std::int32_t mode);
  void close();
  // Holding: the file stays locked and the tables in memory are the truth
  // until the hold ends, which writes them. Returns the lock state.
  std::int32_t hold(std::int32_t on);
  // Takes (1) or releases (0) the header lock; takes it retrying for up to
  // LOCK_WAIT_MS, then raises 204.
  void lock(std::int32_t on);

  // The longest prefix of the table that begins the name (never the whole
  // name); none while held. rest points into name.
  void split_name(const char* name, char prefix[PREFIX_SIZE], const char** rest) const;
  const LIBDIRENTRY* find(const char* name) const;
  std::int32_t offset_of(const char* name) const;
  // The whole record, length prefix included, or null: no entry, a length
  // that does not fit the file, or a byte sum that differs.
  std::unique_ptr<BYTEBUF> read_record(const LIBDIRENTRY* entry);
  std::unique_ptr<BYTEBUF> load_object(const char* name) { return read_record(find(name)); }

  // Appends a record (its first u32 is its length) under the name; returns
  // its offset. 206 read-only, 205 full (a name already there may still be
  // replaced).
  std::int32_t write_object(const char* name, const std::uint8_t* record);
  // A changed record for every name at the offset; returns its new offset.
  std::int32_t rewrite_record(std::int32_t offset, const std::uint8_t* record);
  void names_at(std::int32_t offset, std::vector<std::string>& list) const;
  // The names of the record at the offset become the list; stamp -1 keeps
  // the stamp of the last entry removed (the current time when none was).
  void set_names_at(std::int32_t offset, const std::vector<std::string>& names, std::int64_t stamp = -1);
  void delete_at(std::int32_t offset);
  // 1 when the old name was there. 206 read-only.
  int rename(const char* old_name, const char* new_name);
  // Leaves the file locked unless held; lock(0) releases it.
  void get_prefixes(char (*slots)[PREFIX_SIZE], std::int32_t n);
  void set_prefixes(const char (*slots)[PREFIX_SIZE], std::int32_t n);
  // 0 done, 1 failed (the library stays open), 2 lost (could not reopen).
  std::int32_t set_read_only(std::int32_t flag);

  // A new empty library, not left open; raises 203.
  static void create(const char* name, const char* signature, std::int32_t prefix_capacity,
                     std::int32_t directory_capacity);
  // Creates name like the template (capacity -1: the template's, -2: twice)
  // and opens it held, with the template's prefixes.
  void create_like(const char* name, LIBFILE& library, std::int32_t directory_capacity);
  // The library copied to its ".BAK" name; raises 203 when that fails.
  void backup();
  // Rewrites the library without its unnamed records, through a copy (the
  // given name or the library's with extension ".TMP") that is flushed and
  // renamed over it, and opens the result held. Needs the library to itself
  // (200 while another program has it open). Records failing their sum are
  // copied as they are, their names added to damaged.
  std::int32_t compact(const char* temporary_name, std::vector<std::string>* damaged = nullptr);

  // Where stamps come from (UTC seconds); null restores the system clock.
  static void set_clock(std::uint32_t (*now)());
  static std::uint32_t now();

  bool is_open() const { return handle_ != nullptr; }
  const char* path() const { return path_; }
  const char* signature() const { return header_signature_; }
  std::int16_t version() const { return version_; }
  bool read_only() const { return read_only_ != 0; }
  bool held() const { return held_ != 0; }
  bool exclusive() const { return exclusive_; }
  std::int32_t lock_state() const { return lock_state_; }
  std::int32_t prefix_size() const { return prefix_size_; }
  std::int32_t prefix_capacity() const { return prefix_capacity_; }
  std::int32_t directory_capacity() const { return directory_capacity_; }
  const LIBDIRECTORY& directory() const { return directory_; }
  std::int32_t prefix_count() const { return prefixes_.count; }
  const char* prefix_at(std::int32_t i) const { return static_cast<const char*>(prefixes_.items[i]); }

 private:
  struct PREFIXES : SORTARRAY {
    PREFIXES() : SORTARRAY(0, DUP_REPLACE, nullptr) {}
    ~PREFIXES() override;
    void add(const char* text);
  };

  // The length of the longest prefix that split_name would take off.
  size_t prefix_length(const char* name) const;
  void open_handle(const char* name, std::int32_t mode);
  void read_tables();
  void read_tables_locked();
  void parse_tables(const std::uint8_t* bytes, std::int64_t size);
  std::vector<std::uint8_t> table_bytes() const;
  void write_tables();
  // A directory or prefix change: written now, or when the hold ends.
  void commit();
  // size: the file size as just found under the lock, or -1.
  bool apply_recovery(bool at_open, std::int64_t size = -1);
  void require_writable();
  [[noreturn]] void corrupt(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::int64_t file_size();
  bool read_at(std::int64_t offset, void* buffer, std::int64_t count);
  void write_at(std::int64_t offset, const void* buffer, std::int64_t count);
  std::int32_t append(const std::uint8_t* bytes, std::uint32_t count);
  void truncate_to(std::int64_t size);
  void flush();
  std::int64_t tables_end() const;
  void take_entry(const char* name, std::int32_t offset, std::uint32_t stamp, std::uint16_t sum);

  char path_[520] = {};
  HANDLE handle_ = nullptr;
  bool exclusive_ = false;
  std::uint16_t read_only_ = 0;
  std::int16_t held_ = 0;
  bool dirty_ = false;  // changed while held
  std::int32_t prefix_size_ = 4;
  std::int32_t lock_state_ = 0;
  char header_signature_[16] = {};
  std::int16_t version_ = 0;
  std::int32_t prefix_capacity_ = 0;
  std::int32_t directory_capacity_ = 0;
  std::int64_t no_block_at_ = -1;  // the file size last read without a complete recovery block
  PREFIXES prefixes_;
  LIBDIRECTORY directory_;
};

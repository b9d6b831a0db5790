// The registry backend of the configuration store: every call opens the key
// below the base path, makes one registry call and closes the key again, so
// nothing is cached and every change is on disk at once.
#pragma once

#include <string>

#include "foundation/config.h"
#include "platform/base/types.h"

class WINREG : public REGBASE {
 public:
  WINREG(HKEY root, const char* base_path);
  ~WINREG() override;

  int delete_value(const char* key, const char* name) override;
  int delete_key(const char* key) override;
  int read_value(const char* key, const char* name, int type, void* buffer, int size, const void* def = nullptr,
                 int def_size = 0) override;
  int write_value(const char* key, const char* name, int type, const void* data, int size) override;
  int value_size(const char* key, const char* name) override;
  const char* enum_next(const char* key, REGENUM what) override;
  void begin_batch() override;
  int end_batch() override;

  // Opens (creating when missing) base path\key; false when it cannot. Nested opens
  // with covered rights share one handle and count up.
  bool open_key(const char* key, DWORD access);
  // Counts one close down, closing at 0; with force closes at once.
  void close_key(bool force = false);

 private:
  HKEY root_;
  HKEY open_key_ = nullptr;
  DWORD access_ = 0;
  DWORD open_count_ = 0;
  std::string base_path_;
};

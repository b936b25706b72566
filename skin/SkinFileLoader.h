// Reads a skin file and every file it includes into one frame: finds it through the resource
// folder search, reads it whole (or inflates it from one zlib stream), parses it and carries out
// its entries (System settings as root properties, texts, bitmaps, fonts, constants, forms).
// Constants and the token texts live as long as the loader, across loads.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MemoryPool.h"

class SkinFrameImpl;

class SkinFileLoader {
 public:
  static constexpr int kPlain = 0;
  static constexpr int kCompressed = 1;

  SkinFileLoader() = default;
  SkinFileLoader(const SkinFileLoader&) = delete;
  SkinFileLoader& operator=(const SkinFileLoader&) = delete;

  void SetMode(int mode) { mode_ = mode; }
  // A new top-level load: the include list starts empty.
  bool Load(const char* path, SkinFrameImpl& frame);
  // One file into the frame: true when loaded or already loaded in this load. A syntax error is
  // written to the debug output with the file's name, line and message.
  bool Include(const char* name, SkinFrameImpl& frame);
  // The whole file (inflated in compressed mode); false when it cannot be read or inflated.
  bool ReadFile(const char* path, std::vector<char>& content);

  // "$name$" → value.
  void Define(const char* name, const char* value);
  // The value with every constant reference replaced; the value itself when nothing was replaced
  // or the result would not fit 4,096 characters. Replaced texts live in the pool.
  const char* Substitute(const char* value);
  MemoryPool& GetPool() { return pool_; }
  // The base names of the files of the current top-level load, in load order.
  const std::vector<std::string>& GetIncluded() const { return included_; }

 private:
  static std::uint32_t Bucket(const std::string& key);

  int mode_ = kPlain;
  MemoryPool pool_{10, 5000};
  std::vector<std::string> included_;
  // 17 buckets, the newest key of a bucket first.
  std::vector<std::pair<std::string, std::string>> buckets_[17];
};

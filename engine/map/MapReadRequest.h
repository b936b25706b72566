// One read of map file bytes, queued per file by the map file set.
#pragma once

#include <cstdint>

class NavJobCallback;

class MapReadRequest {
 public:
  MapReadRequest() = default;
  virtual ~MapReadRequest() = default;

  MapReadRequest* handle = nullptr;     // the request itself once queued; the submitter's name for it
  std::uint32_t fileIndex = 0;          // the file's index in the set
  std::uint8_t* destination = nullptr;  // receives the bytes
  std::uint32_t offsetLow = 0;          // file offset (the high word is always 0)
  std::uint32_t offsetHigh = 0;
  std::uint32_t size = 0;               // bytes to read
  std::uint32_t* bytesRead = nullptr;   // where the host stores the count; null: the request's own word
  std::uintptr_t userValue = 0;         // the submitter's word, passed back unchanged
  NavJobCallback* listener = nullptr;   // told when a queued read ends
  std::uint32_t orderWord = 0;          // first word of the block cache's load tag; orders nothing

 private:
  friend class MapFileSet;
  std::uint32_t transferred_ = 0;  // the request's own bytes-read word
  bool atHost_ = false;            // the host reported this read as continuing in the background
};

// The string manager of the audio-manager library: string data blocks on a private heap, and the
// nil block that every empty string shares.
#pragma once

#include <atomic>
#include <cstddef>

class UtStringMgr;

// Header of a string data block; the characters and their terminator follow it.
struct UtStringData {
  UtStringMgr* manager;
  int length;
  int capacity;             // characters that fit besides the terminator
  std::atomic<int> refs;    // > 1 shared, < 0 locked by a writer

  void* Chars() { return this + 1; }
  void AddRef() { refs.fetch_add(1); }
  void Release();
  bool IsShared() const { return refs.load() > 1; }
  bool IsLocked() const { return refs.load() < 0; }
};

class UtStringMgr {
 public:
  virtual ~UtStringMgr();

  // The process's manager.
  static UtStringMgr* Global();

  // A block for `chars` characters of `charSize` bytes (capacity chars OR 7, reference count 1,
  // length 0); null (reported) for a negative count or when the heap is exhausted.
  virtual UtStringData* Allocate(int chars, int charSize);
  virtual void Free(UtStringData* data);
  // Null (reported, the old block stays valid) on failure.
  virtual UtStringData* Reallocate(UtStringData* data, int chars, int charSize);
  // The nil block (length 0, capacity 0), with a reference added for the caller.
  virtual UtStringData* GetNilString();
  virtual UtStringMgr* Clone();

  // Bytes of a block for n characters of size s: ((n + 8) rounded down to 8) * s + header.
  static std::size_t BlockBytes(int chars, int charSize);

 protected:
  UtStringMgr();

 private:
  UtStringData* nil_;
};

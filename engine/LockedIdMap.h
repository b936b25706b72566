// A hash map from a 32-bit key to a pointer, every operation under its lock. The map keeps one
// iteration position of its own, so two threads iterating the same map at once disturb each
// other; single operations are safe from any thread.
#pragma once

#include <cstdint>
#include <vector>

class Lockable;
class MapQueryProvider;

class LockedIdMap {
 public:
  static constexpr std::uint32_t kBucketCount = 17;

  // Callers may pass a node block size; the buckets here are vectors, which grow on their own, so
  // it changes nothing.
  explicit LockedIdMap(int nodesPerBlock = 10);
  virtual ~LockedIdMap();
  LockedIdMap(const LockedIdMap&) = delete;
  LockedIdMap& operator=(const LockedIdMap&) = delete;

  virtual void SetLock(Lockable* lock);
  virtual Lockable* GetLock() const;

  // Creates or overwrites the entry of key.
  void SetAt(std::uint32_t key, MapQueryProvider* value);
  bool Lookup(std::uint32_t key, MapQueryProvider*& value) const;
  bool Remove(std::uint32_t key);
  int GetCount() const;
  // Resets the built-in iteration; true when entries exist.
  bool StartIteration();
  // The entry at the iteration position; true while more entries follow it. False with nothing
  // delivered when the iteration is at its end.
  bool GetNext(std::uint32_t& key, MapQueryProvider*& value);

  static std::uint32_t BucketOf(std::uint32_t key) { return (key >> 4) % kBucketCount; }

 private:
  struct Node {
    std::uint32_t key;
    MapQueryProvider* value;
  };
  void AdvanceToFilled();

  Lockable* lock_ = nullptr;
  // Buckets are made on the first insertion and dropped when the last entry goes. New entries go
  // to the front of their bucket.
  std::vector<std::vector<Node>> buckets_;
  int count_ = 0;
  std::uint32_t iterBucket_ = 0;
  std::size_t iterNode_ = 0;
  bool iterValid_ = false;
};

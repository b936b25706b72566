/*
 * Keeps the entries in a fixed set of bucket vectors, with one iteration cursor guarded by the
 * same lock. StartIteration puts the cursor on the first filled bucket; GetNext delivers the entry
 * there and moves on. Adding or removing an entry ends a running iteration, while overwriting a
 * value does not.
 */
#include "engine/LockedIdMap.h"

#include "engine/ScopedLock.h"

LockedIdMap::LockedIdMap(int /*nodesPerBlock*/) {}

LockedIdMap::~LockedIdMap() = default;

void LockedIdMap::SetLock(Lockable* lock) { lock_ = lock; }

Lockable* LockedIdMap::GetLock() const { return lock_; }

void LockedIdMap::SetAt(std::uint32_t key, MapQueryProvider* value) {
  LockHolder hold(lock_);
  if (buckets_.empty()) buckets_.resize(kBucketCount);
  // Key 300 lands in bucket 1: 300 >> 4 is 18, and 18 % 17 is 1.
  auto& bucket = buckets_[BucketOf(key)];
  for (Node& node : bucket) {
    if (node.key == key) {
      node.value = value;
      return;
    }
  }
  bucket.insert(bucket.begin(), Node{key, value});
  ++count_;
  // The insertion shifted the bucket's nodes, so the old cursor could deliver an entry twice.
  iterValid_ = false;
}

bool LockedIdMap::Lookup(std::uint32_t key, MapQueryProvider*& value) const {
  LockHolder hold(lock_);
  if (buckets_.empty()) return false;
  for (const Node& node : buckets_[BucketOf(key)]) {
    if (node.key == key) {
      value = node.value;
      return true;
    }
  }
  return false;
}

bool LockedIdMap::Remove(std::uint32_t key) {
  LockHolder hold(lock_);
  if (buckets_.empty()) return false;
  auto& bucket = buckets_[BucketOf(key)];
  for (auto it = bucket.begin(); it != bucket.end(); ++it) {
    if (it->key == key) {
      bucket.erase(it);
      --count_;
      iterValid_ = false;
      if (count_ == 0) buckets_.clear();
      return true;
    }
  }
  return false;
}

int LockedIdMap::GetCount() const {
  LockHolder hold(lock_);
  return count_;
}

// Takes no lock itself; the caller must hold it.
void LockedIdMap::AdvanceToFilled() {
  while (iterBucket_ < buckets_.size() && iterNode_ >= buckets_[iterBucket_].size()) {
    ++iterBucket_;
    iterNode_ = 0;
  }
  iterValid_ = iterBucket_ < buckets_.size();
}

bool LockedIdMap::StartIteration() {
  LockHolder hold(lock_);
  iterBucket_ = 0;
  iterNode_ = 0;
  AdvanceToFilled();
  return count_ > 0;
}

bool LockedIdMap::GetNext(std::uint32_t& key, MapQueryProvider*& value) {
  LockHolder hold(lock_);
  if (!iterValid_ || iterBucket_ >= buckets_.size() || iterNode_ >= buckets_[iterBucket_].size()) {
    iterValid_ = false;
    return false;
  }
  const Node& node = buckets_[iterBucket_][iterNode_];
  key = node.key;
  value = node.value;
  ++iterNode_;
  AdvanceToFilled();
  // Already false together with the last entry, so callers must use key and value before they
  // stop.
  return iterValid_;
}

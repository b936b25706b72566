// Name/value tables of HTTP heads and XML attributes: a text-keyed hash map of the container family
// whose keys are the names held by the entries themselves.
#pragma once

#include "foundation/HashMap.h"

// One name and its value; the entry owns both heap texts (malloc'd) and frees them.
class HeaderEntry {
 public:
  // Takes ownership of both texts (either may be null).
  HeaderEntry(char* name, char* value) : name_(name), value_(value) {}
  virtual ~HeaderEntry();
  HeaderEntry(const HeaderEntry&) = delete;
  HeaderEntry& operator=(const HeaderEntry&) = delete;

  const char* GetName() const { return name_; }
  const char* GetValue() const { return value_; }

 private:
  char* name_;
  char* value_;
};

// Names compare as exact byte strings. The map stores the entry's own name pointer as its key, so
// the key lives exactly as long as the entry. Iteration runs through the buckets in ascending
// order and, within a bucket, from the most recently stored entry to the oldest. The names come
// from peers and files: the table grows with them (past 34 names the walk order is that of the
// larger table).
class HeaderMap {
 public:
  HeaderMap() { map_.GrowWithContents(true); }
  ~HeaderMap() { Clear(); }
  HeaderMap(const HeaderMap&) = delete;
  HeaderMap& operator=(const HeaderMap&) = delete;

  // Stores the entry (ownership passes to the map), deleting an earlier entry of the same name.
  void Set(HeaderEntry* entry);
  // The entry of the name, or null.
  HeaderEntry* Get(const char* name) const;
  // Removes and deletes every entry.
  void Clear();
  int GetCount() const { return map_.GetCount(); }

  // kMapStart when the map holds entries, null when it is empty.
  MapPosition GetStartPosition() const { return map_.GetStartPosition(); }
  // The entry at the position; the position moves on (null after the last entry).
  HeaderEntry* GetNext(MapPosition& position) const;

 private:
  StringMap map_;
};

// The attributes of the element that an XML reader has just started: a name/value table and the
// iterator over its names.
#pragma once

#include "foundation/HeaderMap.h"

class XmlAttributes;

// Visits the attribute names in the table's bucket order, not in the order they were written.
class MapIterator {
 public:
  explicit MapIterator(const XmlAttributes* attributes);
  virtual ~MapIterator() = default;

  // The first name, or null when there are none.
  virtual const char* First();
  // The next name, or null after the last.
  virtual const char* Next();
  virtual bool IsAtEnd() const { return current_ == nullptr; }
  virtual const char* Current() const { return current_; }

 private:
  const XmlAttributes* attributes_;
  MapPosition position_ = nullptr;
  const char* current_ = nullptr;
};

class XmlAttributes {
 public:
  XmlAttributes() = default;
  virtual ~XmlAttributes() = default;
  XmlAttributes(const XmlAttributes&) = delete;
  XmlAttributes& operator=(const XmlAttributes&) = delete;

  // The value of the attribute (names compare exactly, case matters), or null.
  virtual const char* GetValue(const char* name) const;
  // A new iterator over the names; the caller deletes it.
  virtual MapIterator* CreateIterator() const;

  // Copies both texts; a repeated name replaces the earlier value. False when out of memory.
  bool Add(const char* name, const char* value);
  void Clear() { map_.Clear(); }
  int GetCount() const { return map_.GetCount(); }

 private:
  friend class MapIterator;
  HeaderMap map_;
};

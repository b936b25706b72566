/*
 * Stores attributes as HeaderEntry objects in a HeaderMap and walks over their names. An iterator
 * keeps a plain pointer to its XmlAttributes, which must therefore outlive it.
 */
#include "foundation/XmlAttributes.h"

#include <cstdlib>
#include <new>

#include "foundation/TextFunctions.h"

MapIterator::MapIterator(const XmlAttributes* attributes) : attributes_(attributes) {}

const char* MapIterator::First() {
  // Only sets the start; Next then fetches the first entry, so both share the handling of an empty
  // table.
  position_ = attributes_ != nullptr ? attributes_->map_.GetStartPosition() : nullptr;
  return Next();
}

const char* MapIterator::Next() {
  const HeaderEntry* entry = attributes_ != nullptr ? attributes_->map_.GetNext(position_) : nullptr;
  current_ = entry != nullptr ? entry->GetName() : nullptr;
  return current_;
}

const char* XmlAttributes::GetValue(const char* name) const {
  const HeaderEntry* entry = map_.Get(name);
  return entry != nullptr ? entry->GetValue() : nullptr;
}

MapIterator* XmlAttributes::CreateIterator() const { return new (std::nothrow) MapIterator(this); }

bool XmlAttributes::Add(const char* name, const char* value) {
  char* nameCopy = DuplicateText(name);
  // A null value is stored as empty text.
  char* valueCopy = DuplicateText(value != nullptr ? value : "");
  HeaderEntry* entry = nameCopy != nullptr && valueCopy != nullptr ? new (std::nothrow) HeaderEntry(nameCopy, valueCopy)
                                                                   : nullptr;
  if (entry == nullptr) {
    // Without an entry the copies still belong to this function; free accepts null if one of them
    // failed.
    std::free(nameCopy);
    std::free(valueCopy);
    return false;
  }
  map_.Set(entry);
  return true;
}

/*
 * Keeps an element's properties as pointer pairs in file order; reading and replacing both scan
 * from the front, so of several entries with one name only the first counts.
 */
#include "skin/SkinNode.h"

#include "foundation/TextFunctions.h"

namespace {
const char kEmpty[] = "";
}

void SkinNode::AddProperty(const char* propertyName, const char* value) {
  properties_.push_back({propertyName, value});
}

const char* SkinNode::GetProperty(const char* propertyName) const {
  if (propertyName == nullptr) return kEmpty;
  for (const SkinProperty& property : properties_) {
    if (property.name != nullptr && CompareTexts(property.name, propertyName) == 0) {
      return property.value != nullptr ? property.value : kEmpty;
    }
  }
  return kEmpty;
}

bool SkinNode::ReplaceProperty(const char* propertyName, const char* value) {
  if (propertyName == nullptr) return false;
  for (SkinProperty& property : properties_) {
    if (property.name != nullptr && CompareTexts(property.name, propertyName) == 0) {
      // Swaps just the pointer, so the new text has to outlive the node.
      property.value = value;
      return true;
    }
  }
  return false;
}

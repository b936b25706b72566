/*
 * Appends children and attributes to an XML tree by copying, with numbers turned into decimal text
 * first. A child has to be complete before it is added, since later changes to the original do not
 * reach the copy.
 */
#include "traffic/online/XmlElement.h"

#include <cstdio>

bool XmlElement::AddChild(XmlElement& child) {
  if (child.name_.empty()) return false;
  child.parent_ = this;
  children_.push_back(child);
  return true;
}

bool XmlElement::AddAttribute(const XmlAttribute& attribute) {
  if (attribute.name.empty()) return false;
  attributes_.push_back(attribute);
  return true;
}

bool XmlElement::AddUIntAttribute(const char* name, std::uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", number);
  return AddTextAttribute(name, text);
}

bool XmlElement::AddIntAttribute(const char* name, std::int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  return AddTextAttribute(name, text);
}

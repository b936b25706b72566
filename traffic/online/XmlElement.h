// A small XML tree built by value: an element with a name, an optional text, attributes and child
// elements, each child held as a copy. The last-reply store writes its file from such a tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XmlAttribute {
 public:
  XmlAttribute(const char* name, const char* value) : name(name != nullptr ? name : ""), value(value != nullptr ? value : "") {}

  std::string name;
  std::string value;
};

class XmlElement {
 public:
  explicit XmlElement(const char* name = nullptr) { SetName(name); }

  void SetName(const char* text) { name_ = text != nullptr ? text : ""; }
  // Null clears the text.
  void SetText(const char* text) { text_ = text != nullptr ? text : ""; }
  // False for a child without a name; otherwise the child's parent becomes this element and a copy
  // of it is appended.
  bool AddChild(XmlElement& child);
  // False for an empty name.
  bool AddAttribute(const XmlAttribute& attribute);
  bool AddTextAttribute(const char* name, const char* value) { return AddAttribute(XmlAttribute(name, value)); }
  bool AddUIntAttribute(const char* name, std::uint32_t number);
  bool AddIntAttribute(const char* name, std::int32_t number);

  const std::string& GetName() const { return name_; }
  const std::string& GetText() const { return text_; }
  const XmlElement* GetParent() const { return parent_; }
  const std::vector<XmlElement>& GetChildren() const { return children_; }
  const std::vector<XmlAttribute>& GetAttributes() const { return attributes_; }

 private:
  std::string name_;
  std::string text_;
  const XmlElement* parent_ = nullptr;
  std::vector<XmlElement> children_;
  std::vector<XmlAttribute> attributes_;
};

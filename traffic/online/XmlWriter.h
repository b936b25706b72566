// Writes an XmlElement tree into one growing text buffer, exactly as given: nothing is escaped, so
// callers pass only names, values and texts that need no escaping. Every attribute is followed by a
// blank; an element without children and text closes itself.
#pragma once

#include <cstdint>
#include <memory>

class XmlElement;

struct XmlWriterFormat {
  std::uint8_t writeCr = 1;
  std::uint8_t writeLf = 1;
  const char* indent = "    ";  // null: no indent
};

class XmlWriter {
 public:
  // The text of the tree with a terminating zero; null when the sizes are 0. The buffer may be
  // larger than the text (GetCapacity).
  std::unique_ptr<char[]> Write(const XmlElement& root);

  // Writing steps; each answers the number of characters written at position.
  int Append(int position, const char* text);
  int Indent(int position, int depth);
  int NewLine(int position);
  int WriteElement(const XmlElement& element, int position, int depth);

  std::int32_t GetCapacity() const { return capacity_; }

  std::int32_t initialSize = 256;
  std::int32_t growStep = 256;
  XmlWriterFormat format;

 private:
  std::int32_t capacity_ = 0;
  std::unique_ptr<char[]> buffer_;
};

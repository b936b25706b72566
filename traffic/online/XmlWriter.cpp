/*
 * Turns an element tree into indented XML text by depth-first recursion. Each step takes the
 * position to write at and answers how many characters it wrote, so callers advance by adding the
 * result. The steps share one buffer and its capacity, which Append alone enlarges; Write sets
 * both up first and hands the buffer over at the end.
 */
#include "traffic/online/XmlWriter.h"

#include <algorithm>
#include <cstring>

#include "traffic/online/XmlElement.h"

std::unique_ptr<char[]> XmlWriter::Write(const XmlElement& root) {
  if (initialSize <= 0 || growStep <= 0) return nullptr;
  buffer_.reset(new char[static_cast<std::size_t>(initialSize)]());
  capacity_ = initialSize;
  const int end = WriteElement(root, 0, 0);
  // Makes room for the terminating zero.
  Append(end, "");
  return std::move(buffer_);
}

int XmlWriter::Append(int position, const char* text) {
  if (text == nullptr) return 0;
  const int n = static_cast<int>(std::strlen(text));
  // The >= keeps at least one zero byte behind the text, since new buffers are zero-filled. With
  // capacity and growStep at 256, writing 10 characters at 250 needs 260, so the buffer grows by
  // max(256, 260) to 516.
  if (position + n >= capacity_) {
    const std::int32_t grown = capacity_ + std::max(growStep, position + n);
    std::unique_ptr<char[]> bigger(new char[static_cast<std::size_t>(grown)]());
    if (buffer_ != nullptr) std::memcpy(bigger.get(), buffer_.get(), static_cast<std::size_t>(capacity_));
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  std::memcpy(buffer_.get() + position, text, static_cast<std::size_t>(n));
  return n;
}

int XmlWriter::Indent(int position, int depth) {
  int written = 0;
  if (format.indent == nullptr) return 0;
  for (int i = 0; i < depth; ++i) written += Append(position + written, format.indent);
  return written;
}

int XmlWriter::NewLine(int position) {
  int written = 0;
  if (format.writeCr != 0) written += Append(position + written, "\r");
  if (format.writeLf != 0) written += Append(position + written, "\n");
  return written;
}

int XmlWriter::WriteElement(const XmlElement& element, int position, int depth) {
  int at = position;
  at += Indent(at, depth);
  at += Append(at, "<");
  at += Append(at, element.GetName().c_str());
  if (!element.GetAttributes().empty()) {
    at += Append(at, " ");
    for (const XmlAttribute& attribute : element.GetAttributes()) {
      at += Append(at, attribute.name.c_str());
      at += Append(at, "=\"");
      at += Append(at, attribute.value.c_str());
      at += Append(at, "\" ");
    }
  }
  if (element.GetChildren().empty() && element.GetText().empty()) {
    at += Append(at, "/>");
    at += NewLine(at);
    return at - position;
  }
  at += Append(at, ">");
  at += NewLine(at);
  for (const XmlElement& child : element.GetChildren()) at += WriteElement(child, at, depth + 1);
  // Text comes after all children on a line of its own, one level deeper, so the indent and line
  // end around it become part of the element's content.
  if (!element.GetText().empty()) {
    at += Indent(at, depth + 1);
    at += Append(at, element.GetText().c_str());
    at += NewLine(at);
  }
  at += Indent(at, depth);
  at += Append(at, "</");
  at += Append(at, element.GetName().c_str());
  at += Append(at, ">");
  at += NewLine(at);
  return at - position;
}

// The engine's XML parser on the foundation's XmlReader. One adapter serves every engine thread;
// documents are parsed one at a time.
#pragma once

#include <cstdint>

#include "engine/XmlParser.h"
#include "foundation/CriticalSection.h"
#include "foundation/Stream.h"
#include "foundation/XmlReader.h"

// The engine's byte source as the reader's input: one character per read, a zero character ends
// the input (count 0, result 7). The other operations are not supported (4); no time-out.
class ByteSourceReader : public StreamReader {
 public:
  static constexpr int kEndOfInput = 7;
  static constexpr int kNotSupported = 4;

  explicit ByteSourceReader(XmlByteSource* source) : source_(source) {}
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override;
  int ResetInput() override { return kNotSupported; }
  int ArmDataEvent() override { return kNotSupported; }
  int WaitDataEvent() override { return kNotSupported; }
  int DisarmDataEvent() override { return kNotSupported; }
  int Cancel() override { return kNotSupported; }
  int SetTimeout(std::uint32_t) override { return kNotSupported; }
  std::uint32_t GetTimeout() override { return 0; }

 private:
  XmlByteSource* source_;
};

// A start tag's attributes as the engine sees them.
class ForwardingAdapter : public XmlParseAttributes {
 public:
  explicit ForwardingAdapter(const XmlAttributes* attributes) : attributes_(attributes) {}
  const char* GetValue(const char* name) const override;

 private:
  const XmlAttributes* attributes_;
};

// The reader's content events, one to one to the engine's handler (null: dropped).
class XmlHandlerForwarder : public XmlContentHandler {
 public:
  explicit XmlHandlerForwarder(XmlParseHandler* handler) : handler_(handler) {}
  void EndDocument() override;
  void EndElement(const char* namespaceUri, const char* localName, const char* name) override;
  void StartDocument() override;
  void StartElement(const char* namespaceUri, const char* localName, const char* name,
                    const XmlAttributes* attributes) override;
  void Characters(const char* text) override;

 private:
  XmlParseHandler* handler_;
};

// The reader's errors to the engine's error handler, when one is set.
class XmlErrorForwarder : public XmlErrorHandler {
 public:
  void SetTarget(XmlParseErrorHandler* target) { target_ = target; }
  void OnError() override;

 private:
  XmlParseErrorHandler* target_ = nullptr;
};

class XmlParserAdapter : public XmlParser {
 public:
  bool Parse(XmlByteSource* source, XmlParseHandler* handler, XmlParseErrorHandler* errorHandler) override;

 private:
  CriticalSection lock_;  // one document at a time
  XmlErrorForwarder errorForwarder_;
};

/*
 * Parse builds a chain for one document: the byte source feeds the reader, and the reader's
 * content events and errors come back through forwarders to the engine's handlers. The input, the
 * content forwarder and the reader live only for that call. The error forwarder is a member shared
 * by all calls, which is why the lock is held from before its target is set until after it is
 * cleared.
 */
#include "app/XmlParserAdapter.h"

#include <memory>
#include <new>

// A request for 4096 bytes still yields count 1, so callers must go by count and not by length.
int ByteSourceReader::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (source_ == nullptr || buffer == nullptr || length == 0) {
    return kEndOfInput;
  }
  const char c = source_->NextChar();
  if (c == 0) {
    return kEndOfInput;
  }
  *static_cast<char*>(buffer) = c;
  count = 1;
  return 0;
}

const char* ForwardingAdapter::GetValue(const char* name) const {
  return attributes_ != nullptr ? attributes_->GetValue(name) : nullptr;
}

void XmlHandlerForwarder::EndDocument() {
  if (handler_ != nullptr) handler_->EndDocument();
}

void XmlHandlerForwarder::EndElement(const char* namespaceUri, const char* localName, const char* name) {
  if (handler_ != nullptr) handler_->EndElement(namespaceUri, localName, name);
}

void XmlHandlerForwarder::StartDocument() {
  if (handler_ != nullptr) handler_->StartDocument();
}

void XmlHandlerForwarder::StartElement(const char* namespaceUri, const char* localName, const char* name,
                                       const XmlAttributes* attributes) {
  if (handler_ == nullptr) return;
  // This wrapper lives on the stack for one event: a handler must not keep the attributes pointer
  // after it returns.
  ForwardingAdapter forwarded(attributes);
  handler_->StartElement(namespaceUri, localName, name, &forwarded);
}

void XmlHandlerForwarder::Characters(const char* text) {
  if (handler_ != nullptr) handler_->Characters(text);
}

void XmlErrorForwarder::OnError() {
  if (target_ != nullptr) target_->OnError();
}

bool XmlParserAdapter::Parse(XmlByteSource* source, XmlParseHandler* handler, XmlParseErrorHandler* errorHandler) {
  LockGuard guard(&lock_);
  ByteSourceReader input(source);
  XmlHandlerForwarder forwarder(handler);
  errorForwarder_.SetTarget(errorHandler);
  // Declared after the input and the forwarder, so the reader is destroyed before the objects it
  // was given pointers to.
  std::unique_ptr<XmlReader> reader(new (std::nothrow) XmlReader);
  if (!reader) {
    errorForwarder_.SetTarget(nullptr);
    // True means failure, so a reader that cannot be allocated is reported like a failed parse.
    return true;
  }
  reader->SetContentHandler(&forwarder);
  reader->SetErrorHandler(&errorForwarder_);
  const bool failed = reader->Parse(&input);
  // The member outlives this call but the caller's error handler may not, so the pointer is
  // dropped while the lock is still held.
  errorForwarder_.SetTarget(nullptr);
  return failed;
}

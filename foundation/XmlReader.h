// The event-driven reader of the system's XML files and replies. Its dialect: elements with
// attributes, character data, comments and the fixed declaration <?xml version="1.0"?>; no named
// entities (numeric character references pass through undecoded), no DOCTYPE, no namespaces.
// All texts are 8-bit (ANSI code page) and belong to the reader: they are valid during the call
// only (the attributes of a start tag until the next start tag).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/XmlAttributes.h"

class StreamReader;
class XmlScanner;

class XmlContentHandler {
 public:
  virtual ~XmlContentHandler() = default;
  virtual void EndDocument() = 0;
  // The first two arguments stand where an XML interface passes namespace and local name; always null.
  virtual void EndElement(const char* namespaceUri, const char* localName, const char* name) = 0;
  virtual void StartDocument() = 0;
  virtual void StartElement(const char* namespaceUri, const char* localName, const char* name,
                            const XmlAttributes* attributes) = 0;
  virtual void Characters(const char* text) = 0;
};

class XmlErrorHandler {
 public:
  virtual ~XmlErrorHandler() = default;
  virtual void OnError() = 0;
};

// A reader parses one document.
class XmlReader {
 public:
  // The parser's stack: it starts with 200 entries and doubles up to this many; a deeper document
  // fails with "parser stack overflow".
  static constexpr std::uint32_t kMaxParserStack = 10000;

  XmlReader() = default;
  virtual ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  void SetContentHandler(XmlContentHandler* handler) { contentHandler_ = handler; }
  void SetErrorHandler(XmlErrorHandler* handler) { errorHandler_ = handler; }

  // Reads the input one byte per read (a non-zero result or 0 bytes ends it) and reports the
  // document: StartDocument, the element events, and EndDocument only when no error occurred.
  // Returns true when the document failed (syntax error, illegal character, a token larger than
  // the scanner's buffer, out of memory); the error handler hears of every error.
  virtual bool Parse(StreamReader* input);

 private:
  class Parser;
  friend class Parser;

  // Reports a syntax error ("parse error", "parser stack overflow"); the message is not shown.
  void OnSyntaxError(const char* message);
  void SetElementName(const std::string& name);
  void NotifyStartElement();
  void NotifyEndElement(const char* name);
  bool AddAttribute(const std::string& name, const std::string& value);
  void NotifyCharacters(const std::string& text);
  // Sets the error flag, tells the error handler and stops the input.
  void OnParseError();

  XmlContentHandler* contentHandler_ = nullptr;
  XmlErrorHandler* errorHandler_ = nullptr;
  XmlScanner* scanner_ = nullptr;
  bool error_ = false;
  XmlAttributes attributes_;
  std::string elementName_;
};

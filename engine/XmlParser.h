// The host's XML parser for the engine: the engine feeds a document character by character
// through an XmlByteSource and hears of it through its own handlers. Texts are 8-bit and valid
// during the call only.
#pragma once

class XmlByteSource {
 public:
  virtual ~XmlByteSource() = default;
  // The next character of the document; 0 at the end.
  virtual char NextChar() = 0;
};

// The attributes of a start tag.
class XmlParseAttributes {
 public:
  virtual ~XmlParseAttributes() = default;
  // The value of the attribute (case matters), or null.
  virtual const char* GetValue(const char* name) const = 0;
};

class XmlParseHandler {
 public:
  virtual ~XmlParseHandler() = default;
  virtual void EndDocument() = 0;
  // The first two arguments are always null.
  virtual void EndElement(const char* namespaceUri, const char* localName, const char* name) = 0;
  virtual void StartDocument() = 0;
  virtual void StartElement(const char* namespaceUri, const char* localName, const char* name,
                            const XmlParseAttributes* attributes) = 0;
  virtual void Characters(const char* text) = 0;
};

class XmlParseErrorHandler {
 public:
  virtual ~XmlParseErrorHandler() = default;
  virtual void OnError() = 0;
};

class XmlParser {
 public:
  virtual ~XmlParser() = default;
  // Parses one document with these handlers (either may be null). Several threads may parse
  // through one parser; their documents are parsed one after another. Returns true when the
  // document failed.
  virtual bool Parse(XmlByteSource* source, XmlParseHandler* handler, XmlParseErrorHandler* errorHandler) = 0;
};

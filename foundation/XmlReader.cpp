#include "foundation/XmlReader.h"

#include <new>

#include "foundation/XmlScanner.h"

namespace {

// Parser stack entries of the document level and of each open element (its start tag, the
// element-name action, its attributes, its ">" and its content).
constexpr std::uint32_t kDocumentStackEntries = 2;
constexpr std::uint32_t kElementStackEntries = 5;

}  // namespace

// The grammar, driven by one token of look-ahead:
//   document  = misc* element misc*
//   misc      = attribute instruction: "<?xml-att" NAME attribute*, then a closing token that the
//               scanner never produces, so such a document always fails
//   element   = start-tag attribute* ( "/" ">" | ">" content end-tag-opener [NAME] ">" )
//   content   = ( text | misc | element )*
//   attribute = NAME [ "=" string ]
// The end tag's name is not compared with the start tag's; an end tag without a name reports the
// element most recently started. The first syntax error ends the parse (the scanner reads no more).
class XmlReader::Parser {
 public:
  Parser(XmlReader& reader, XmlScanner& scanner) : reader_(reader), scanner_(scanner) {}

  void Run() {
    Advance();
    bool rootDone = false;
    std::uint32_t depth = 0;
    for (;;) {
      switch (token_) {
        case XmlToken::kStartTag:
          if (rootDone && depth == 0) return SyntaxError();
          reader_.SetElementName(value_);
          Advance();
          if (!Attributes()) return;
          if (token_ == XmlToken::kSlash) {
            Advance();
            if (token_ != XmlToken::kTagClose) return SyntaxError();
            reader_.NotifyStartElement();
            reader_.NotifyEndElement(nullptr);
            if (depth == 0) rootDone = true;
          } else if (token_ == XmlToken::kTagClose) {
            if (kDocumentStackEntries + kElementStackEntries * (depth + 1) > kMaxParserStack) {
              return reader_.OnSyntaxError("parser stack overflow");
            }
            reader_.NotifyStartElement();
            ++depth;
          } else {
            return SyntaxError();
          }
          Advance();
          break;
        case XmlToken::kText:
          if (depth == 0) return SyntaxError();
          reader_.NotifyCharacters(value_);
          Advance();
          break;
        case XmlToken::kEndTagOpen: {
          if (depth == 0) return SyntaxError();
          Advance();
          std::string name;
          bool named = false;
          if (token_ == XmlToken::kName) {
            name = value_;
            named = true;
            Advance();
          }
          // A syntax error after the end tag's name drops it: the element sends no end event.
          if (token_ != XmlToken::kTagClose) return SyntaxError();
          reader_.NotifyEndElement(named ? name.c_str() : nullptr);
          if (--depth == 0) rootDone = true;
          Advance();
          break;
        }
        case XmlToken::kAttributeInstruction:
          Advance();
          if (token_ != XmlToken::kName) return SyntaxError();
          Advance();
          if (!Attributes()) return;
          return SyntaxError();
        case XmlToken::kEnd:
          if (!rootDone) SyntaxError();
          return;
        default:
          return SyntaxError();
      }
    }
  }

 private:
  void Advance() {
    token_ = scanner_.Next(value_);
    if (token_ == XmlToken::kError) {
      reader_.OnParseError();
      token_ = XmlToken::kEnd;
    }
  }

  void SyntaxError() { reader_.OnSyntaxError("parse error"); }

  // attribute*: false after a syntax error (the pending name is dropped).
  bool Attributes() {
    while (token_ == XmlToken::kName) {
      std::string name = value_;
      Advance();
      if (token_ == XmlToken::kEquals) {
        Advance();
        if (token_ != XmlToken::kString) {
          SyntaxError();
          return false;
        }
        if (!reader_.AddAttribute(name, value_)) return false;
        Advance();
      } else if (!reader_.AddAttribute(name, std::string())) {
        return false;
      }
    }
    return true;
  }

  XmlReader& reader_;
  XmlScanner& scanner_;
  XmlToken token_ = XmlToken::kEnd;
  std::string value_;
};

XmlReader::~XmlReader() = default;

bool XmlReader::Parse(StreamReader* input) {
  error_ = false;
  if (contentHandler_ != nullptr) contentHandler_->StartDocument();
  XmlScanner* scanner = new (std::nothrow) XmlScanner(input);
  if (scanner == nullptr || !scanner->Init()) {
    delete scanner;
    OnParseError();
    return true;
  }
  scanner_ = scanner;
  try {
    Parser parser(*this, *scanner);
    parser.Run();
  } catch (const std::bad_alloc&) {
    // Out of memory fails the document, never the process.
    OnParseError();
  }
  scanner_ = nullptr;
  delete scanner;
  if (!error_ && contentHandler_ != nullptr) contentHandler_->EndDocument();
  attributes_.Clear();
  elementName_.clear();
  return error_;
}

void XmlReader::OnSyntaxError(const char* /*message*/) { OnParseError(); }

void XmlReader::SetElementName(const std::string& name) {
  attributes_.Clear();
  elementName_ = name;
}

void XmlReader::NotifyStartElement() {
  if (contentHandler_ != nullptr) contentHandler_->StartElement(nullptr, nullptr, elementName_.c_str(), &attributes_);
}

void XmlReader::NotifyEndElement(const char* name) {
  if (contentHandler_ != nullptr) {
    contentHandler_->EndElement(nullptr, nullptr, name != nullptr ? name : elementName_.c_str());
  }
}

bool XmlReader::AddAttribute(const std::string& name, const std::string& value) {
  if (attributes_.Add(name.c_str(), value.c_str())) return true;
  OnParseError();
  return false;
}

void XmlReader::NotifyCharacters(const std::string& text) {
  if (contentHandler_ != nullptr) contentHandler_->Characters(text.c_str());
}

void XmlReader::OnParseError() {
  error_ = true;
  if (scanner_ != nullptr) scanner_->Stop();
  if (errorHandler_ != nullptr) errorHandler_->OnError();
}

// The tokens of the XML reader's dialect, scanned from a byte stream one byte per read.
//
// Two states: the tag state (at the start and inside a tag) and the content state (after a tag's
// ">"). At each position the longest match wins; among equally long matches the earlier kind of
// the token list below. NL is an optional line end (LF, CR or CR LF) that some tokens swallow, so
// a line end directly after ">" or directly before "<" never reaches the content.
#pragma once

#include <cstdint>
#include <string>

class StreamReader;

enum class XmlToken {
  kEnd,                   // end of input (also after an error)
  kStartTag,              // NL "<" blanks NAME; the NAME as value; to the tag state
  kEndTagOpen,            // NL "<" blanks "/"; to the tag state
  kTagClose,              // ">" NL, tag state; to the content state
  kSlash,                 // "/", tag state
  kEquals,                // "=", tag state
  kName,                  // NAME, tag state
  kString,                // quoted text without its quote and "&" except character references
  kText,                  // content characters other than "<" and "&"; LF only between others
  kAttributeInstruction,  // "<?xml-att" or "<?XML-ATT"; to the tag state
  kError,                 // a character that starts no token, or a token beyond the buffer
};

class XmlScanner {
 public:
  // The input buffer: a single token (with the line ends around it) must fit in it.
  static constexpr std::uint32_t kBufferBytes = 16384;

  explicit XmlScanner(StreamReader* input) : input_(input) {}
  ~XmlScanner();
  XmlScanner(const XmlScanner&) = delete;
  XmlScanner& operator=(const XmlScanner&) = delete;

  // Allocates the input buffer; false when out of memory.
  bool Init();
  // The next token; value receives the text of name-, string- and text-carrying tokens.
  XmlToken Next(std::string& value);
  // Reads no further input: every later Next answers kEnd.
  void Stop() { stopped_ = true; }
  // True when the last kError came from a token longer than the buffer.
  bool Overflowed() const { return overflow_; }

 private:
  // Byte at offset i from the token start, -1 at the end of input (or beyond the buffer).
  int Peek(std::uint32_t i);
  std::uint32_t LineEndAt(std::uint32_t i);
  // Length of an optional line end at i followed by c at the returned offset, or -1.
  int LineEndBefore(std::uint32_t i, int c);
  std::uint32_t NameAt(std::uint32_t i);
  std::uint32_t CharacterReferenceAt(std::uint32_t i);
  bool LiteralAt(std::uint32_t i, const char* literal);

  std::uint32_t MatchStartTag(std::uint32_t& nameStart);
  std::uint32_t MatchEndTagOpen();
  std::uint32_t MatchString();
  std::uint32_t MatchText();
  std::uint32_t MatchComment();
  std::uint32_t MatchDeclaration();
  std::uint32_t MatchStylesheet();

  StreamReader* input_;
  char* buffer_ = nullptr;
  std::uint32_t start_ = 0;  // first byte of the current token
  std::uint32_t end_ = 0;    // bytes filled
  bool content_ = false;     // content state (else tag state)
  bool inputEnded_ = false;
  bool stopped_ = false;
  bool overflow_ = false;
};

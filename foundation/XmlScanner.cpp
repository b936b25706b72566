/*
 * Turns the byte stream into tokens for the XML reader's parser. Next runs the matchers that fit
 * the current state at start_, keeps the longest match, copies out its value and moves start_ past
 * it; blanks, comments and declarations are dropped and the loop goes on. Every matcher looks at
 * the input through Peek, which fills the buffer on demand, so a failed match consumes nothing.
 * Init must succeed before the first token, since Next answers kEnd without a buffer.
 */
#include "foundation/XmlScanner.h"

#include <cstring>
#include <new>

#include "foundation/Stream.h"

namespace {

// Takes an int so that the -1 of Peek fails every test and ends the scanning loops, while bytes
// from 0x80 up count as name letters.
bool IsNameStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool IsNameChar(int c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

XmlScanner::~XmlScanner() { delete[] buffer_; }

bool XmlScanner::Init() {
  if (buffer_ == nullptr) buffer_ = new (std::nothrow) char[kBufferBytes];
  return buffer_ != nullptr;
}

// Reads single bytes until offset i is in the buffer. Offsets count from start_ and stay valid
// when the bytes move, but absolute buffer positions do not, so callers keep offsets only.
int XmlScanner::Peek(std::uint32_t i) {
  while (start_ + i >= end_) {
    if (inputEnded_ || stopped_ || input_ == nullptr) return -1;
    if (end_ == kBufferBytes) {
      if (start_ == 0) {
        // The token does not fit in the buffer: the document fails (never the process).
        overflow_ = true;
        return -1;
      }
      // Moves the unfinished token to the front to make room: with start_ 16000 and end_ 16384,
      // 384 bytes move and 16000 become free.
      std::memmove(buffer_, buffer_ + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
      continue;
    }
    std::uint32_t count = 0;
    const int result = input_->Read(buffer_ + end_, 1, count);
    if (result != kStreamOk || count == 0) {
      inputEnded_ = true;
      return -1;
    }
    ++end_;
  }
  // Without the unsigned cast a byte such as 0xFF could come back as -1 and look like the end of
  // input.
  return static_cast<unsigned char>(buffer_[start_ + i]);
}

std::uint32_t XmlScanner::LineEndAt(std::uint32_t i) {
  if (Peek(i) == '\r') return Peek(i + 1) == '\n' ? 2 : 1;
  return Peek(i) == '\n' ? 1 : 0;
}

// The result is 0, 1 or 2, the bytes to skip before c; 0 is a match too, so callers test for a
// negative value.
int XmlScanner::LineEndBefore(std::uint32_t i, int c) {
  if (Peek(i) == c) return 0;
  const std::uint32_t n = LineEndAt(i);
  if (n == 2 && Peek(i + 2) == c) return 2;
  if (n >= 1 && Peek(i + 1) == c) return 1;
  return -1;
}

std::uint32_t XmlScanner::NameAt(std::uint32_t i) {
  if (!IsNameStart(Peek(i))) return 0;
  std::uint32_t j = i + 1;
  while (IsNameChar(Peek(j))) ++j;
  return j - i;
}

// Length of a whole reference, or 0 if it is malformed. For "&#x41;" the digits start at offset 3,
// the semicolon is at 5 and the result is 6; "&#;" has no digits and gives 0.
std::uint32_t XmlScanner::CharacterReferenceAt(std::uint32_t i) {
  if (Peek(i) != '&' || Peek(i + 1) != '#') return 0;
  std::uint32_t j = i + 2;
  const bool hex = Peek(j) == 'x';
  if (hex) ++j;
  const std::uint32_t digits = j;
  while (hex ? IsHexDigit(Peek(j)) : IsDigit(Peek(j))) ++j;
  if (j == digits || Peek(j) != ';') return 0;
  return j + 1 - i;
}

bool XmlScanner::LiteralAt(std::uint32_t i, const char* literal) {
  for (std::uint32_t k = 0; literal[k] != 0; ++k) {
    if (Peek(i + k) != static_cast<unsigned char>(literal[k])) return false;
  }
  return true;
}

// For CR LF "<  ab" the line end takes 2 bytes, the name starts at offset 5 and the length is 7,
// so Next gets the name's length as 7 - 5.
std::uint32_t XmlScanner::MatchStartTag(std::uint32_t& nameStart) {
  const int nl = LineEndBefore(0, '<');
  if (nl < 0) return 0;
  std::uint32_t j = static_cast<std::uint32_t>(nl) + 1;
  while (IsBlank(Peek(j))) ++j;
  const std::uint32_t name = NameAt(j);
  if (name == 0) return 0;
  nameStart = j;
  return j + name;
}

std::uint32_t XmlScanner::MatchEndTagOpen() {
  const int nl = LineEndBefore(0, '<');
  if (nl < 0) return 0;
  std::uint32_t j = static_cast<std::uint32_t>(nl) + 1;
  while (IsBlank(Peek(j))) ++j;
  return Peek(j) == '/' ? j + 1 : 0;
}

// The length includes both quotes, so a match is at least 2. The other kind of quote may appear
// inside; input that ends before the closing quote gives 0.
std::uint32_t XmlScanner::MatchString() {
  const int quote = Peek(0);
  if (quote != '"' && quote != '\'') return 0;
  std::uint32_t j = 1;
  for (;;) {
    const int c = Peek(j);
    if (c < 0) return 0;
    if (c == quote) return j + 1;
    if (c == '&') {
      const std::uint32_t reference = CharacterReferenceAt(j);
      if (reference == 0) return 0;
      j += reference;
    } else {
      ++j;
    }
  }
}

std::uint32_t XmlScanner::MatchText() {
  // Runs of other characters, joined by line feeds; a line feed never starts or ends the text.
  std::uint32_t j = 0;
  // The length up to the last byte that was not a line feed. "ab" LF "cd" matches 5 bytes, but
  // "ab" LF "<" only 2, which leaves the line feed to the tag's matcher.
  std::uint32_t matched = 0;
  for (;;) {
    const int c = Peek(j);
    if (c < 0 || c == '<') break;
    if (c == '&') {
      const std::uint32_t reference = CharacterReferenceAt(j);
      if (reference == 0) break;
      j += reference;
      matched = j;
    } else if (c == '\n') {
      if (matched == 0) break;
      ++j;
    } else {
      ++j;
      matched = j;
    }
  }
  return matched;
}

std::uint32_t XmlScanner::MatchComment() {
  const int nl = LineEndBefore(0, '<');
  if (nl < 0 || !LiteralAt(static_cast<std::uint32_t>(nl), "<!--")) return 0;
  std::uint32_t j = static_cast<std::uint32_t>(nl) + 4;
  for (;;) {
    const int c = Peek(j);
    if (c < 0) return 0;
    if (c != '-') {
      ++j;
      continue;
    }
    if (Peek(j + 1) == '-') {
      // Two hyphens in a row may only end the comment.
      if (Peek(j + 2) != '>') return 0;
      j += 3;
      return j + LineEndAt(j);
    }
    if (Peek(j + 1) < 0) return 0;
    // The byte after a single hyphen is known not to be a hyphen, so both can be skipped. In
    // "<!--->" this steps over "->", and the comment is still open.
    j += 2;
  }
}

std::uint32_t XmlScanner::MatchDeclaration() {
  const int nl = LineEndBefore(0, '<');
  if (nl < 0) return 0;
  const auto at = static_cast<std::uint32_t>(nl);
  for (const char* literal : {"<?xml version=\"1.0\"?>", "<?XML-VERSION 1.0?>"}) {
    if (LiteralAt(at, literal)) {
      const std::uint32_t j = at + static_cast<std::uint32_t>(std::strlen(literal));
      return j + LineEndAt(j);
    }
  }
  return 0;
}

std::uint32_t XmlScanner::MatchStylesheet() {
  const int nl = LineEndBefore(0, '<');
  if (nl < 0) return 0;
  const auto at = static_cast<std::uint32_t>(nl);
  if (!LiteralAt(at, "<?xml:stylesheet") && !LiteralAt(at, "<?XML:STYLESHEET")) return 0;
  // Up to the last ">" before the next line feed.
  std::uint32_t close = 0;
  for (std::uint32_t j = at + 16;; ++j) {
    const int c = Peek(j);
    if (c < 0 || c == '\n') break;
    if (c == '>') close = j + 1;
  }
  // No ">" on the line means no match at all, not a match up to the line feed.
  if (close == 0) return 0;
  return close + LineEndAt(close);
}

XmlToken XmlScanner::Next(std::string& value) {
  value.clear();
  if (buffer_ == nullptr) return XmlToken::kEnd;
  for (;;) {
    if (stopped_) return XmlToken::kEnd;
    if (Peek(0) < 0) return overflow_ ? XmlToken::kError : XmlToken::kEnd;

    XmlToken best = XmlToken::kError;
    std::uint32_t bestLength = 0;
    bool ignored = false;
    std::uint32_t valueStart = 0;
    std::uint32_t valueLength = 0;
    auto consider = [&](std::uint32_t length, XmlToken token, bool isIgnored, std::uint32_t vStart,
                        std::uint32_t vLength) {
      // The strict comparison lets the earlier candidate win a tie, so the order of the consider
      // calls below is part of the grammar. A length of 0 can't win.
      if (length > bestLength) {
        bestLength = length;
        best = token;
        ignored = isIgnored;
        valueStart = vStart;
        valueLength = vLength;
      }
    };

    std::uint32_t nameStart = 0;
    const std::uint32_t startTag = MatchStartTag(nameStart);
    consider(startTag, XmlToken::kStartTag, false, nameStart, startTag - nameStart);
    consider(MatchEndTagOpen(), XmlToken::kEndTagOpen, false, 0, 0);
    const int first = Peek(0);
    if (!content_) {
      // Looks one byte past ">", or two after a CR, to swallow the line end, so more input is read
      // before the tag's close is reported.
      if (first == '>') consider(1 + LineEndAt(1), XmlToken::kTagClose, false, 0, 0);
      if (first == '/') consider(1, XmlToken::kSlash, false, 0, 0);
      if (first == '=') consider(1, XmlToken::kEquals, false, 0, 0);
      const std::uint32_t name = NameAt(0);
      consider(name, XmlToken::kName, false, 0, name);
      const std::uint32_t string = MatchString();
      if (string >= 2) consider(string, XmlToken::kString, false, 1, string - 2);
    } else {
      const std::uint32_t text = MatchText();
      consider(text, XmlToken::kText, false, 0, text);
    }
    if (LiteralAt(0, "<?xml-att") || LiteralAt(0, "<?XML-ATT")) {
      consider(9, XmlToken::kAttributeInstruction, false, 0, 0);
    }
    if (!content_) {
      std::uint32_t blanks = 0;
      while (IsBlank(Peek(blanks))) ++blanks;
      consider(blanks, XmlToken::kEnd, true, 0, 0);
    } else {
      // Drops LF or CR LF between tokens. A lone CR is left out here because MatchText takes it as
      // a character.
      consider(LineEndAt(0) == 2 || first == '\n' ? LineEndAt(0) : 0, XmlToken::kEnd, true, 0, 0);
    }
    consider(MatchComment(), XmlToken::kEnd, true, 0, 0);
    if (!content_) {
      consider(MatchDeclaration(), XmlToken::kEnd, true, 0, 0);
      consider(MatchStylesheet(), XmlToken::kEnd, true, 0, 0);
    }

    // Comes before the match is used: a matcher that ran into the full buffer saw a false end of
    // input, so even a non-zero length can't be relied on. Nothing is consumed, and overflow_
    // stays set.
    if (overflow_) return XmlToken::kError;
    if (bestLength == 0) {
      // A character that starts no token.
      ++start_;
      // The byte was skipped above, so a further call moves on instead of meeting it again.
      return XmlToken::kError;
    }
    // Must come before start_ advances, as the value's position counts from the token's start.
    if (!ignored) value.assign(buffer_ + start_ + valueStart, valueLength);
    start_ += bestLength;
    if (ignored) continue;
    // Tokens not listed keep the state: after "/" the scanner is still inside the tag and can
    // recognise the ">" that follows.
    switch (best) {
      case XmlToken::kStartTag:
      case XmlToken::kEndTagOpen:
      case XmlToken::kAttributeInstruction:
        content_ = false;
        break;
      case XmlToken::kTagClose:
        content_ = true;
        break;
      default:
        break;
    }
    return best;
  }
}

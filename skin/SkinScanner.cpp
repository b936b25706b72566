/*
 * Splits the skin text into words, keywords and punctuation for the parser, one token per call of
 * Next. Next moves the read position forward, counts lines and records the token's bounds, its
 * line and whether it was quoted. CopyValue works from that record, so a value has to be copied
 * before Next is called again.
 */
#include "skin/SkinScanner.h"

#include <cstring>

namespace {

bool IsWordChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == ',' ||
         c == '-' || c == '.' || c == '/' || c == '\\' || c == '_';
}

struct KeywordForm {
  const char* text;
  SkinToken token;
};

// Only these spellings are keywords; any other is a word.
constexpr KeywordForm kKeywordForms[] = {
    {"System", SkinToken::kSystem},
    {"system", SkinToken::kSystem},
    {"ResourceLib", SkinToken::kResourceLib},
    {"Resourcelib", SkinToken::kResourceLib},
    {"resourcelib", SkinToken::kResourceLib},
    {"Includes", SkinToken::kIncludes},
    {"includes", SkinToken::kIncludes},
    {"Strings", SkinToken::kStrings},
    {"strings", SkinToken::kStrings},
    {"ErrorStrings", SkinToken::kErrorStrings},
    {"Errorstrings", SkinToken::kErrorStrings},
    {"errorstrings", SkinToken::kErrorStrings},
    {"Bitmaps", SkinToken::kBitmaps},
    {"bitmaps", SkinToken::kBitmaps},
    {"Fonts", SkinToken::kFonts},
    {"fonts", SkinToken::kFonts},
    {"Defines", SkinToken::kDefines},
    {"defines", SkinToken::kDefines},
    {"Forms", SkinToken::kForms},
    {"forms", SkinToken::kForms},
    {"Skins", SkinToken::kForms},
    {"skins", SkinToken::kForms},
};

// Words in the buffer have no terminator, hence the length check before the bytes are compared.
// Case matters: "SYSTEM" is a plain word. Quoted strings never come through here, so a quoted
// "System" is a word as well.
SkinToken KeywordOrWord(const char* text, std::size_t length) {
  for (const KeywordForm& form : kKeywordForms) {
    if (std::strlen(form.text) == length && std::memcmp(form.text, text, length) == 0) return form.token;
  }
  return SkinToken::kWord;
}

}  // namespace

const char* SkinTokenName(SkinToken token) {
  switch (token) {
    case SkinToken::kEnd: return "end of file";
    case SkinToken::kWord: return "word";
    case SkinToken::kLeftBrace: return "\"{\"";
    case SkinToken::kRightBrace: return "\"}\"";
    case SkinToken::kColon: return "\":\"";
    case SkinToken::kSemicolon: return "\";\"";
    case SkinToken::kSystem: return "System";
    case SkinToken::kResourceLib: return "ResourceLib";
    case SkinToken::kIncludes: return "Includes";
    case SkinToken::kStrings: return "Strings";
    case SkinToken::kErrorStrings: return "ErrorStrings";
    case SkinToken::kBitmaps: return "Bitmaps";
    case SkinToken::kFonts: return "Fonts";
    case SkinToken::kDefines: return "Defines";
    case SkinToken::kForms: return "Forms";
  }
  return "token";
}

bool SkinScanner::ScanQuoted() {
  // pos_ is at the opening quote. The string may close at any quote of the line up to and
  // including the first one that does not follow a backslash; the longest match takes the last.
  std::size_t close = 0;
  // The scan starts after the opening quote, so 0 can stand for "no closing quote". In "a\"b" the
  // escaped quote is noted but the later one wins; in "dir\" with no further quote on the line,
  // the noted one closes the string.
  for (std::size_t i = pos_ + 1; i < length_ && data_[i] != '\n'; ++i) {
    if (data_[i] != '"') continue;
    close = i;
    if (data_[i - 1] != '\\') break;
  }
  // Leaves the position untouched, so Next skips the lone quote as a single character.
  if (close == 0) return false;
  start_ = pos_;
  end_ = close + 1;
  pos_ = end_;
  return true;
}

SkinToken SkinScanner::Next() {
  quoted_ = false;
  while (pos_ < length_) {
    const unsigned char c = static_cast<unsigned char>(data_[pos_]);
    tokenLine_ = line_;
    if (c == '\n') {
      ++line_;
      ++pos_;
      continue;
    }
    // Has to come before the word test, because a slash is also a word character. Inside a word
    // the slashes stay part of it: a//b is one word. The newline is left for the loop to count.
    if (c == '/' && pos_ + 1 < length_ && data_[pos_ + 1] == '/') {
      while (pos_ < length_ && data_[pos_] != '\n') ++pos_;
      continue;
    }
    if (IsWordChar(c)) {
      start_ = pos_;
      while (pos_ < length_ && IsWordChar(static_cast<unsigned char>(data_[pos_]))) ++pos_;
      end_ = pos_;
      return KeywordOrWord(data_ + start_, end_ - start_);
    }
    if (c == '"' && ScanQuoted()) {
      quoted_ = true;
      return SkinToken::kWord;
    }
    start_ = pos_;
    end_ = ++pos_;
    switch (c) {
      case '{': return SkinToken::kLeftBrace;
      case '}': return SkinToken::kRightBrace;
      case ':': return SkinToken::kColon;
      case ';': return SkinToken::kSemicolon;
      default: break;  // blanks, control characters, stray punctuation and lone quotes are skipped
    }
  }
  tokenLine_ = line_;
  start_ = end_ = length_;
  return SkinToken::kEnd;
}

// Copies the token without its outer quotes and turns \" into a quote; other backslashes stay. The
// six characters "a\"b" become a"b and return 3. A capacity of the token length plus 1 is always
// enough; on -1 the output may be partly written and has no terminator.
long SkinScanner::CopyValue(char* out, std::size_t capacity) const {
  const char* text = GetText();
  std::size_t length = GetLength();
  if (quoted_) {
    ++text;
    length -= 2;
  }
  std::size_t written = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // A backslash at the very end of the string has no quote after it within the length and is
    // kept, so "dir\" yields dir\.
    if (quoted_ && text[i] == '\\' && i + 1 < length && text[i + 1] == '"') continue;
    if (written + 1 >= capacity) return -1;
    out[written++] = text[i];
  }
  // Reached with capacity 0 only when there was nothing to copy; even the terminator needs room.
  if (capacity == 0) return -1;
  out[written] = 0;
  return static_cast<long>(written);
}

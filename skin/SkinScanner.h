// The scanner of the skin file language. It reads a byte buffer of known length (never beyond it,
// NUL bytes included) and returns one token at a time:
// - a section keyword, only in the exact forms of the keyword table (SYSTEM or Systemx are words);
// - a word: a longest run of A-Z a-z 0-9 $ , - . / \ _;
// - a quoted string: a double quote, then characters other than newline in which every double
//   quote follows a backslash, then a double quote. The longest match wins, so the string reaches
//   to the farthest such quote on its line;
// - the single characters { } : ;
// "//" at the start of a token begins a comment to the end of the line. Blanks, tabs, carriage
// returns and comments are skipped whatever their length; each newline advances the line number
// (from 1). Every other byte outside a quoted string is skipped, so is a double quote without a
// closing one on its line.
#pragma once

#include <cstddef>

enum class SkinToken {
  kEnd,
  kWord,  // a word or a quoted string
  kLeftBrace,
  kRightBrace,
  kColon,
  kSemicolon,
  kSystem,
  kResourceLib,
  kIncludes,
  kStrings,
  kErrorStrings,
  kBitmaps,
  kFonts,
  kDefines,
  kForms,
};

// The name of a token kind for messages ("Strings", "\"{\"", "end of file").
const char* SkinTokenName(SkinToken token);

class SkinScanner {
 public:
  SkinScanner(const char* data, std::size_t length) : data_(data), length_(data != nullptr ? length : 0) {}

  // Scans the next token; at the end of the buffer kEnd, again and again.
  SkinToken Next();

  // The token's bytes as written (a quoted string with its quotes) and its line.
  const char* GetText() const { return data_ + start_; }
  std::size_t GetLength() const { return end_ - start_; }
  int GetLine() const { return tokenLine_; }
  bool IsQuoted() const { return quoted_; }
  // The line the scanner has reached.
  int GetCurrentLine() const { return line_; }

  // Writes the value of the current word into out (capacity bytes, NUL-terminated): a word as it
  // stands; a quoted string without its quotes and without the backslash before each inner quote.
  // The value length, or -1 when it does not fit.
  long CopyValue(char* out, std::size_t capacity) const;

 private:
  bool ScanQuoted();

  const char* data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  int line_ = 1;
  int tokenLine_ = 1;
  bool quoted_ = false;
};

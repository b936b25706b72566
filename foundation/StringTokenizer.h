// Splits an owned copy of a text at a separator character (default ",") into at most capacity - 1
// tokens; the rules are those of FieldTokenizer (a line feed also ends a token, adjacent separators
// give an empty token, a separator at the end gives no empty last token, the last token keeps the
// rest of the text).
#pragma once

#include <cstddef>

class StringTokenizer {
 public:
  explicit StringTokenizer(int capacity);
  StringTokenizer(const StringTokenizer&) = delete;
  StringTokenizer& operator=(const StringTokenizer&) = delete;
  virtual ~StringTokenizer();

  // Token count, or -1 when text is null or cannot be copied.
  int Split(const char* text);
  // Token index, null outside 0 to count - 1.
  const char* GetToken(int index) const;
  int GetCount() const { return count_; }
  // Discards the working copy (wiped first); no tokens.
  void Clear();

  char separator = ',';

 private:
  int capacity_;
  int count_ = 0;
  char* copy_ = nullptr;
  std::size_t copyBytes_ = 0;
  char** tokens_;
};

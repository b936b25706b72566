// Splits a narrow text at a separator character into at most 511 fields. A line feed ends a field
// as well (a carriage return is an ordinary character); two adjacent separators give an empty field;
// after the last field that fits, the rest of the text stays in the last field.
#pragma once

#include <cstddef>

// Splits text in place into tokens (capacity slots; at most capacity - 1 tokens, the slot after the
// last holds null) and returns the number of tokens. Shared by the two tokenizers.
int SplitFields(char* text, char separator, char** tokens, int capacity);

class FieldTokenizer {
 public:
  static constexpr int kTokenSlots = 512;

  FieldTokenizer() = default;
  FieldTokenizer(const FieldTokenizer&) = delete;
  FieldTokenizer& operator=(const FieldTokenizer&) = delete;
  virtual ~FieldTokenizer() { FreeCopy(); }

  // Splits a writable text in place; -1 for a null text.
  int SplitInPlace(char* text);
  // Splits a private copy of the text; -1 for a null text or when the copy cannot be made.
  int SplitCopy(const char* text);
  // Token index, null outside 0 to count - 1.
  const char* GetToken(int index) const;
  int GetCount() const { return count_; }
  // Frees the copy; no tokens.
  void Reset();
  // Overwrites the copy's characters with zeros and frees it.
  void FreeCopy();

  char separator = ',';

 private:
  char* tokens_[kTokenSlots] = {};
  int count_ = 0;
  char* copy_ = nullptr;
  std::size_t copyBytes_ = 0;
};

/*
 * Cuts a text into fields by overwriting separators with zeros and keeping pointers to the field
 * starts. The tokens therefore point into the caller's text or the private copy and are valid only
 * as long as that text is.
 */
#include "foundation/FieldTokenizer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/TextFunctions.h"

// "a,,b" gives "a", "" and "b", but "a," gives only "a", and an empty text gives none. With
// capacity 3, "a,b,c" gives "a" and "b,c".
int SplitFields(char* text, char separator, char** tokens, int capacity) {
  if (capacity < 1) return 0;
  int count = 0;
  char* p = text;
  while (*p != 0 && count < capacity - 1) {
    tokens[count++] = p;
    if (count + 1 >= capacity) break;  // the last slot keeps the rest of the text
    while (*p != 0 && *p != separator && *p != '\n') ++p;
    if (*p != 0) *p++ = 0;
  }
  tokens[count] = nullptr;
  return count;
}

int FieldTokenizer::SplitInPlace(char* text) {
  count_ = 0;
  if (text == nullptr) return -1;
  count_ = SplitFields(text, separator, tokens_, kTokenSlots);
  return count_;
}

int FieldTokenizer::SplitCopy(const char* text) {
  // Frees the previous copy first, so its tokens become invalid and text must not point into it.
  Reset();
  if (text == nullptr) return -1;
  copy_ = DuplicateText(text);
  if (copy_ == nullptr) return -1;
  // Measured before the split: afterwards the first separator is a zero and strlen would count
  // only the first field, leaving the rest unwiped.
  copyBytes_ = std::strlen(copy_) + 1;
  count_ = SplitFields(copy_, separator, tokens_, kTokenSlots);
  return count_;
}

const char* FieldTokenizer::GetToken(int index) const {
  return index >= 0 && index < count_ ? tokens_[index] : nullptr;
}

void FieldTokenizer::Reset() {
  FreeCopy();
  count_ = 0;
  tokens_[0] = nullptr;
}

void FieldTokenizer::FreeCopy() {
  if (copy_ == nullptr) return;
  // The copy may hold secrets (registry values, passwords): wipe it before it goes back to the heap.
  std::memset(copy_, 0, copyBytes_);
  std::free(copy_);
  copy_ = nullptr;
  copyBytes_ = 0;
}

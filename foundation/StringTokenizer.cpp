/*
 * Splits a text by duplicating it and letting SplitFields cut the duplicate, so a token stays
 * usable until the next Split, Clear or destruction frees that copy.
 */
#include "foundation/StringTokenizer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/FieldTokenizer.h"
#include "foundation/TextFunctions.h"

// A capacity below 1 is raised to 1, so tokens_[0] exists for Clear, which writes it
// unconditionally.
StringTokenizer::StringTokenizer(int capacity)
    : capacity_(capacity > 0 ? capacity : 1), tokens_(new char*[static_cast<std::size_t>(capacity_)]()) {}

StringTokenizer::~StringTokenizer() {
  Clear();
  delete[] tokens_;
}

int StringTokenizer::Split(const char* text) {
  Clear();
  if (text == nullptr) return -1;
  copy_ = DuplicateText(text);
  if (copy_ == nullptr) return -1;
  copyBytes_ = std::strlen(copy_) + 1;
  count_ = SplitFields(copy_, separator, tokens_, capacity_);
  return count_;
}

const char* StringTokenizer::GetToken(int index) const {
  return index >= 0 && index < count_ ? tokens_[index] : nullptr;
}

void StringTokenizer::Clear() {
  count_ = 0;
  tokens_[0] = nullptr;
  if (copy_ == nullptr) return;
  std::memset(copy_, 0, copyBytes_);
  std::free(copy_);
  copy_ = nullptr;
  copyBytes_ = 0;
}

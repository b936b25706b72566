/*
 * Stores a language code, cut to fit its buffer.
 */
#include "engine/LanguageInfo.h"

void LanguageInfo::SetCode(const char* code) {
  int i = 0;
  if (code != nullptr) {
    for (; i < 7 && code[i] != '\0'; ++i) code_[i] = code[i];
  }
  // Clears what a longer earlier code left; null clears everything.
  for (; i < 8; ++i) code_[i] = '\0';
}

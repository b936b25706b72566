/*
 * Finds, counts, replaces, copies and formats terminated 8-bit texts, with one implementation for
 * single-byte characters and one that does nothing. Callers get a shared, stateless codec from For
 * and work on their own buffers. Growing a text takes two steps: CountOccurrences tells how often
 * the pattern occurs, then ReplaceLonger gets that count and a buffer already large enough.
 * Counting and replacing both go through Find and step over whole matches, so their numbers agree.
 */
#include "engine/CharCodec.h"

#include <cstring>
#include <string>

#include "foundation/TextFormat.h"
#include "foundation/TextFunctions.h"

namespace {

// The codec of an unknown encoding: nothing happens and every answer is neutral.
class NullCodec final : public CharCodec {
 public:
  int Length(const char*) const override { return 0; }
  int LengthOf(const char*, int) const override { return 0; }
  int ByteSize(const char*, int) const override { return 0; }
  int BytesPerChar() const override { return 0; }
  int ByteOffset(const char*, int) const override { return 0; }
  bool CopyBounded(char*, const char*, int) const override { return false; }
  int FindChar(const char*, char, int) const override { return -1; }
  int CountOccurrences(const char*, const char*, int) const override { return 0; }
  void TerminateAt(char*, int) const override {}
  int ReplaceSameLength(char*, const char*, int, const char*) const override { return 0; }
  int ReplaceShorter(char*, const char*, int, const char*, int) const override { return 0; }
  int ReplaceLonger(char*, const char*, int, const char*, int, int) const override { return 0; }
  void UpperCase(char*) const override {}
  int FormatV(char*, int, const char*, va_list) const override { return 0; }
  char CharAt(const char*, int) const override { return 0; }
  int Compare(const char*, const char*) const override { return 0; }
};

class SingleByteCodec final : public CharCodec {
 public:
  int Length(const char* text) const override { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }
  int LengthOf(const char* text, int count) const override { return count == -1 ? Length(text) : count; }
  int ByteSize(const char* text, int count) const override { return LengthOf(text, count) + 1; }
  int BytesPerChar() const override { return 1; }
  int ByteOffset(const char*, int position) const override { return position; }

  bool CopyBounded(char* dst, const char* src, int size) const override {
    // Without room for a terminator nothing is written, and the answer is true only for an empty
    // or null source.
    if (size <= 0) return src == nullptr || *src == '\0';
    if (src == nullptr) {
      dst[0] = '\0';
      return true;
    }
    int i = 0;
    for (; i < size - 1 && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    // The loop stops at the end of the source or at the last free byte: with size 4, "abc" fits
    // and answers true, while "abcd" is cut to "abc" and src[3] = 'd' gives false.
    return src[i] == '\0';
  }

  int FindChar(const char* text, char ch, int from) const override {
    if (text == nullptr || from < 0) return -1;
    const int length = Length(text);
    for (int i = from; i < length; ++i) {
      if (text[i] == ch) return i;
    }
    return -1;
  }

  int CountOccurrences(const char* text, const char* pattern, int length) const override {
    // A length of 0 would match at once and never advance the search, so the loop would not end.
    if (length <= 0) return 0;
    int count = 0;
    for (const char* p = Find(text, pattern, length); p != nullptr; p = Find(p + length, pattern, length)) ++count;
    return count;
  }

  void TerminateAt(char* text, int position) const override { text[position] = '\0'; }

  int ReplaceSameLength(char* text, const char* a, int la, const char* b) const override {
    if (la <= 0) return 0;
    int count = 0;
    for (char* p = Find(text, a, la); p != nullptr; p = Find(p + la, a, la)) {
      std::memcpy(p, b, static_cast<std::size_t>(la));
      ++count;
    }
    return count;
  }

  int ReplaceShorter(char* text, const char* a, int la, const char* b, int lb) const override {
    if (la <= 0) return 0;
    int count = 0;
    // After the move the unsearched tail begins at p + lb. Replacing "bb" by "b" in "abbb"
    // therefore gives "abb" and a count of 1: the pair that closes up is not looked at again.
    for (char* p = Find(text, a, la); p != nullptr; p = Find(p + lb, a, la)) {
      std::memcpy(p, b, static_cast<std::size_t>(lb));
      // Close the gap: the tail with its terminator moves forward.
      std::memmove(p + lb, p + la, std::strlen(p + la) + 1);
      ++count;
    }
    return count;
  }

  int ReplaceLonger(char* text, const char* a, int la, const char* b, int lb, int occurrences) const override {
    if (la <= 0 || occurrences <= 0) return 0;
    // Rebuilt aside, then copied back: the caller made room for exactly `occurrences` growths.
    std::string result;
    int count = 0;
    const char* rest = text;
    // Two occurrences of "-" replaced by "--" turn "a-b-c" into "a--b--c": 5 + 2 * (2 - 1)
    // characters and the terminator need 8 bytes. Matches beyond the given count stay as they are,
    // which keeps the result within that room.
    for (const char* p = Find(text, a, la); p != nullptr && count < occurrences; p = Find(p + la, a, la)) {
      result.append(rest, static_cast<std::size_t>(p - rest));
      result.append(b, static_cast<std::size_t>(lb));
      rest = p + la;
      ++count;
    }
    result.append(rest);
    std::memcpy(text, result.c_str(), result.size() + 1);
    return count;
  }

  // A sharp s becomes one upper-case S (no room is assumed for a second letter).
  void UpperCase(char* text) const override {
    if (text != nullptr) UpperCaseExpandSharpS(text, 0);
  }

  int FormatV(char* buffer, int size, const char* format, va_list args) const override {
    return FormatNarrowV(buffer, size, format, args);
  }

  char CharAt(const char* text, int position) const override { return text[position]; }

  int Compare(const char* a, const char* b) const override {
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
  }

 private:
  // The first occurrence of the la characters of a in text, or null.
  static const char* Find(const char* text, const char* a, int la) {
    // An empty pattern must stop here: strchr would find the terminator itself, and the search
    // would go on behind the text.
    if (text == nullptr || a == nullptr || a[0] == '\0') return nullptr;
    const std::size_t n = static_cast<std::size_t>(la);
    for (const char* p = std::strchr(text, a[0]); p != nullptr; p = std::strchr(p + 1, a[0])) {
      if (std::strncmp(p, a, n) == 0) return p;
    }
    return nullptr;
  }
  static char* Find(char* text, const char* a, int la) {
    return const_cast<char*>(Find(static_cast<const char*>(text), a, la));
  }
};

}  // namespace

const CharCodec& CharCodec::For(int encoding) {
  // Built on the first call and kept until the program ends, so the reference may be held.
  static const SingleByteCodec singleByte;
  static const NullCodec none;
  if (encoding == kEncodingSingleByte) return singleByte;
  return none;
}

// Character codecs of the engine's 8-bit strings. Every operation of NavString goes through the
// codec of the string's encoding tag, so another encoding could be added without touching the
// string class. Only the single-byte codec (encoding 1: the device's ANSI code page, one byte per
// character) exists; every other tag gets a codec whose operations do nothing and answer their
// neutral value (0 or -1).
#pragma once

#include <cstdarg>

// Encoding tags of engine texts.
enum TextEncoding : int {
  kEncodingNone = 0,
  kEncodingSingleByte = 1,
};

class CharCodec {
 public:
  virtual ~CharCodec() = default;

  // The codec of an encoding tag; never null.
  static const CharCodec& For(int encoding);

  // Characters of the text (0 without text).
  virtual int Length(const char* text) const = 0;
  // The count, or the length of the text when the count is -1.
  virtual int LengthOf(const char* text, int count) const = 0;
  // Bytes of count characters (the whole text for -1) with the terminator.
  virtual int ByteSize(const char* text, int count) const = 0;
  virtual int BytesPerChar() const = 0;
  // Byte offset of a character position.
  virtual int ByteOffset(const char* text, int position) const = 0;
  // Copies at most size - 1 characters and terminates (size > 0). True when the whole source
  // fitted; a null source copies nothing and counts as fitted.
  virtual bool CopyBounded(char* dst, const char* src, int size) const = 0;
  // Index of the first ch at or after from; -1 when absent.
  virtual int FindChar(const char* text, char ch, int from) const = 0;
  // Non-overlapping occurrences of pattern (length characters), counted left to right.
  virtual int CountOccurrences(const char* text, const char* pattern, int length) const = 0;
  virtual void TerminateAt(char* text, int position) const = 0;
  // Replace every occurrence of a (la characters) by b (lb characters) in the terminated text:
  // in place for la == lb and la > lb; ReplaceLonger needs room for the grown text and its
  // terminator in the buffer and the occurrence count. Each answers the number replaced.
  virtual int ReplaceSameLength(char* text, const char* a, int la, const char* b) const = 0;
  virtual int ReplaceShorter(char* text, const char* a, int la, const char* b, int lb) const = 0;
  virtual int ReplaceLonger(char* text, const char* a, int la, const char* b, int lb, int occurrences) const = 0;
  virtual void UpperCase(char* text) const = 0;
  // Formats into the buffer of size bytes (cut, always terminated); the characters written.
  virtual int FormatV(char* buffer, int size, const char* format, va_list args) const = 0;
  virtual char CharAt(const char* text, int position) const = 0;
  // strcmp order; a null text counts as empty.
  virtual int Compare(const char* a, const char* b) const = 0;
};

// The engine's 8-bit string: map names, address parts, search input and traffic texts in the
// device's ANSI code page. Every operation goes through the character codec of the string's
// encoding tag (CharCodec). An empty string has no encoding until text of an encoding is first
// added, and then takes that encoding.
//
// Lengths and positions are in characters. Byte counts of added texts include the terminator
// (-1: the whole text through its terminator); the text added is the part of the view before the
// count's last byte, and never more than the view holds.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <iosfwd>

#include "engine/CharCodec.h"

// A text of some encoding; a view on a C string has encoding 1.
struct TextView {
  const char* data = nullptr;
  int encoding = kEncodingNone;

  static TextView Of(const char* text) { return TextView{text, kEncodingSingleByte}; }
};

class NavString {
 public:
  // Results of the modifying operations.
  enum Result : int {
    kOk = 0,
    kEncodingMismatch = 1,  // the string has an encoding and the other text another one; nothing changed
    kTextCut = 2,           // the buffer was made smaller than the text
    kOutOfRange = 4,        // position or length outside the string
  };
  // The capacity is 16-bit and the cached length signed 16-bit: no text grows beyond this many
  // bytes (terminator included). Adding that would pass it fails with kTextCut and changes nothing.
  static constexpr int kMaxByteSize = 0x8000;
  // Format writes at most this many characters; longer output is cut.
  static constexpr int kFormatLimit = 2047;

  NavString();
  NavString(const NavString& other);            // the other's encoding and text
  explicit NavString(const char* text);         // encoding 1
  explicit NavString(TextView view, int count = -1);
  NavString& operator=(const NavString& other);
  virtual ~NavString();

  // Frees the buffer: capacity 0, length 0, no data, no encoding.
  void Free();

  int Assign(const NavString& other);
  int AssignCStr(const char* text);
  int Append(const NavString& other);
  int AppendCStr(const char* text);
  int AppendView(TextView view, int count = -1);
  NavString& operator+=(const NavString& other);
  NavString& operator+=(const char* text);
  NavString Concat(const NavString& other) const;

  // The cached length, computed and cached when unknown; 0 without buffer.
  int GetLength();
  // The cached length, or computed without caching.
  int PeekLength() const;
  int GetByteSize() { return GetLength() + 1; }

  int Truncate(int length);
  int Reserve(int capacity);
  int EnsureCapacity(int capacity);

  int Insert(int position, const NavString& other);
  int InsertCStr(int position, const char* text);
  int InsertView(int position, TextView view, int count = -1);
  // Removes count characters at position; position + count must lie within the string.
  int Erase(int position, int count);
  // Erases as many characters as the view has at position, then inserts the view there.
  int Overwrite(int position, TextView view, int count = -1);
  int ReplaceAt(int position, const NavString& other);

  // New strings of the same encoding; the range must lie within the string (an empty string
  // otherwise, and for a count of 0 or less).
  NavString Left(int count) const;
  NavString Mid(int position, int count) const;
  NavString MidFrom(int position) const;
  NavString Right(int count) const;

  // Replace every occurrence of a by b. Lengths in characters, -1 = the whole text. An empty a
  // replaces nothing.
  int Replace(const NavString& a, const NavString& b);
  int ReplaceView(TextView a, int la, TextView b, int lb);
  int ReplaceCStr(const char* a, const char* b);
  int ReplaceAll(TextView a, TextView b) { return ReplaceView(a, -1, b, -1); }

  // Non-overlapping occurrences of the view's first length characters (-1 = all); 0 without buffer.
  int CountOccurrences(TextView view, int length = -1) const;
  int FindChar(char ch, int from = 0) const;
  int CompareView(TextView view) const;
  int CompareWith(const NavString& other) const;
  int CompareCStr(const char* text) const;
  bool Equals(const NavString& other) const;
  bool EqualsCStr(const char* text) const;
  bool EqualsView(TextView view, int count = -1) const;

  // Upper-cases in place; a sharp s becomes one upper-case S.
  void MakeUpper();
  // Formats into the string (at most kFormatLimit characters). The format must have the string's
  // encoding (a C-string format has encoding 1).
  int Format(const char* format, ...);
  int FormatV(const char* format, va_list args);

  // h = h * 31 + byte over the bytes of the text, from 0.
  std::uint32_t Hash() const;
  // True (a mismatch) when the string has an encoding and it is not the given one.
  bool CheckEncoding(int encoding) const { return text_.encoding != kEncodingNone && text_.encoding != encoding; }

  const char* GetData() const { return text_.data; }
  // The text, or "" without a buffer.
  const char* CStr() const { return text_.data != nullptr ? text_.data : ""; }
  int GetEncoding() const { return text_.encoding; }
  int GetCapacity() const { return capacity_; }
  TextView View() const { return TextView{text_.data, text_.encoding}; }

 private:
  const CharCodec& Codec() const { return CharCodec::For(text_.encoding); }
  // Characters of a view: the count's bytes before its terminator, never beyond the view's text.
  static int ViewChars(TextView view, int count);
  // True when the text lies in this string's buffer.
  bool Holds(const char* text) const;
  // Adds chars characters of text at the end; the core of every adding operation.
  int AddChars(const char* text, int chars, int encoding);
  int InsertChars(int position, const char* text, int chars, int encoding);
  int ReplaceChars(const char* a, int la, const char* b, int lb, int encoding);

  static char* AllocBuffer(int size);
  static void FreeBuffer(char* buffer);

  std::uint16_t capacity_ = 0;  // bytes of the buffer; 0 without one
  std::int16_t length_ = 0;     // cached length in characters; -1 = unknown
  struct {
    char* data = nullptr;          // the heap buffer, always terminated when it exists
    int encoding = kEncodingNone;  // none until text of an encoding is first added
  } text_;
};

std::ostream& operator<<(std::ostream& os, const NavString& text);

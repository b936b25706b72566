// The text string of the foundation and everything above it: a pointer to a shared, reference-counted
// block (StringData) that holds the text in exactly one encoding, UTF-16 or narrow text in the ANSI
// code page. Copies share the block; a block is copied before it is written (copy-on-write). Text of
// the other encoding is converted one character per character.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

enum StringEncoding : int {
  kEncodingNone = 0,    // only the empty block of that name carries it
  kEncodingWide = 1,    // UTF-16
  kEncodingNarrow = 2,  // ANSI code page
};

class String;

// A view of constant zero-terminated text and its encoding; owns nothing. Literals become views.
struct StringRef {
  StringRef(const char16_t* text) : text(text), encoding(kEncodingWide) {}
  StringRef(const char* text) : text(text), encoding(kEncodingNarrow) {}
  StringRef(const void* text, int encoding) : text(text), encoding(encoding) {}

  const void* text;
  int encoding;
};

// One heap block: this header followed by room for capacity + 1 characters of its encoding. Three
// static empty blocks (one per encoding 0, 1, 2) are never counted and never freed.
struct StringData {
  void* text;
  std::atomic<std::int32_t> references;
  std::int32_t encoding;
  std::int32_t length;    // characters in use, without the terminator
  std::int32_t capacity;  // characters the block can hold, without the terminator
  void* converted;        // the text in the other encoding while a caller writes through it
  std::int32_t convertedCapacity;

  constexpr StringData(void* zeroText, int encoding)
      : text(zeroText), references(0), encoding(encoding), length(0), capacity(0), converted(nullptr),
        convertedCapacity(0) {}

  // A block of the target encoding holding count characters of text (count -1: up to the
  // terminator), converted from the source encoding when it differs. Empty text gives the static
  // empty block of the target; a target other than 1 or 2 the no-encoding empty block.
  static StringData* Create(int target, const void* text, int count, int source);
  static StringData* CreateFromString(int encoding, const String& other);
  // A new block with count 1, room for capacity characters, length characters in use; every
  // character (and the terminator) is zero.
  static StringData* Allocate(int encoding, int capacity, int length);
  static StringData* Empty(int encoding);
  static void Free(StringData* data);

  bool IsStaticEmpty() const;
  bool IsShared() const { return references.load(std::memory_order_acquire) > 1; }
  void AddReference();
};

class String {
 public:
  String();  // empty UTF-16
  static String StringEmpty(int encoding);
  String(const String& other);
  String(int encoding, const String& other);
  explicit String(const char16_t* text, int length = -1);
  explicit String(const char* text, int length = -1);
  explicit String(StringRef view);
  String(int encoding, const char16_t* text);
  String(int encoding, const char* text);
  virtual ~String();

  String& operator=(const String& other);  // the target takes the source's encoding
  String& operator=(StringRef view);       // keeps the target's encoding

  void ReleaseData();

  // Assignments that keep the string's encoding (the text is converted into it). The source may lie
  // inside the string's own block.
  void AssignWide(const char16_t* text, int count = -1);
  void AssignNarrow(const char* text, int count = -1);
  void AssignRef(StringRef view);
  // printf-style formatting (see TextFormat.h); the result holds at most 1023 characters, longer
  // output is cut.
  void FormatWide(const char16_t* format, ...);
  void FormatNarrow(const char* format, ...);
  // The running program's full path, and its folder with the last backslash kept ("\" when the
  // path holds none).
  void AssignModulePath();
  void AssignModuleFolder();

  void AppendWide(const char16_t* text);
  void AppendNarrow(const char* text);
  void Append(const String& other);
  void AppendRef(StringRef view);
  String& operator+=(StringRef view);
  String& operator+=(const String& other);
  static String Concat(const String& a, const String& b);
  // The first lengthA characters of a followed by the first lengthB of b, in a's encoding, into
  // target; target stays unchanged when both lengths are 0.
  static void ConcatInto(int lengthA, const String& a, int lengthB, const String& b, String& target);

  int Find(StringRef view, int start = 0) const;
  int FindFrom(const void* text, int encoding, int start) const;
  int ReverseFind(char16_t ch) const;
  unsigned int GetAt(int index) const;
  String Mid(int start, int count) const;

  int Compare(const String& other) const;
  int CompareRef(StringRef view) const;
  int CompareN(const String& other, int n) const;
  int CompareNoCase(const String& other) const;
  int CompareNoCaseN(const String& other, int n) const;
  bool operator==(StringRef view) const { return CompareRef(view) == 0; }
  bool operator!=(StringRef view) const { return CompareRef(view) != 0; }

  const void* GetRawData(int encoding) const;
  const char16_t* GetWide() const { return static_cast<const char16_t*>(GetRawData(kEncodingWide)); }
  const char* GetNarrow() const { return static_cast<const char*>(GetRawData(kEncodingNarrow)); }
  void* GetBuffer(int encoding, int minimum);
  void ReleaseBuffer(int encoding, int newLength = -1);
  void Reserve(int n) { GrowCapacity(n); }
  void GrowCapacity(int n);
  int GetCapacity() const { return data_->capacity; }
  int GetLength() const { return data_->length; }
  int GetEncoding() const { return data_->encoding; }
  bool IsEmpty() const { return data_->length == 0; }
  void* CopyTo(int encoding, void* buffer, int bufferChars) const;
  void MakeUnique();
  void MakeUpper();

 private:
  explicit String(StringData* data) : data_(data) {}
  void AssignText(const void* text, int count, int sourceEncoding);
  void AppendText(const void* text, int sourceEncoding);
  int CompareWith(const void* text, int encoding, int limit) const;
  int CompareNoCaseWith(const void* text, int encoding, int limit) const;
  void ReplaceData(StringData* data);
  void MoveConvertedCopy(StringData* block);

  StringData* data_;
};

String operator+(const String& a, StringRef view);

// Prints the text (UTF-16 as UTF-8) with its encoding, for test failure messages.
std::ostream& operator<<(std::ostream& out, const String& s);

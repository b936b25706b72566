/*
 * Implements a string whose state is one pointer to a counted block, so copying only raises a
 * count and changing text either edits a private block in place or builds a new one and swaps it
 * in. Text enters through StringData::Create, which measures, allocates and converts; ReplaceData
 * then drops the old block and installs the new one. Searches and comparisons first bring the
 * other text into the string's own encoding. Direct writing is a pair of calls: GetBuffer hands
 * out memory and ReleaseBuffer fixes the length or converts the result back.
 */
#include "foundation/String.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "foundation/TextFormat.h"
#include "foundation/TextFunctions.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

// One shared zero text for all static empty blocks; wide enough for either encoding.
char16_t g_zeroText[2] = {0, 0};

// Indexed directly by encoding value, so the order must follow StringEncoding. Constant
// initialization makes the blocks usable by String objects that are constructed before main in
// other source files.
constinit StringData g_empty[3] = {
    StringData(g_zeroText, kEncodingNone),
    StringData(g_zeroText, kEncodingWide),
    StringData(g_zeroText, kEncodingNarrow),
};

// Counts the terminator too, hence the limit of 1023 characters for formatted text.
constexpr int kFormatBufferChars = 1024;

bool IsTextEncoding(int encoding) { return encoding == kEncodingWide || encoding == kEncodingNarrow; }

int CharSize(int encoding) { return encoding == kEncodingWide ? 2 : 1; }

// Counts characters, not bytes, up to the terminator. Null text and text without a usable encoding
// both count as 0, so callers need no separate check.
int TextLength(const void* text, int encoding) {
  if (text == nullptr) return 0;
  if (encoding == kEncodingWide) {
    const auto* w = static_cast<const char16_t*>(text);
    int n = 0;
    while (w[n] != 0) ++n;
    return n;
  }
  if (encoding == kEncodingNarrow) return static_cast<int>(std::strlen(static_cast<const char*>(text)));
  return 0;
}

// Copies count characters of text from one encoding into another (converting through the ANSI code
// page when they differ). Both code pages and UTF-16 keep one character per character.
void CopyChars(const void* source, int sourceEncoding, int count, void* target, int targetEncoding) {
  // Strings without an encoding have length 0 and leave here, so their encoding value never
  // reaches the conversion branches below.
  if (count <= 0) return;
  if (sourceEncoding == targetEncoding) {
    // The count is passed explicitly and no terminator is written; callers supply zeroed memory or
    // write the terminator themselves. memmove allows source and target to overlap.
    std::memmove(target, source, static_cast<std::size_t>(count) * static_cast<std::size_t>(CharSize(targetEncoding)));
  } else if (targetEncoding == kEncodingWide) {
    ce::MultiByteToWideChar(ce::CP_ACP, 0, static_cast<const char*>(source), count, static_cast<char16_t*>(target), count);
  } else {
    ce::WideCharToMultiByte(ce::CP_ACP, 0, static_cast<const char16_t*>(source), count, static_cast<char*>(target), count,
                            nullptr, nullptr);
  }
}

// Text of any encoding seen in a wanted encoding: points at the original when they agree, else at a
// converted copy that lives as long as this object.
class TextIn {
 public:
  TextIn(const void* text, int sourceEncoding, int wantedEncoding, int count = -1) {
    // Null text or text without an encoding is seen as empty text, so data() can be read up to a
    // terminator in this case too.
    if (text == nullptr || !IsTextEncoding(sourceEncoding)) {
      data_ = g_zeroText;
      return;
    }
    // The length is that of the source and is kept for the converted copy as well, since
    // conversion is one character to one.
    length_ = count < 0 ? TextLength(text, sourceEncoding) : count;
    if (sourceEncoding == wantedEncoding) {
      data_ = text;
    } else if (wantedEncoding == kEncodingWide) {
      wide_.resize(static_cast<std::size_t>(length_));
      CopyChars(text, sourceEncoding, length_, wide_.data(), wantedEncoding);
      data_ = wide_.c_str();
    } else {
      narrow_.resize(static_cast<std::size_t>(length_));
      CopyChars(text, sourceEncoding, length_, narrow_.data(), wantedEncoding);
      data_ = narrow_.c_str();
    }
  }
  const void* data() const { return data_; }
  int length() const { return length_; }

 private:
  // Points at the caller's text, at g_zeroText or into one of the two buffers below. When it is
  // the caller's text, that text must outlive this object.
  const void* data_ = nullptr;
  int length_ = 0;
  std::u16string wide_;
  std::string narrow_;
};

// Returns the character index of the first match at or after start, or -1. An empty needle matches
// at start itself, even when start equals length. For length 5 and a needle of 2, the last
// position tried is 3, because 3 + 2 <= 5.
template <typename Unit>
int FindIn(const Unit* haystack, int length, const Unit* needle, int needleLength, int start) {
  if (start < 0 || start > length) return -1;
  if (needleLength == 0) return start;
  for (int i = start; i + needleLength <= length; ++i) {
    if (std::equal(needle, needle + needleLength, haystack + i)) return i;
  }
  return -1;
}

// chars must already include room for the terminator. The memory comes from plain operator new
// because the conversion buffers made here are released with plain operator delete.
void* ZeroAllocate(int chars, int encoding) {
  const std::size_t bytes = static_cast<std::size_t>(chars) * static_cast<std::size_t>(CharSize(encoding));
  void* p = ::operator new(bytes);
  std::memset(p, 0, bytes);
  return p;
}

}  // namespace

// StringData ---------------------------------------------------------------------------------------

StringData* StringData::Empty(int encoding) {
  // A value other than wide or narrow falls back to the no-encoding block, which also keeps the
  // index inside the array.
  return &g_empty[IsTextEncoding(encoding) ? encoding : kEncodingNone];
}

// Tests the address, not the length: a heap block can have length 0 too, for example after
// GrowCapacity on an empty string, and that one must be counted and freed.
bool StringData::IsStaticEmpty() const { return this >= &g_empty[0] && this <= &g_empty[2]; }

void StringData::AddReference() {
  // Relaxed order is enough because the caller already reaches the block through a live reference.
  // The static blocks stay at 0, so IsShared is false for them.
  if (!IsStaticEmpty()) references.fetch_add(1, std::memory_order_relaxed);
}

// Header and text share one allocation, with the text starting right behind the header. Capacity 3
// in UTF-16 gives (3 + 1) * 2 = 8 text bytes. The length is set at once although the characters
// are still zero, so the caller has to fill them in. The caller owns the single reference.
StringData* StringData::Allocate(int encoding, int capacity, int length) {
  const std::size_t textBytes = static_cast<std::size_t>(capacity + 1) * static_cast<std::size_t>(CharSize(encoding));
  void* block = ::operator new(sizeof(StringData) + textBytes);
  char* text = static_cast<char*>(block) + sizeof(StringData);
  std::memset(text, 0, textBytes);
  auto* data = new (block) StringData(text, encoding);
  data->references.store(1, std::memory_order_relaxed);
  data->capacity = capacity;
  data->length = length;
  return data;
}

void StringData::Free(StringData* data) {
  if (data == nullptr || data->IsStaticEmpty()) return;
  // A conversion buffer that a caller took with GetBuffer and never released goes with the block.
  ::operator delete(data->converted);
  // The header was built with placement new in raw memory, so it is destroyed explicitly before
  // the memory goes back.
  data->~StringData();
  ::operator delete(static_cast<void*>(data));
}

// A count of 0 or more is taken as given and is not cut at a terminator; a negative one is
// measured. Null text or an unusable source encoding counts as empty. The result is either a
// static block or a heap block with one reference, which the caller takes over.
StringData* StringData::Create(int target, const void* text, int count, int source) {
  if (!IsTextEncoding(target)) return Empty(kEncodingNone);
  if (text == nullptr || !IsTextEncoding(source)) count = 0;
  if (count < 0) count = TextLength(text, source);
  if (count == 0) return Empty(target);
  StringData* data = Allocate(target, count, count);
  CopyChars(text, source, count, data->text, target);
  return data;
}

// GetRawData gives null for a string without an encoding, which Create turns into the empty block
// of the target. Non-empty text is copied even when both encodings agree.
StringData* StringData::CreateFromString(int encoding, const String& other) {
  return Create(encoding, other.GetRawData(other.GetEncoding()), other.GetLength(), other.GetEncoding());
}

// Construction and release ---------------------------------------------------------------------------

String::String() : data_(StringData::Empty(kEncodingWide)) {}

String String::StringEmpty(int encoding) { return String(StringData::Empty(encoding)); }

String::String(const String& other) : data_(other.data_) { data_->AddReference(); }

String::String(int encoding, const String& other) : data_(StringData::CreateFromString(encoding, other)) {}

String::String(const char16_t* text, int length) : data_(StringData::Create(kEncodingWide, text, length, kEncodingWide)) {}

String::String(const char* text, int length) : data_(StringData::Create(kEncodingNarrow, text, length, kEncodingNarrow)) {}

String::String(StringRef view) : data_(StringData::Create(view.encoding, view.text, -1, view.encoding)) {}

String::String(int encoding, const char16_t* text) : data_(StringData::Create(encoding, text, -1, kEncodingWide)) {}

String::String(int encoding, const char* text) : data_(StringData::Create(encoding, text, -1, kEncodingNarrow)) {}

String::~String() { ReleaseData(); }

// Leaves the string on the static empty block of the same encoding, so it stays usable and later
// assignments still convert into that encoding.
void String::ReleaseData() {
  StringData* data = data_;
  if (data->IsStaticEmpty()) return;
  const int encoding = data->encoding;
  // The acquire-release order makes writes done through other references visible to the thread
  // that drops the last one, before it frees the block.
  if (data->references.fetch_sub(1, std::memory_order_acq_rel) == 1) StringData::Free(data);
  data_ = StringData::Empty(encoding);
}

// Takes over one reference that the caller already holds on data. Anything still needed from the
// old block must be copied out before this call, since the old block may be freed here.
void String::ReplaceData(StringData* data) {
  ReleaseData();
  data_ = data;
}

String& String::operator=(const String& other) {
  if (data_ == other.data_) return *this;
  // The new block is counted before the old one is released, as ReplaceData expects. Strings
  // already sharing a block returned above, so self-assignment changes nothing.
  other.data_->AddReference();
  ReplaceData(other.data_);
  return *this;
}

String& String::operator=(StringRef view) {
  AssignRef(view);
  return *this;
}

// Assignment -------------------------------------------------------------------------------------

void String::AssignText(const void* text, int count, int sourceEncoding) {
  // The new block is complete before the old one is released: the text may lie inside it.
  ReplaceData(StringData::Create(GetEncoding(), text, count, sourceEncoding));
}

void String::AssignWide(const char16_t* text, int count) { AssignText(text, count, kEncodingWide); }

void String::AssignNarrow(const char* text, int count) { AssignText(text, count, kEncodingNarrow); }

void String::AssignRef(StringRef view) { AssignText(view.text, -1, view.encoding); }

void String::FormatWide(const char16_t* format, ...) {
  char16_t buffer[kFormatBufferChars];
  va_list args;
  va_start(args, format);
  // The text is formatted into a local buffer first, so the arguments may point into this string's
  // own text. AssignWide then converts it if the string is narrow.
  const int n = FormatWideV(buffer, kFormatBufferChars, format, args);
  va_end(args);
  AssignWide(buffer, n);
}

void String::FormatNarrow(const char* format, ...) {
  char buffer[kFormatBufferChars];
  va_list args;
  va_start(args, format);
  const int n = FormatNarrowV(buffer, kFormatBufferChars, format, args);
  va_end(args);
  AssignNarrow(buffer, n);
}

void String::AssignModulePath() {
  char16_t path[260];
  const ce::DWORD n = ce::GetModuleFileName(nullptr, path, 260);
  // A result of 0 characters, which the system call gives on failure, leaves the string empty.
  AssignWide(path, static_cast<int>(n));
}

void String::AssignModuleFolder() {
  AssignModulePath();
  // For "\A\B.exe" the last backslash is at index 2, so Mid(0, 3) keeps "\A\".
  const int slash = ReverseFind(u'\\');
  if (slash < 0) {
    AssignWide(u"\\");
  } else {
    const String folder = Mid(0, slash + 1);
    *this = folder;
  }
}

// Appending ----------------------------------------------------------------------------------------

void String::AppendText(const void* text, int sourceEncoding) {
  const int encoding = GetEncoding();
  if (text == nullptr || !IsTextEncoding(encoding)) return;
  // An empty string takes the text as a plain assignment, so its block is sized exactly, without
  // spare room.
  if (GetLength() == 0) {
    AssignText(text, -1, sourceEncoding);
    return;
  }
  const TextIn appended(text, sourceEncoding, encoding);
  const int n = appended.length();  // the full length, however long the text
  if (n == 0) return;
  const int length = GetLength();
  const std::size_t unit = static_cast<std::size_t>(CharSize(encoding));
  // A shared block is never extended in place, even with room to spare, because the other strings
  // would see the change.
  if (data_->capacity - length < n || data_->IsShared()) {
    // Narrow strings get room for one more append of the same size.
    const int capacity = encoding == kEncodingNarrow ? length + n + n : length + n;
    // Narrow "abc" plus "de" gets capacity 3 + 2 + 2 = 7 and length 5; a following "fg" then fits
    // without a new block. The old text and the appended text are both copied before ReplaceData,
    // since the appended text may lie in the old block.
    StringData* grown = StringData::Allocate(encoding, capacity, length + n);
    std::memcpy(grown->text, data_->text, static_cast<std::size_t>(length) * unit);
    std::memcpy(static_cast<char*>(grown->text) + static_cast<std::size_t>(length) * unit, appended.data(),
                static_cast<std::size_t>(n) * unit);
    ReplaceData(grown);
    return;
  }
  char* end = static_cast<char*>(data_->text) + static_cast<std::size_t>(length) * unit;
  // When the source is the tail of this same text, this write covers its terminator. That is why
  // the length was measured beforehand and the new terminator is written last.
  std::memmove(end, appended.data(), static_cast<std::size_t>(n) * unit);
  std::memset(end + static_cast<std::size_t>(n) * unit, 0, unit);
  data_->length = length + n;
}

void String::AppendWide(const char16_t* text) { AppendText(text, kEncodingWide); }

void String::AppendNarrow(const char* text) { AppendText(text, kEncodingNarrow); }

void String::Append(const String& other) {
  if (!IsTextEncoding(other.GetEncoding())) return;
  // Keep the other block alive while appending: it may be this string's own block.
  const String keep(other);
  // keep raises the count, so when a string is appended to itself its block counts as shared and
  // AppendText builds a new one.
  AppendText(keep.data_->text, keep.GetEncoding());
}

void String::AppendRef(StringRef view) { AppendText(view.text, view.encoding); }

String& String::operator+=(StringRef view) {
  AppendRef(view);
  return *this;
}

String& String::operator+=(const String& other) {
  Append(other);
  return *this;
}

String String::Concat(const String& a, const String& b) {
  String result(a);
  result.Append(b);
  return result;
}

String operator+(const String& a, StringRef view) {
  String result(a);
  result.AppendRef(view);
  return result;
}

void String::ConcatInto(int lengthA, const String& a, int lengthB, const String& b, String& target) {
  // Clamping turns negative lengths into 0 and keeps the copies inside the source texts.
  lengthA = std::clamp(lengthA, 0, a.GetLength());
  lengthB = std::clamp(lengthB, 0, b.GetLength());
  if (lengthA == 0 && lengthB == 0) return;
  const int encoding = IsTextEncoding(a.GetEncoding()) ? a.GetEncoding() : kEncodingWide;
  StringData* data = StringData::Allocate(encoding, lengthA + lengthB, lengthA + lengthB);
  CopyChars(a.data_->text, a.GetEncoding(), lengthA, data->text, encoding);
  CopyChars(b.data_->text, b.GetEncoding(), lengthB,
            static_cast<char*>(data->text) + static_cast<std::size_t>(lengthA) * static_cast<std::size_t>(CharSize(encoding)),
            encoding);
  // Comes after both copies, so target may be the same object as a or b.
  target.ReplaceData(data);
}

// Search and access -------------------------------------------------------------------------------

int String::FindFrom(const void* text, int encoding, int start) const {
  const int own = GetEncoding();
  if (text == nullptr || !IsTextEncoding(own)) return -1;
  const TextIn needle(text, encoding, own);
  if (own == kEncodingWide) {
    return FindIn(static_cast<const char16_t*>(data_->text), GetLength(), static_cast<const char16_t*>(needle.data()),
                  needle.length(), start);
  }
  return FindIn(static_cast<const char*>(data_->text), GetLength(), static_cast<const char*>(needle.data()), needle.length(),
                start);
}

int String::Find(StringRef view, int start) const { return FindFrom(view.text, view.encoding, start); }

int String::ReverseFind(char16_t ch) const {
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (GetEncoding() == kEncodingWide) {
      if (static_cast<const char16_t*>(data_->text)[i] == ch) return i;
    } else if (static_cast<const unsigned char*>(data_->text)[i] == (ch & 0xFF)) {
      return i;
    }
  }
  return -1;
}

// The index is not checked and must lie between 0 and the length; the length itself gives the
// terminator, 0. Narrow characters come back as 0 to 255.
unsigned int String::GetAt(int index) const {
  if (GetEncoding() == kEncodingWide) return static_cast<const char16_t*>(data_->text)[index];
  if (GetEncoding() == kEncodingNarrow) return static_cast<const unsigned char*>(data_->text)[index];
  return 0;
}

String String::Mid(int start, int count) const {
  const int length = GetLength();
  if (start < 0 || start >= length || count <= 0) return StringEmpty(GetEncoding());
  // Subtracting from the length, rather than adding start and count, keeps a very large count from
  // overflowing. With length 5, start 3 and count 10 this leaves 2.
  count = std::min(count, length - start);
  const std::size_t offset = static_cast<std::size_t>(start) * static_cast<std::size_t>(CharSize(GetEncoding()));
  return String(StringData::Create(GetEncoding(), static_cast<const char*>(data_->text) + offset, count, GetEncoding()));
}

// Comparison ------------------------------------------------------------------------------------------

int String::CompareWith(const void* text, int encoding, int limit) const {
  const int own = GetEncoding();
  if (!IsTextEncoding(own)) return -1;
  const TextIn other(text, encoding, own);
  if (own == kEncodingWide) {
    const auto* a = static_cast<const char16_t*>(data_->text);
    const auto* b = static_cast<const char16_t*>(other.data());
    for (int i = 0; limit < 0 || i < limit; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
      // Both texts end here together. Without this stop an unlimited comparison of equal texts
      // would run past their terminators.
      if (a[i] == 0) break;
    }
    return 0;
  }
  const auto* a = static_cast<const char*>(data_->text);
  const auto* b = static_cast<const char*>(other.data());
  const int result = limit < 0 ? std::strcmp(a, b) : std::strncmp(a, b, static_cast<std::size_t>(limit));
  // strcmp promises only the sign of its result, so it is reduced to the same three values as the
  // wide branch.
  return (result > 0) - (result < 0);
}

int String::CompareNoCaseWith(const void* text, int encoding, int limit) const {
  const int own = GetEncoding();
  if (!IsTextEncoding(own)) return -1;
  const TextIn other(text, encoding, own);
  if (own == kEncodingWide) {
    const auto* a = static_cast<const char16_t*>(data_->text);
    const auto* b = static_cast<const char16_t*>(other.data());
    return limit < 0 ? CompareWideTextsNoCase(a, b) : CompareWideTextsNoCaseN(a, b, limit);
  }
  const auto* a = static_cast<const char*>(data_->text);
  const auto* b = static_cast<const char*>(other.data());
  return limit < 0 ? CompareTextsNoCase(a, b) : CompareTextsNoCaseN(a, b, limit);
}

int String::Compare(const String& other) const { return CompareWith(other.data_->text, other.GetEncoding(), -1); }

int String::CompareRef(StringRef view) const { return CompareWith(view.text, view.encoding, -1); }

int String::CompareN(const String& other, int n) const {
  // A negative n becomes 0, which compares nothing and gives 0; passed on unchanged it would mean
  // no limit.
  return CompareWith(other.data_->text, other.GetEncoding(), std::max(n, 0));
}

int String::CompareNoCase(const String& other) const {
  return CompareNoCaseWith(other.data_->text, other.GetEncoding(), -1);
}

int String::CompareNoCaseN(const String& other, int n) const {
  return CompareNoCaseWith(other.data_->text, other.GetEncoding(), std::max(n, 0));
}

// Buffer access ------------------------------------------------------------------------------------

const void* String::GetRawData(int encoding) const {
  // Does not convert: asking for the other encoding gives null, so GetWide on a narrow string is
  // null.
  return IsTextEncoding(encoding) && encoding == GetEncoding() ? data_->text : nullptr;
}

// minimum is in characters, without the terminator; a negative one means the current length. In
// the string's own encoding the caller writes straight into the block, in the other one into a
// separate converted copy. Either way ReleaseBuffer has to follow so that the string takes over
// what was written.
void* String::GetBuffer(int encoding, int minimum) {
  const int own = GetEncoding();
  if (!IsTextEncoding(encoding) || !IsTextEncoding(own)) return nullptr;
  const int length = GetLength();
  if (minimum < 0) {
    if (length == 0) return g_zeroText;  // read-only: nothing may be written into it
    minimum = length;
  }
  const std::size_t unit = static_cast<std::size_t>(CharSize(own));
  if (encoding == own) {
    if (length >= minimum && !data_->IsShared()) return data_->text;
    // The private block's length is the whole requested size, so that ReleaseBuffer finds text
    // to take even when the string was empty.
    const int size = std::max(minimum, length);
    StringData* block = StringData::Allocate(own, size, size);
    std::memcpy(block->text, data_->text, static_cast<std::size_t>(length) * unit);
    ReplaceData(block);
    return data_->text;
  }
  int size = std::max(minimum, length);
  if (own == kEncodingNarrow) size = std::max(minimum, length + 1);
  // The conversion buffer hangs on the block: the block must be this string's own, never a shared
  // one and never the process-wide empty block.
  if (data_->IsShared() || data_->IsStaticEmpty()) {
    // Length stays that of the real text here, because the caller writes into the converted copy
    // and not into this block.
    StringData* block = StringData::Allocate(own, std::max(size, length), length);
    std::memcpy(block->text, data_->text, static_cast<std::size_t>(length) * unit);
    ReplaceData(block);
  }
  ::operator delete(data_->converted);  // a second GetBuffer without ReleaseBuffer replaces the first
  void* converted = ZeroAllocate(size + 1, encoding);
  CopyChars(data_->text, own, length, converted, encoding);
  data_->converted = converted;
  data_->convertedCapacity = size;
  return converted;
}

void String::ReleaseBuffer(int encoding, int newLength) {
  const int own = GetEncoding();
  if (!IsTextEncoding(encoding) || !IsTextEncoding(own)) return;
  const int length = GetLength();
  if ((length == 0 && data_->converted == nullptr) || data_->IsShared()) return;
  if (encoding == own) {
    // After GetBuffer with minimum 8 on an empty string and "abc" written into it, the length goes
    // from 8 to the measured 3 while the capacity stays 8.
    if (newLength < 0) newLength = TextLength(data_->text, own);
    // The block has room for capacity + 1 characters, so this limit keeps the terminator written
    // below inside it.
    newLength = std::min(newLength, data_->capacity);
    if (length == 0 && newLength == 0) return;
    std::memset(static_cast<char*>(data_->text) + static_cast<std::size_t>(newLength) * static_cast<std::size_t>(CharSize(own)), 0,
                static_cast<std::size_t>(CharSize(own)));
    data_->length = newLength;
    return;
  }
  void* converted = data_->converted;
  if (converted == nullptr) return;
  const int convertedCapacity = data_->convertedCapacity;
  // Detached before AssignText, which may free the old block together with its conversion buffer;
  // the delete at the end would then free the same memory twice.
  data_->converted = nullptr;
  data_->convertedCapacity = 0;
  if (newLength < 0) newLength = TextLength(converted, encoding);
  newLength = std::min(newLength, convertedCapacity);
  if (!(length == 0 && newLength == 0)) AssignText(converted, newLength, encoding);
  ::operator delete(converted);
}

void String::GrowCapacity(int n) {
  const int own = GetEncoding();
  // Never shrinks, and a shared block that is already large enough stays shared. Reserving on a
  // static empty block moves the string to a heap block of length 0.
  if (!IsTextEncoding(own) || data_->capacity >= n) return;
  StringData* block = StringData::Allocate(own, n, GetLength());
  std::memcpy(block->text, data_->text, static_cast<std::size_t>(GetLength()) * static_cast<std::size_t>(CharSize(own)));
  // Has to come before ReplaceData, which may free the old block and a conversion buffer still
  // attached to it.
  MoveConvertedCopy(block);
  ReplaceData(block);
}

void* String::CopyTo(int encoding, void* buffer, int bufferChars) const {
  if (!IsTextEncoding(encoding)) return nullptr;
  if (buffer == nullptr || bufferChars <= 0) return buffer;
  // bufferChars includes the terminator: with 4, "abcdef" is stored as "abc" and a zero. A null
  // buffer or a size below 1 is returned without any write.
  const int n = std::min(bufferChars - 1, GetLength());
  CopyChars(data_->text, GetEncoding(), n, buffer, encoding);
  std::memset(static_cast<char*>(buffer) + static_cast<std::size_t>(n) * static_cast<std::size_t>(CharSize(encoding)), 0,
              static_cast<std::size_t>(CharSize(encoding)));
  return buffer;
}

void String::MakeUnique() {
  // Static empty blocks have count 0 and leave here too. A new block is sized to the text, so
  // spare capacity is not carried over.
  if (!data_->IsShared()) return;
  const int own = GetEncoding();
  StringData* block = StringData::Allocate(own, GetLength(), GetLength());
  std::memcpy(block->text, data_->text, static_cast<std::size_t>(GetLength()) * static_cast<std::size_t>(CharSize(own)));
  MoveConvertedCopy(block);
  ReplaceData(block);
}

void String::MoveConvertedCopy(StringData* block) {
  // A pending conversion buffer belongs to the string that asked for it, so it moves along with
  // that string's new block (exactly one block owns it and frees it).
  if (data_->IsStaticEmpty()) return;
  block->converted = data_->converted;
  block->convertedCapacity = data_->convertedCapacity;
  data_->converted = nullptr;
  data_->convertedCapacity = 0;
}

void String::MakeUpper() {
  // Without a private block the in-place changes below would show up in every string sharing it.
  MakeUnique();
  const int length = GetLength();
  if (GetEncoding() == kEncodingWide) {
    auto* text = static_cast<char16_t*>(data_->text);
    for (int i = 0; i < length; ++i) text[i] = ToUpperWide(text[i]);
  } else if (GetEncoding() == kEncodingNarrow) {
    auto* text = static_cast<unsigned char*>(data_->text);
    for (int i = 0; i < length; ++i) text[i] = ToUpperLatin1(text[i]);
  }
}

std::ostream& operator<<(std::ostream& out, const String& s) {
  if (s.GetEncoding() == kEncodingNarrow) return out << "narrow \"" << s.GetNarrow() << '"';
  if (s.GetEncoding() != kEncodingWide) return out << "(no encoding)";
  std::string utf8;
  for (const char16_t* p = s.GetWide(); *p != 0; ++p) {
    const unsigned int c = *p;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: 0xE9 becomes C3 A9. The branch below makes three, so 0x20AC becomes E2 82 AC.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out << "wide \"" << utf8 << '"';
}

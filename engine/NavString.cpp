/*
 * Implements a text that owns its buffer and carries an encoding, a capacity in bytes and a cached
 * length. The string, view and C-string forms of adding, inserting and replacing narrow down to
 * AddChars, InsertChars and ReplaceChars, which check the encoding, make room and then write. A
 * negative length_ means unknown, and GetLength measures it again. Source texts may lie in the
 * string's own buffer, so they are copied before that buffer moves or changes.
 */
#include "engine/NavString.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

NavString::NavString() = default;

NavString::NavString(const NavString& other) {
  text_.encoding = other.text_.encoding;
  Append(other);
}

NavString::NavString(const char* text) {
  text_.encoding = kEncodingSingleByte;
  AppendCStr(text);
}

NavString::NavString(TextView view, int count) { AppendView(view, count); }

NavString& NavString::operator=(const NavString& other) {
  if (&other != this) Assign(other);
  return *this;
}

NavString::~NavString() { Free(); }

// Unlike Truncate(0), this also gives up the buffer and the encoding, so the next text added sets
// the encoding anew.
void NavString::Free() {
  FreeBuffer(text_.data);
  text_.data = nullptr;
  text_.encoding = kEncodingNone;
  capacity_ = 0;
  length_ = 0;
}

char* NavString::AllocBuffer(int size) { return size > 0 ? new char[static_cast<std::size_t>(size)] : nullptr; }

void NavString::FreeBuffer(char* buffer) { delete[] buffer; }

// A negative count takes the whole text, while a positive one includes the terminator: count 4 on
// "Main St" gives min(3, 7) = 3 characters, and count 1 gives none.
int NavString::ViewChars(TextView view, int count) {
  if (view.data == nullptr || count == 0) return 0;
  const int length = CharCodec::For(view.encoding).Length(view.data);
  if (count < 0) return length;
  return std::min(count - 1, length);
}

bool NavString::Holds(const char* text) const {
  // std::less orders unrelated pointers reliably, which the built-in comparison does not promise.
  // The range is half open: the address just past the buffer is outside.
  const std::less<const char*> before;
  return text_.data != nullptr && text != nullptr && !before(text, text_.data) && before(text, text_.data + capacity_);
}

// --- adding -------------------------------------------------------------------------------------

int NavString::AddChars(const char* text, int chars, int encoding) {
  if (CheckEncoding(encoding)) return kEncodingMismatch;
  const int length = GetLength();
  // The extra 1 is the terminator. A text that does not fit is refused whole, before anything
  // changes.
  if (length + chars + 1 > kMaxByteSize) return kTextCut;
  // Adopted even when chars is 0, so adding an empty text can fix the encoding.
  if (text_.encoding == kEncodingNone) text_.encoding = encoding;
  if (chars > 0) {
    // The added text may lie in this string's own buffer, which growing frees: keep a copy then.
    const bool own = Holds(text);
    const std::string kept = own ? std::string(text, static_cast<std::size_t>(chars)) : std::string();
    if (own) text = kept.data();
    EnsureCapacity(length + chars + 1);
    std::memcpy(text_.data + length, text, static_cast<std::size_t>(chars));
    Codec().TerminateAt(text_.data, length + chars);
    length_ = static_cast<std::int16_t>(length + chars);
  }
  return kOk;
}

int NavString::AppendView(TextView view, int count) {
  return AddChars(view.data, ViewChars(view, count), view.encoding);
}

int NavString::Append(const NavString& other) {
  if (&other == this) {
    const NavString copy(other);
    return Append(copy);
  }
  return AppendView(other.View());
}

int NavString::AppendCStr(const char* text) { return AppendView(TextView::Of(text)); }

NavString& NavString::operator+=(const NavString& other) {
  Append(other);
  return *this;
}

NavString& NavString::operator+=(const char* text) {
  AppendCStr(text);
  return *this;
}

NavString NavString::Concat(const NavString& other) const {
  NavString result(*this);
  result.Append(other);
  return result;
}

int NavString::Assign(const NavString& other) {
  if (&other == this) return kOk;
  // Tested before the old text is dropped, so a mismatch leaves the string as it was. A source
  // without encoding is let past this test.
  if (CheckEncoding(other.text_.encoding) && other.text_.encoding != kEncodingNone) return kEncodingMismatch;
  Truncate(0);
  return Append(other);
}

int NavString::AssignCStr(const char* text) {
  if (CheckEncoding(kEncodingSingleByte)) return kEncodingMismatch;
  if (Holds(text)) {  // emptying the string first would lose the text
    const std::string copy(text);
    // The copy lies outside the buffer, so the nested call goes straight on to the append.
    return AssignCStr(copy.c_str());
  }
  Truncate(0);
  return AppendCStr(text);
}

// --- length and capacity ------------------------------------------------------------------------

int NavString::GetLength() {
  if (text_.data == nullptr) return 0;
  if (length_ < 0) length_ = static_cast<std::int16_t>(Codec().Length(text_.data));
  return length_;
}

// The const counterpart of GetLength: it measures an unknown length but cannot store it, so
// repeated calls measure again.
int NavString::PeekLength() const {
  if (text_.data == nullptr) return 0;
  return length_ >= 0 ? length_ : Codec().Length(text_.data);
}

// Can shorten but not extend. The buffer and its capacity stay, so refilling up to the old size
// needs no allocation.
int NavString::Truncate(int length) {
  const int current = GetLength();
  if (length == current) return kOk;
  if (length > current || length < 0) return kOutOfRange;
  if (text_.data == nullptr) return length == 0 ? kOk : kOutOfRange;
  length_ = static_cast<std::int16_t>(length);
  text_.data[length] = '\0';
  return kOk;
}

// Sets the capacity exactly, up or down; a negative request counts as 0. The size includes the
// terminator, so 11 bytes hold 10 characters. Shrinking to 0 or 1 releases the buffer, as no
// character would fit.
int NavString::Reserve(int capacity) {
  capacity = std::max(capacity, 0);
  if (capacity == capacity_) return kOk;
  if (capacity > kMaxByteSize) return kTextCut;
  if (capacity > capacity_) {
    char* buffer = AllocBuffer(capacity);
    // A fresh buffer is filled with a recognisable byte so that reading past the text shows.
    std::memset(buffer, 0xDF, static_cast<std::size_t>(capacity));
    // Measures with strlen instead of length_, which may be unknown at this point. The copy takes
    // the terminator along.
    if (text_.data != nullptr) std::memcpy(buffer, text_.data, std::strlen(text_.data) + 1);
    else buffer[0] = '\0';
    FreeBuffer(text_.data);
    text_.data = buffer;
    capacity_ = static_cast<std::uint16_t>(capacity);
    return kOk;
  }
  int result = kOk;
  char* buffer = capacity > 1 ? AllocBuffer(capacity) : nullptr;
  if (buffer != nullptr) {
    const bool fitted = text_.data == nullptr || CharCodec::For(kEncodingSingleByte).CopyBounded(buffer, text_.data, capacity);
    if (text_.data == nullptr) buffer[0] = '\0';
    if (!fitted) {
      // How much of the text remained is the codec's decision, so the old length no longer holds.
      length_ = -1;
      result = kTextCut;
    }
  } else if (text_.data != nullptr && text_.data[0] != '\0') {
    result = kTextCut;
  }
  FreeBuffer(text_.data);
  text_.data = buffer;
  capacity_ = static_cast<std::uint16_t>(buffer != nullptr ? capacity : 0);
  if (buffer == nullptr) length_ = 0;
  return result;
}

// Does not shrink, and grows to just the size asked for, so a series of small appends reallocates
// each time unless Reserve was called first. Growing invalidates pointers into the old buffer.
int NavString::EnsureCapacity(int capacity) { return capacity_ < capacity ? Reserve(capacity) : kOk; }

// --- insert, erase, overwrite -------------------------------------------------------------------

int NavString::InsertChars(int position, const char* text, int chars, int encoding) {
  if (CheckEncoding(encoding)) return kEncodingMismatch;
  const int length = GetLength();
  if (position < 0 || position > length) return kOutOfRange;
  if (chars > 0) {
    if (length + chars + 1 > kMaxByteSize) return kTextCut;
    // The inserted text may lie inside this string's own buffer: keep a copy.
    const std::string inserted(text, static_cast<std::size_t>(chars));
    EnsureCapacity(length + chars + 1);
    // Opens the gap by moving the tail with its terminator; the ranges can overlap, hence memmove.
    // Inserting "XY" at 1 into "abc" moves 3 bytes from 1 to 3 and gives "aXYbc". In a string that
    // had no buffer, Reserve has just written the terminator that is moved.
    std::memmove(text_.data + position + chars, text_.data + position, static_cast<std::size_t>(length - position + 1));
    std::memcpy(text_.data + position, inserted.data(), inserted.size());
    length_ = static_cast<std::int16_t>(length + chars);
  }
  // Set last, so a refused insertion does not leave an encoding behind.
  if (text_.encoding == kEncodingNone) text_.encoding = encoding;
  return kOk;
}

int NavString::InsertView(int position, TextView view, int count) {
  return InsertChars(position, view.data, ViewChars(view, count), view.encoding);
}

int NavString::Insert(int position, const NavString& other) { return InsertView(position, other.View()); }

int NavString::InsertCStr(int position, const char* text) { return InsertView(position, TextView::Of(text)); }

int NavString::Erase(int position, int count) {
  const int length = GetLength();
  // Comparing count with length - position avoids the sum position + count, which could overflow.
  if (position < 0 || count < 0 || position > length || count > length - position) return kOutOfRange;
  if (count == 0) return kOk;
  // Closes the gap, terminator included: erasing 2 at 1 from "abcde" moves 5 - 1 - 2 + 1 = 3 bytes
  // and leaves "ade".
  std::memmove(text_.data + position, text_.data + position + count, static_cast<std::size_t>(length - position - count + 1));
  length_ = static_cast<std::int16_t>(length - count);
  return kOk;
}

int NavString::Overwrite(int position, TextView view, int count) {
  if (CheckEncoding(view.encoding)) return kEncodingMismatch;
  const int chars = ViewChars(view, count);
  const int length = GetLength();
  if (position < 0 || position > length) return kOutOfRange;
  // Erase shifts the buffer the view may point into, so the new characters are saved first.
  const std::string copy(view.data != nullptr ? view.data : "", static_cast<std::size_t>(chars));
  // Removes as many characters as come in, but not past the end, so a longer text extends the
  // string: "WXYZ" at 3 of "abcde" erases min(4, 2) = 2 and gives "abcWXYZ".
  Erase(position, std::min(chars, length - position));
  return InsertChars(position, copy.data(), chars, view.encoding);
}

int NavString::ReplaceAt(int position, const NavString& other) { return Overwrite(position, other.View()); }

// --- parts --------------------------------------------------------------------------------------

NavString NavString::Mid(int position, int count) const {
  NavString result;
  result.text_.encoding = text_.encoding;
  const int length = PeekLength();
  // A range that is not wholly inside gives an empty string, not a shortened part: Left(10) of a
  // 4-character text is empty, and so is Right(10), whose position becomes -6.
  if (count <= 0 || position < 0 || position > length || count > length - position) return result;
  result.AddChars(text_.data + position, count, text_.encoding);
  return result;
}

NavString NavString::Left(int count) const { return Mid(0, count); }

NavString NavString::MidFrom(int position) const { return Mid(position, PeekLength() - position); }

NavString NavString::Right(int count) const { return Mid(PeekLength() - count, count); }

// --- replace ------------------------------------------------------------------------------------

int NavString::ReplaceChars(const char* a, int la, const char* b, int lb, int encoding) {
  if (CheckEncoding(encoding)) return kEncodingMismatch;
  if (text_.data == nullptr || a == nullptr || la <= 0) return kOk;
  // Both texts may lie in this string's buffer, which the replacement rewrites.
  const std::string from(a, static_cast<std::size_t>(la));
  const std::string to(b != nullptr ? b : "", static_cast<std::size_t>(b != nullptr ? lb : 0));
  // A null b has become length 0 here, so it takes the shorter branch and deletes the occurrences.
  lb = static_cast<int>(to.size());
  const CharCodec& codec = Codec();
  if (la == lb) {
    codec.ReplaceSameLength(text_.data, from.data(), la, to.data());
  } else if (lb < la) {
    codec.ReplaceShorter(text_.data, from.data(), la, to.data(), lb);
  } else {
    const int occurrences = codec.CountOccurrences(text_.data, from.data(), la);
    if (occurrences == 0) return kOk;
    // The final size must be known before the buffer grows: "St" to "Street" with 3 occurrences
    // adds (6 - 2) * 3 = 12 bytes.
    const int needed = GetByteSize() + (lb - la) * occurrences;
    if (needed > kMaxByteSize) return kTextCut;
    EnsureCapacity(needed);
    codec.ReplaceLonger(text_.data, from.data(), la, to.data(), lb, occurrences);
  }
  // The new length is not tracked through the codec's work, so the next GetLength measures it.
  length_ = -1;
  return kOk;
}

int NavString::ReplaceView(TextView a, int la, TextView b, int lb) {
  // A null b is exempt, since it has no text whose encoding could clash.
  if (a.encoding != b.encoding && b.data != nullptr) return kEncodingMismatch;
  const int aLength = CharCodec::For(a.encoding).Length(a.data);
  const int bLength = CharCodec::For(b.encoding).Length(b.data);
  // Unlike in ViewChars, a count here does not include the terminator: 3 means three characters.
  la = la < 0 ? aLength : std::min(la, aLength);
  lb = lb < 0 ? bLength : std::min(lb, bLength);
  return ReplaceChars(a.data, la, b.data, lb, a.encoding);
}

int NavString::Replace(const NavString& a, const NavString& b) { return ReplaceView(a.View(), -1, b.View(), -1); }

int NavString::ReplaceCStr(const char* a, const char* b) { return ReplaceView(TextView::Of(a), -1, TextView::Of(b), -1); }

// --- queries ------------------------------------------------------------------------------------

int NavString::CountOccurrences(TextView view, int length) const {
  if (text_.data == nullptr || view.data == nullptr) return 0;
  const int viewLength = CharCodec::For(view.encoding).Length(view.data);
  length = length < 0 ? viewLength : std::min(length, viewLength);
  return Codec().CountOccurrences(text_.data, view.data, length);
}

int NavString::FindChar(char ch, int from) const { return text_.data != nullptr ? Codec().FindChar(text_.data, ch, from) : -1; }

int NavString::CompareView(TextView view) const {
  // A string without encoding compares with the view's codec, so an empty string is "" to it.
  const CharCodec& codec = CharCodec::For(text_.encoding != kEncodingNone ? text_.encoding : view.encoding);
  return codec.Compare(text_.data, view.data);
}

int NavString::CompareWith(const NavString& other) const { return CompareView(other.View()); }

int NavString::CompareCStr(const char* text) const { return CompareView(TextView::Of(text)); }

bool NavString::EqualsView(TextView view, int count) const {
  const int chars = ViewChars(view, count);
  if (chars != PeekLength()) return false;
  if (chars == 0) return true;
  return std::strncmp(text_.data, view.data, static_cast<std::size_t>(chars)) == 0;
}

bool NavString::Equals(const NavString& other) const { return EqualsView(other.View()); }

bool NavString::EqualsCStr(const char* text) const { return EqualsView(TextView::Of(text)); }

void NavString::MakeUpper() {
  if (text_.data != nullptr) Codec().UpperCase(text_.data);
}

int NavString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatV(format, args);
  va_end(args);
  return result;
}

int NavString::FormatV(const char* format, va_list args) {
  if (CheckEncoding(kEncodingSingleByte)) return kEncodingMismatch;
  if (text_.encoding == kEncodingNone) text_.encoding = kEncodingSingleByte;
  // An argument may be this string's own text: format beside it, then copy.
  char formatted[kFormatLimit + 1] = {};
  Codec().FormatV(formatted, kFormatLimit + 1, format != nullptr ? format : "", args);
  EnsureCapacity(kFormatLimit + 1);
  std::memcpy(text_.data, formatted, std::strlen(formatted) + 1);
  length_ = -1;
  return kOk;
}

std::uint32_t NavString::Hash() const {
  std::uint32_t h = 0;
  if (text_.data == nullptr) return h;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text_.data); *p != 0; ++p) h = h * 31 + *p;
  return h;
}

std::ostream& operator<<(std::ostream& os, const NavString& text) {
  return os << '"' << text.CStr() << "\" (encoding " << text.GetEncoding() << ')';
}

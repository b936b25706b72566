/*
 * Implements a copy-on-write string whose only field points at the characters, directly behind the
 * header of their block. Copying normally adds a reference to the block. Writing goes through
 * PrepareWrite, which provides an unshared block that is large enough, and then SetLength, which
 * stores the length and the terminator. Callers that fill the buffer themselves follow the same
 * order with GetBuffer and ReleaseBuffer. An empty string points at its manager's nil block, so
 * the pointer can be used without a null check.
 */
#include "foundation/audiomanager_src/util/UtCStringEx.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/Text.h"

namespace {

// Counts code units, not letters. The text must not be null; callers check that first.
template <class Char>
int TextLength(const Char* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

template <class Char>
UtCStringExT<Char>::UtCStringExT() {
  InitEmpty(UtStringMgr::Global());
}

template <class Char>
UtCStringExT<Char>::UtCStringExT(UtStringMgr* manager) {
  InitEmpty(manager);
}

template <class Char>
UtCStringExT<Char>::UtCStringExT(const UtCStringExT& other) {
  CopyConstruct(other);
}

template <class Char>
UtCStringExT<Char>& UtCStringExT<Char>::operator=(const UtCStringExT& other) {
  if (this != &other) {
    UtStringData* old = Data();
    CopyConstruct(other);
    // Released only after the new block is attached: if both strings share one block, its count
    // goes up before it goes down and cannot reach zero in between.
    old->Release();
  }
  return *this;
}

template <class Char>
UtCStringExT<Char>::~UtCStringExT() {
  Data()->Release();
}

// Steps back from the characters to the header, so chars_ must point at the start of a block's
// characters, never into the middle.
template <class Char>
UtStringData* UtCStringExT<Char>::Data() const {
  return reinterpret_cast<UtStringData*>(reinterpret_cast<char*>(chars_) - sizeof(UtStringData));
}

// Changes the pointer only. Taking and releasing references is left to the caller.
template <class Char>
void UtCStringExT<Char>::Attach(UtStringData* data) {
  chars_ = static_cast<Char*>(data->Chars());
}

template <class Char>
void UtCStringExT<Char>::InitEmpty(UtStringMgr* manager) {
  if (!UT_ASSERT(manager != nullptr)) manager = UtStringMgr::Global();
  Attach(manager->GetNilString());
}

// Overwrites the pointer without releasing the old block, so an assignment has to save that block
// first. When no copy can be allocated, the string ends up empty.
template <class Char>
void UtCStringExT<Char>::CopyConstruct(const UtCStringExT& other) {
  UtStringData* source = other.Data();
  UtStringMgr* manager = source->manager->Clone();
  if (!source->IsLocked() && manager == source->manager) {
    source->AddRef();
    Attach(source);
    return;
  }
  // A locked block, or one of a manager that cannot share it: copy the characters.
  UtStringData* copy = manager ? manager->Allocate(source->length, sizeof(Char)) : nullptr;
  if (!copy) {
    InitEmpty(UtStringMgr::Global());
    return;
  }
  std::memcpy(copy->Chars(), source->Chars(), (static_cast<std::size_t>(source->length) + 1) * sizeof(Char));
  copy->length = source->length;
  Attach(copy);
}

template <class Char>
Char* UtCStringExT<Char>::PrepareWrite(int chars) {
  UtStringData* data = Data();
  // The nil block counts as shared, so an empty string always gets a block of its own here.
  const bool shared = data->IsShared();
  if (shared) {
    // The present text must fit even if less is asked for: with length 10 and a request for 2, the
    // new block has room for 10.
    const int size = chars > data->length ? chars : data->length;
    UtStringData* copy = data->manager->Allocate(size, sizeof(Char));
    if (!copy) return nullptr;
    std::memcpy(copy->Chars(), data->Chars(), (static_cast<std::size_t>(data->length) + 1) * sizeof(Char));
    copy->length = data->length;
    Attach(copy);
    // The old block is the source of the copy, so its reference is given up last.
    data->Release();
    return chars_;
  }
  if (data->capacity < chars) {
    // Growing beyond the request saves moves when text is added bit by bit: capacity 7 and a
    // request for 8 asks for 14.
    const int grown = data->capacity < 257 ? 2 * data->capacity : data->capacity + 256;
    UtStringData* resized = data->manager->Reallocate(data, chars > grown ? chars : grown, sizeof(Char));
    if (!resized) return nullptr;  // the old block stays
    Attach(resized);
  }
  return chars_;
}

// Keeps the text and its length. After writing, the caller has to set the length with
// ReleaseBuffer or SetLength. On null the string is unchanged.
template <class Char>
Char* UtCStringExT<Char>::GetBuffer(int chars) {
  if (!UT_ASSERT(chars >= 0)) return nullptr;
  return PrepareWrite(chars);
}

// Writes straight into the block without unsharing it, so PrepareWrite must have run before. A
// length equal to the capacity is allowed, since the block has one more place for the terminator.
template <class Char>
void UtCStringExT<Char>::SetLength(int length) {
  UtStringData* data = Data();
  if (!UT_ASSERT(length >= 0 && length <= data->capacity)) return;
  data->length = length;
  chars_[length] = 0;
}

template <class Char>
void UtCStringExT<Char>::ReleaseBuffer(int length) {
  // The search stops at the capacity, so a buffer filled to the end without a terminator gets the
  // full capacity as its length.
  if (length < 0) {
    const int capacity = Data()->capacity;
    length = 0;
    while (length < capacity && chars_[length]) ++length;
  }
  SetLength(length);
}

template <class Char>
Char* UtCStringExT<Char>::GetBufferSetLength(int length) {
  Char* buffer = GetBuffer(length);
  if (buffer) SetLength(length);
  return buffer;
}

template <class Char>
void UtCStringExT<Char>::Empty() {
  UtStringData* data = Data();
  if (data->length == 0) return;
  // A locked block has to stay with its string, so only its length is cut.
  if (data->IsLocked()) {
    SetLength(0);
    return;
  }
  // Read before the release, which may free the block holding this field.
  UtStringMgr* manager = data->manager;
  data->Release();
  Attach(manager->GetNilString());
}

template <class Char>
void UtCStringExT<Char>::SetStringChecked(const Char* text, int length) {
  if (!text || length == 0) {
    Empty();
    return;
  }
  // Measured before PrepareWrite, as the text may lie in the block that call gives up.
  if (length < 0) length = TextLength(text);
  const Char* begin = chars_;
  const Char* end = chars_ + Data()->capacity + 1;
  if (text >= begin && text < end) {
    // The text lies in our own buffer, which PrepareWrite may move: keep its offset.
    const std::size_t offset = static_cast<std::size_t>(text - begin);
    if (!PrepareWrite(length)) return;
    // The ranges can overlap, as when characters 4 to 6 move to 0 to 2, so memcpy would not do.
    std::memmove(chars_, chars_ + offset, static_cast<std::size_t>(length) * sizeof(Char));
  } else {
    if (!PrepareWrite(length)) return;
    std::memcpy(chars_, text, static_cast<std::size_t>(length) * sizeof(Char));
  }
  SetLength(length);
}

template <class Char>
void UtCStringExT<Char>::AssignText(const Char* text, int length) {
  SetStringChecked(text, length);
}

template <class Char>
void UtCStringExT<Char>::SetString(const char16_t* text, int length) {
  if (!text || length == 0) {
    Empty();
    return;
  }
  if (length < 0) length = TextLength(text);
  if constexpr (std::is_same_v<Char, char16_t>) {
    SetStringChecked(text, length);
  } else {
    // The first call only measures. The length is passed explicitly, so the terminator is not
    // counted; SetLength adds it later.
    const int needed = ce::WideCharToMultiByte(ce::CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    Char* buffer = needed > 0 ? GetBuffer(needed) : nullptr;
    // If nothing can be converted or no buffer is available, the old text stays.
    if (!buffer) return;
    const int written = ce::WideCharToMultiByte(ce::CP_ACP, 0, text, length, buffer, needed, nullptr, nullptr);
    SetLength(written > 0 ? written : 0);
  }
}

template <class Char>
int UtCStringExT<Char>::Replace(const Char* oldText, const Char* newText) {
  if (!oldText || !*oldText) return 0;
  const int oldLength = TextLength(oldText);
  const int newLength = newText ? TextLength(newText) : 0;
  // The result is built completely outside the string's block, so oldText and newText may point
  // into this string.
  const std::basic_string<Char> source(chars_, static_cast<std::size_t>(GetLength()));
  std::basic_string<Char> result;
  int count = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = source.find(oldText, from, static_cast<std::size_t>(oldLength));
    if (at == std::basic_string<Char>::npos) break;
    result.append(source, from, at - from);
    if (newLength > 0) result.append(newText, static_cast<std::size_t>(newLength));
    // Matches do not overlap: "aa" is found once in "aaa" and the last "a" is kept.
    from = at + static_cast<std::size_t>(oldLength);
    ++count;
  }
  // Without a match the block is not touched, so a shared one stays shared.
  if (count == 0) return 0;
  result.append(source, from, std::basic_string<Char>::npos);
  SetStringChecked(result.data(), static_cast<int>(result.size()));
  if (result.empty()) Empty();
  return count;
}

// The member bodies are visible only in this source, so the two forms that the header declares
// extern are generated here.
template class UtCStringExT<char16_t>;
template class UtCStringExT<char>;

/*
 * Holds the first line and the fields of one HTTP head as heap texts. Parse drops the old content,
 * cuts the text at its line ends and passes each copied name and value to SetValue, which
 * lower-cases the name and hands both to the map in a new entry. Look-ups compare exact bytes, so
 * callers ask with lower-case names.
 */
#include "foundation/HttpHeaders.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/TextFunctions.h"

namespace {

char* CopyRange(const char* begin, const char* end) {
  const auto length = static_cast<std::size_t>(end - begin);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, begin, length);
  copy[length] = 0;
  return copy;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

HttpHeaders::~HttpHeaders() { Clear(); }

void HttpHeaders::Clear() {
  map_.Clear();
  std::free(firstLine_);
  firstLine_ = nullptr;
}

void HttpHeaders::SetFirstLine(const char* text) {
  std::free(firstLine_);
  firstLine_ = DuplicateText(text);
}

const char* HttpHeaders::GetValue(const char* name) const {
  const HeaderEntry* entry = map_.Get(name);
  return entry != nullptr ? entry->GetValue() : nullptr;
}

void HttpHeaders::SetValue(char* name, char* value) {
  // Ownership of value has already passed here, so it is freed even though nothing is stored.
  if (name == nullptr) {
    std::free(value);
    return;
  }
  for (char* p = name; *p != 0; ++p) *p = static_cast<char>(ToLowerLatin1(static_cast<unsigned char>(*p)));
  auto* entry = new (std::nothrow) HeaderEntry(name, value);
  if (entry == nullptr) {
    std::free(name);
    std::free(value);
    return;
  }
  map_.Set(entry);
}

void HttpHeaders::GetNext(MapPosition& position, const char*& name, const char*& value) const {
  name = nullptr;
  value = nullptr;
  const HeaderEntry* entry = map_.GetNext(position);
  if (entry == nullptr) return;
  name = entry->GetName();
  value = entry->GetValue();
}

void HttpHeaders::Parse(const char* text) {
  Clear();
  if (text == nullptr) return;
  const char* p = text;
  if (p[0] == '\r' && p[1] == '\n') p += 2;

  const char* lineEnd = std::strpbrk(p, "\r\n");
  if (lineEnd == nullptr) lineEnd = p + std::strlen(p);
  if (lineEnd == p) return;
  char* first = CopyRange(p, lineEnd);
  std::free(firstLine_);
  firstLine_ = first;
  const char* next = std::strstr(p, "\r\n");
  if (next == nullptr) return;
  p = next + 2;

  while (*p != 0 && *p != '\r') {
    // Guarantees that the search from nameEnd finds a colon: nameEnd stops at or before the first
    // one after p.
    if (std::strchr(p, ':') == nullptr) return;
    const char* nameEnd = p;
    while (*nameEnd != 0 && *nameEnd != ':' && !IsBlankOrTab(*nameEnd)) ++nameEnd;
    const char* colon = std::strchr(nameEnd, ':');
    const char* valueStart = colon + 1;
    while (IsBlankOrTab(*valueStart)) ++valueStart;
    // The value ends at the first line end that no blank or tab continues.
    const char* valueEnd = valueStart;
    // A line end followed by a blank or tab belongs to the value: in "a\r\n b\r\n" the first match
    // is skipped, the second ends the value, and the inner line end and blank stay in the copy. A
    // value without a closing line end is not stored.
    for (;;) {
      valueEnd = std::strstr(valueEnd, "\r\n");
      if (valueEnd == nullptr) return;
      if (!IsBlankOrTab(valueEnd[2])) break;
      valueEnd += 2;
    }
    char* name = CopyRange(p, nameEnd);
    char* value = CopyRange(valueStart, valueEnd);
    if (name == nullptr || value == nullptr) {
      std::free(name);
      std::free(value);
      return;
    }
    SetValue(name, value);
    p = valueEnd + 2;
  }
}

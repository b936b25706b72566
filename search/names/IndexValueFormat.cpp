/*
 * Decodes the value of an index record into a caller's buffer, joins heap texts and fills integer
 * pairs; the three functions share no state and need no order of calls.
 */
#include "search/names/IndexValueFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint32_t kFormAt = 10;
constexpr std::uint32_t kValueAt = 11;
}  // namespace

int FormatIndexValue(const std::uint8_t* record, std::uint32_t recordSize, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = 0;
  // Byte 10 must exist. The test also keeps the subtraction for available from wrapping, since
  // recordSize is then at least 11.
  if (record == nullptr || recordSize <= kFormAt) return 0;
  const std::uint32_t form = record[kFormAt] & 0x0F;
  const std::uint32_t length = record[kFormAt] >> 4;
  const std::uint8_t* value = record + kValueAt;
  const std::uint32_t available = recordSize - kValueAt;
  if (form <= 2) {
    const std::uint32_t bytes = form + 2;
    if (bytes > available) return 0;
    std::uint32_t number = 0;
    // Low byte first: form 1 with the bytes 39 30 01 (hex) gives 0x013039, written as 77881. The
    // length bits play no part in the numeric forms.
    for (std::uint32_t i = 0; i < bytes; ++i) number |= static_cast<std::uint32_t>(value[i]) << (8 * i);
    char text[16];
    std::snprintf(text, sizeof text, "%u", number);
    std::snprintf(buffer, static_cast<std::size_t>(capacity), "%s", text);
    return static_cast<int>(std::strlen(buffer));
  }
  if (form != 3 || length > available) return 0;
  const std::uint32_t count = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(capacity - 1));
  std::memcpy(buffer, value, count);
  buffer[count] = 0;
  // A text with an early terminator ends there.
  return static_cast<int>(std::strlen(buffer));
}

char* ConcatAndFree(char* first, const char* second, const char* separator) {
  const char* a = first != nullptr ? first : "";
  const char* b = second != nullptr ? second : "";
  const char* s = a[0] != 0 && separator != nullptr ? separator : "";
  const std::size_t size = std::strlen(a) + std::strlen(s) + std::strlen(b) + 1;
  char* joined = static_cast<char*>(std::malloc(size));
  if (joined != nullptr) std::snprintf(joined, size, "%s%s%s", a, s, b);
  // Freed only now because a points into first. It is freed even when malloc failed, so the caller
  // then gets null and must not use first again.
  std::free(first);
  return joined;
}

int InitIntPair(IntPair& pair, int a, int b) {
  pair.first = a;
  pair.second = b;
  return a;
}

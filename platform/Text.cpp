/*
 * Converts text between UTF-16 and single-byte code pages, using tables indexed from byte 0x80.
 * Both directions resolve the page to a table, check the arguments, settle the length and then
 * convert one character at a time; a size query stops once the length is known. The active page is
 * one atomic shared by all threads and is looked up on each call that passes CP_ACP.
 */
#include "platform/Text.h"

#include <atomic>

#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace ce {
namespace {

std::atomic<UINT> g_activeCodePage{kCodePageWesternEurope};

const WCHAR* TableFor(UINT codePage) {
  return FindCodePageHighHalf(codePage == CP_ACP ? GetACP() : codePage);
}

template <typename Char>
int LengthWithTerminator(const Char* text) {
  // The terminator counts, so "ab" gives 3 and an empty string gives 1.
  int n = 0;
  while (text[n] != 0) ++n;
  return n + 1;
}

template <typename In, typename Out>
bool ArgumentsValid(const WCHAR* table, const In* text, int count, const Out* out, int outCount) {
  if (table == nullptr || text == nullptr || count == 0 || count < -1 || outCount < 0 ||
      (outCount > 0 && out == nullptr)) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return false;
  }
  return true;
}

int TooSmall() {
  SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  return 0;
}

}  // namespace

UINT GetACP() { return g_activeCodePage.load(std::memory_order_relaxed); }

bool SetACP(UINT codePage) {
  if (FindCodePageHighHalf(codePage) == nullptr) return false;
  g_activeCodePage.store(codePage, std::memory_order_relaxed);
  return true;
}

bool IsValidCodePage(UINT codePage) { return FindCodePageHighHalf(codePage) != nullptr; }

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char* text, int count, WCHAR* out,
                        int outCount) {
  const WCHAR* table = TableFor(codePage);
  if (!ArgumentsValid(table, text, count, out, outCount)) return 0;
  const int n = count == -1 ? LengthWithTerminator(text) : count;
  if (outCount == 0) return n;
  if (outCount < n) return TooSmall();
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes below 0x80 carry over unchanged; byte 0xE9 reads table[0x69].
    out[i] = byte < 0x80 ? static_cast<WCHAR>(byte) : table[byte - 0x80];
  }
  return n;
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* text, int count, char* out,
                        int outCount, const char* defaultChar, BOOL* usedDefault) {
  const WCHAR* table = TableFor(codePage);
  // Cleared before the checks, so a failed call leaves FALSE here too. A size query returns before
  // the loop and so reports FALSE even for text that needs the fallback.
  if (usedDefault != nullptr) *usedDefault = FALSE;
  if (!ArgumentsValid(table, text, count, out, outCount)) return 0;
  const int n = count == -1 ? LengthWithTerminator(text) : count;
  if (outCount == 0) return n;
  if (outCount < n) return TooSmall();
  const char fallback = defaultChar != nullptr ? *defaultChar : '?';
  for (int i = 0; i < n; ++i) {
    const int byte = EncodeInCodePage(table, text[i]);
    if (byte < 0) {
      out[i] = fallback;
      if (usedDefault != nullptr) *usedDefault = TRUE;
    } else {
      out[i] = static_cast<char>(byte);
    }
  }
  return n;
}

}  // namespace ce

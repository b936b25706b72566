#include "platform/Text.h"

#include <atomic>

#include "platform/CodePage.h"

namespace ce {
namespace {

std::atomic<UINT> g_activeCodePage{kCodePageWesternEurope};

const WCHAR* TableFor(UINT codePage) {
  return FindCodePageHighHalf(codePage == CP_ACP ? GetACP() : codePage);
}

template <typename Char>
int LengthWithTerminator(const Char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n + 1;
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
  if (table == nullptr || text == nullptr || count == 0 || count < -1 || outCount < 0) return 0;
  if (outCount > 0 && out == nullptr) return 0;
  const int n = count == -1 ? LengthWithTerminator(text) : count;
  if (outCount == 0) return n;
  if (outCount < n) return 0;
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out[i] = byte < 0x80 ? static_cast<WCHAR>(byte) : table[byte - 0x80];
  }
  return n;
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* text, int count, char* out,
                        int outCount, const char* defaultChar, BOOL* usedDefault) {
  const WCHAR* table = TableFor(codePage);
  if (usedDefault != nullptr) *usedDefault = FALSE;
  if (table == nullptr || text == nullptr || count == 0 || count < -1 || outCount < 0) return 0;
  if (outCount > 0 && out == nullptr) return 0;
  const int n = count == -1 ? LengthWithTerminator(text) : count;
  if (outCount == 0) return n;
  if (outCount < n) return 0;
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

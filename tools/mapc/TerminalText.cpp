/*
 * Converts between UTF-8 and the active code page by way of UTF-16. Values below 0x80 pass
 * unchanged both ways; the rest go through the page's table of upper characters, indexed from byte
 * 0x80.
 */
#include "tools/mapc/TerminalText.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

std::string TerminalTextFromDevice(std::string_view device) {
  const ce::WCHAR* high = ce::FindCodePageHighHalf(ce::GetACP());
  std::u16string wide;
  wide.reserve(device.size());
  for (const char c : device) {
    const auto byte = static_cast<unsigned char>(c);
    // Without a table a high byte keeps its number as the code point, so 0xE4 becomes U+00E4; this
    // direction refuses nothing.
    wide += byte < 0x80 || high == nullptr ? static_cast<char16_t>(byte) : high[byte - 0x80];
  }
  return ce::ToUtf8(wide);
}

bool DeviceTextFromTerminal(std::string_view utf8, std::string& device, std::string& refusal) {
  // Both outputs are emptied before utf8 is read, so it must not view either of them.
  device.clear();
  refusal.clear();
  const ce::UINT codePage = ce::GetACP();
  const ce::WCHAR* high = ce::FindCodePageHighHalf(codePage);
  const std::u16string wide = ce::FromUtf8(utf8);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t ch = wide[i];
    // With no table, every character from 0x80 up gets -1 and is refused.
    const int byte = ch < 0x80 ? ch : high != nullptr ? ce::EncodeInCodePage(high, ch) : -1;
    if (byte >= 0 && ch != 0xFFFD) {
      device += static_cast<char>(byte);
      continue;
    }
    // Malformed UTF-8 arrives as U+FFFD, which no code page holds; a character beyond the
    // basic plane is named whole (both halves of its surrogate pair).
    const bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < wide.size();
    const std::string character = ce::ToUtf8(std::u16string_view(wide).substr(i, pair ? 2 : 1));
    refusal = ch == 0xFFFD ? "\"" + ce::ToUtf8(wide) + "\" is not valid UTF-8"
                           : "\"" + std::string(utf8) + "\": " + character +
                                 " is no character of the device's code page " + std::to_string(codePage);
    // Drops what was already converted, so a refusal never leaves half a text.
    device.clear();
    return false;
  }
  return true;
}

/*
 * Converts by sizing the result to the input, passing explicit lengths and then cutting the result
 * to the count the platform reports.
 */
#include "app/AnsiText.h"

#include "platform/Text.h"

std::u16string WidenAnsi(std::string_view text) {
  if (text.empty()) return {};
  // Single-byte code pages: one character per byte.
  std::u16string out(text.size(), u'\0');
  const int n = ce::MultiByteToWideChar(ce::CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()));
  // A count of 0 means the conversion failed, and the caller then gets an empty text.
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string NarrowAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  std::string out(text.size(), '\0');
  const int n = ce::WideCharToMultiByte(ce::CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

/*
 * Turns a skin text into a format with at most one live conversion and lets the checked formatter
 * fill it within a limited buffer.
 */
#include "destination/favourites/SingleConversionText.h"

#include <vector>

#include "skin/SkinTextFormat.h"

namespace {

// The format with every "%" doubled except the first "%<letter>", which the checked formatter
// then fills with the one argument.
std::string EscapeAllBut(const char* format, char letter) {
  std::string out;
  bool filled = false;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
    } else if (p[1] == '%') {
      // The pair is passed over as a whole; taken singly, the second sign of "%%s" would count as
      // a conversion.
      out += "%%%%";
      ++p;
    } else if (!filled && p[1] == letter) {
      // With the letter s, "%s at 50% of %s" becomes "%s at 50%% of %%s".
      out += '%';
      filled = true;
    } else {
      out += "%%";
    }
  }
  return out;
}

std::string Format(const char* format, char letter, SkinFormatArgument argument, std::size_t maxChars) {
  if (format == nullptr) return std::string();
  const std::string escaped = EscapeAllBut(format, letter);
  // One more than maxChars for the terminator, so 255 characters need 256 bytes.
  std::vector<char> out(maxChars + 1, '\0');
  FormatSkinText(out.data(), static_cast<int>(out.size()), escaped.c_str(), {argument});
  return out.data();
}

}  // namespace

std::string FormatOneText(const char* format, const char* value, std::size_t maxChars) {
  return Format(format, 's', SkinFormatArgument(value != nullptr ? value : ""), maxChars);
}

std::string FormatOneNumber(const char* format, int value, std::size_t maxChars) {
  return Format(format, 'd', SkinFormatArgument(value), maxChars);
}

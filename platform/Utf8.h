// UTF-16 <-> UTF-8 for names that cross to the host (file names, environment, arguments).
// Unpaired surrogates and malformed UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace ce {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Whether the text is well-formed UTF-8 (what FromUtf8 reads without a replacement character of
// its own).
bool IsUtf8(std::string_view text);

}  // namespace ce

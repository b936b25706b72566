// The key table of the window display: SDL key names (lower case) to the device's virtual keys.
// The defaults (arrows, Return, Escape, Backspace, PageUp/PageDown, Space, letters, digits, F1 to
// F5 as the hard keys 0xC1 to 0xC5) are changed by the file "keytable.txt" in the device root:
// "name = virtual key" lines (hexadecimal with 0x, or decimal), "#" starts a comment, a virtual
// key of 0 removes the name; lines without "=", without a name or with another value are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace ce {

constexpr const char* kKeyTableFileName = "keytable.txt";

using KeyTable = std::map<std::string, BYTE>;

// The name in lower case, as the table keys it.
std::string KeyTableName(std::string_view name);
KeyTable DefaultKeyTable();
// Applies the lines of a key table text onto the table.
void ApplyKeyTableText(std::string_view text, KeyTable& table);
// The defaults, changed by the device root's key table file when there is one.
KeyTable LoadKeyTable();

}  // namespace ce

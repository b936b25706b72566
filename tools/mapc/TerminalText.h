// Text at the edge of a command-line tool. A Linux terminal types and reads UTF-8; the engine and
// the map speak the device's 8-bit ANSI code page. A tool converts its arguments once on the way in
// and everything it prints once on the way out, and nowhere in between: a name that the code page
// cannot hold is refused there, with the character named, instead of being typed as something else.
#pragma once

#include <string>
#include <string_view>

// Device text (the active code page) as UTF-8.
std::string TerminalTextFromDevice(std::string_view device);

// UTF-8 as device text. False when a character has no byte in the active code page (or the UTF-8
// is malformed); refusal then says which character and which code page, in UTF-8.
bool DeviceTextFromTerminal(std::string_view utf8, std::string& device, std::string& refusal);

// Conversions between the engine's 8-bit texts (the ANSI code page) and the platform's UTF-16.
#pragma once

#include <string>
#include <string_view>

std::u16string WidenAnsi(std::string_view text);
std::string NarrowAnsi(std::u16string_view text);

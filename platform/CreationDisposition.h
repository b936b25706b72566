// How a file or a database volume is opened: the same values serve both, so they are declared once.
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

}  // namespace ce

// Script lines that choose the receiver's port on the default skin's position hardware screens at
// 480 x 272: the device button (a search), then "COM4 38400" of the found list, the twelfth port,
// reached with the list's input focus eleven rows down and tapped in its fourth visible row.
#pragma once

#include <string>

inline std::string PickComPort4At38400() {
  std::string lines = "tap 238 92\nidle\n";
  for (int i = 0; i < 11; ++i) lines += "key down\n";
  return lines + "idle\n";
}
inline constexpr char kTapFourthFoundRow[] = "tap 240 103\nidle\n";

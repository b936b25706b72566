// Input scripts for headless runs: one command a line, "#" starts a comment.
//   tap X Y | press X Y | move X Y | release X Y      pointer at a screen point
//   key NAME | keydown NAME | keyup NAME              NAME: a skin key name ("hk1", "k#", "left")
//                                                     or a virtual key in hexadecimal ("0x3B")
//   type "TEXT"                                       characters (UTF-8 in the file)
//   wait MS | idle | shot FILE.png | quit
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace ce {

struct ScriptCommand {
  enum class Kind { Tap, Press, Move, Release, Key, KeyDown, KeyUp, Type, Wait, Idle, Shot, Quit };
  Kind kind = Kind::Idle;
  int line = 0;
  int x = 0, y = 0;
  BYTE virtualKey = 0;
  std::u16string text;  // type
  std::string file;     // shot
  DWORD milliseconds = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// False at the first malformed line, with its number (from 1) and what is wrong.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error);

// The virtual key of a key name; false, with the reason, for unknown names and for names that no
// key of the device sends ("sc_in", "sc_out", "map_left" ...).
bool KeyNameToVirtualKey(std::string_view name, BYTE& virtualKey, std::string& error);

}  // namespace ce

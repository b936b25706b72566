// Input scripts for headless runs: one command a line, "#" starts a comment.
//   tap X Y | press X Y | move X Y | release X Y      pointer at a screen point
//   key NAME | keydown NAME | keyup NAME              NAME: a skin key name ("hk1", "k#", "left")
//                                                     or a virtual key in hexadecimal ("0x3B")
//   type "TEXT"                                       characters (UTF-8 in the file)
//   wait MS | idle | shot FILE.png | quit [CODE]           CODE: the program's exit code (default 0)
//   NAME WORD ...                                     a command the program registered (below); a
//                                                     word in double quotes may hold spaces
// Names are compared exactly. A line whose first word is neither a command above nor a registered
// one ends the script before it starts, and a registered command that fails ends it there: the
// program reports the line's number on stderr and ends with exit code 2 (platform/HeadlessRun.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace ce {

// A command of the program's own: gets the line's words (its name first, quotes removed) and the
// line's number; false ends the script, with the reason in why (may stay empty). It runs on the
// script thread, so it reaches the program's user-interface state through messages (PostMessage,
// SendMessage); the script waits for the program to settle before its next line.
using ScriptCommandHandler = std::function<bool(const std::vector<std::string>& words, int line, std::string& why)>;

// Adds a command to the scripts of this program. Register before display::Start: it reads the
// whole script at once, and a line naming a command not registered by then is unknown. False, and
// nothing registered, for a name of the commands above, a name already registered, an empty
// handler, or a name that is not one word (empty, with a blank, a quote or a leading "#").
bool RegisterScriptCommand(std::string_view name, ScriptCommandHandler handler);

struct ScriptCommand {
  enum class Kind { Tap, Press, Move, Release, Key, KeyDown, KeyUp, Type, Wait, Idle, Shot, Quit, Registered };
  Kind kind = Kind::Idle;
  int line = 0;
  int x = 0, y = 0;
  BYTE virtualKey = 0;
  std::u16string text;  // type
  std::string file;     // shot
  DWORD milliseconds = 0;
  int exitCode = 0;  // quit
  std::vector<std::string> words;  // registered: the line's words, the name first
  ScriptCommandHandler handler;    // registered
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

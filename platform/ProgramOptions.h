// The command line every program of the device shares: --root DIR, --screen WxH, --headless,
// --script FILE, --scripts DIR, --scale N (also as --name=value). Parsed once at start-up; applying
// them sets the device root, the screen size (over the ".device" file's, with the work area when
// the file gives none), headless mode and the window scale, and hands them to the programs that
// CreateProcess starts (the script is not handed on, except to the program's own restart: HandOnScript).
// A script folder is handed on to every started program and to restarts: a program (headless or in
// a window) then runs DIR/<program>.<n>.script, n counting its starts on this device root from 1, or
// DIR/<program>.script when that start has none; so a run that restarts or starts other programs
// scripts each start of each program. Applying the options also makes the process one of the
// device's programs (platform/DevicePrograms.h).
#pragma once

#include <string>

namespace ce {

struct ProgramOptions {
  std::string root;  // empty: VELOMAR_ROOT or the default
  int screenWidth = 0;  // 0: the device's own
  int screenHeight = 0;
  bool headless = false;
  std::string script;
  std::string scripts;  // a folder of scripts by program and start; --script wins over it
  std::string program;  // the program's name: its file name without folder and extension
  int scale = 1;       // window pixels per screen pixel
};

// False, with a message in *error, for an unknown option or a malformed value. Options inherited
// from the starting program (VELOMAR_SCREEN, VELOMAR_HEADLESS, VELOMAR_SCALE) are the defaults.
bool ParseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string* error);

// Sets the device root, the screen size, headless mode and the window scale for this program and
// its children.
// With a script folder and no script, the program counts this start and takes its script
// from the folder into options.script (left empty when the folder holds none for it).
void ApplyProgramOptions(ProgramOptions& options);

// The script a start of the program runs from a script folder: "<program>.<start>.script" when it
// exists there, else "<program>.script" when that exists, else empty.
std::string ScriptOfStart(const std::string& folder, const std::string& program, int start);

// The next program that CreateProcess starts runs the script of the options applied here too
// (a program that starts itself again hands on all its device options).
void HandOnScript();

}  // namespace ce

// skinform: a picture of skin forms as the device's screen shows them.
//   skinform [--root DIR] [--screen WxH] [--skin FILE] [--language FOLDER] [--select RADIOBUTTON]...
//            [--fill LIST=TEXT|TEXT...]... [--tap ELEMENT]... [--focus ELEMENT] [--script FILE]
//            [-o FILE.png] FORM[@AREA]...
// The skin is the one of the device root's program folder (\Storage\Velomar\, default device
// root as the programs choose it), "VMSkin.skn" in language folder "res\gb\" unless given. Each
// FORM is built in order; @AREA puts it into a screen area: mainmenu (text 100), menu (101),
// main (102), keyboard (103). Once all forms are shown, the radio buttons are checked as the
// main menu checks them, the lists get their rows, then the taps and the focus follow. With a
// script (platform/Script.h) the forms are then run headless on the test clock: the script taps,
// presses keys and takes its screenshots, and its end ends the program with its exit code.
//   skinform --screen 320x240 -o menu.png MainMenu@mainmenu MainMenuArea1@main
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HeadlessRun.h"
#include "platform/Paths.h"
#include "platform/Script.h"
#include "tools/skinform/SkinFormSession.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: skinform [--root DIR] [--screen WxH] [--skin FILE] [--language FOLDER] [--select RADIOBUTTON]...\n"
               "                [--fill LIST=TEXT|TEXT...]... [--tap ELEMENT]... [--focus ELEMENT] [--script FILE]\n"
               "                [-o FILE.png] FORM[@mainmenu|@menu|@main|@keyboard]...\n");
  return 2;
}

int AreaText(const std::string& name) {
  if (name == "mainmenu") return 100;
  if (name == "menu") return 101;
  if (name == "main") return 102;
  if (name == "keyboard") return 103;
  return -1;
}

// The rows of a --fill value: LIST=TEXT|TEXT...
bool ParseFill(const std::string& value, std::string& list, std::vector<std::string>& texts) {
  const size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  list = value.substr(0, equals);
  std::string rest = value.substr(equals + 1);
  for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1)) texts.push_back(rest.substr(0, bar));
  texts.push_back(rest);
  return true;
}

// A script that does not parse is refused before anything runs.
bool CheckScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "skinform: cannot read %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ce::ScriptCommand> commands;
  ce::ScriptError error;
  if (!ce::ParseScript(text.str(), commands, error)) {
    std::fprintf(stderr, "skinform: %s line %d: %s\n", path.c_str(), error.line, error.message.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, out, skin = "VMSkin.skn", language = "res\\gb\\", focus, script;
  std::vector<std::pair<std::string, std::vector<std::string>>> fills;
  int width = 480, height = 272;
  std::vector<std::string> taps, selects;
  std::vector<SkinFormPlacement> forms;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--root" && hasValue) {
      root = argv[++i];
    } else if (arg == "--screen" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return Usage();
    } else if (arg == "--skin" && hasValue) {
      skin = argv[++i];
    } else if (arg == "--language" && hasValue) {
      language = argv[++i];
    } else if (arg == "--select" && hasValue) {
      selects.push_back(argv[++i]);
    } else if (arg == "--tap" && hasValue) {
      taps.push_back(argv[++i]);
    } else if (arg == "--focus" && hasValue) {
      focus = argv[++i];
    } else if (arg == "--fill" && hasValue) {
      std::pair<std::string, std::vector<std::string>> fill;
      if (!ParseFill(argv[++i], fill.first, fill.second)) return Usage();
      fills.push_back(fill);
    } else if (arg == "--script" && hasValue) {
      script = argv[++i];
    } else if (arg == "-o" && hasValue) {
      out = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      SkinFormPlacement placement;
      const size_t at = arg.find('@');
      placement.form = arg.substr(0, at);
      if (at != std::string::npos && (placement.areaText = AreaText(arg.substr(at + 1))) < 0) return Usage();
      if (at == std::string::npos) placement.areaText = 0;
      forms.push_back(placement);
    } else {
      return Usage();
    }
  }
  if ((out.empty() && script.empty()) || forms.empty()) return Usage();
  ce::UseDeviceRoot(root);
  // The test clock of the run must be the clock of everything the session makes.
  if (!script.empty() && (!CheckScript(script) || !ce::StartScriptRun(script, true))) return 2;

  std::string error;
  int status = 0;
  {
    SkinFormSession session(width, height);
    if (!session.LoadSkin(skin, language, &error)) {
      std::fprintf(stderr, "skinform: %s\n", error.c_str());
      return 1;
    }
    for (const SkinFormPlacement& placement : forms) {
      // A form that lacks elements is still shown: the picture says what is there.
      if (!session.ShowForm(placement, &error)) {
        std::fprintf(stderr, "skinform: %s\n", error.c_str());
        status = 1;
      }
    }
    for (const std::string& select : selects) {
      if (!session.Select(select, &error)) {
        std::fprintf(stderr, "skinform: %s\n", error.c_str());
        status = 1;
      }
    }
    for (const auto& [list, texts] : fills) {
      if (!session.Fill(list, texts, &error)) {
        std::fprintf(stderr, "skinform: %s\n", error.c_str());
        status = 1;
      }
    }
    for (const std::string& tap : taps) {
      if (!session.Tap(tap, &error)) {
        std::fprintf(stderr, "skinform: %s\n", error.c_str());
        status = 1;
      }
    }
    if (!focus.empty() && !session.Focus(focus, &error)) {
      std::fprintf(stderr, "skinform: %s\n", error.c_str());
      status = 1;
    }
    if (!script.empty()) {
      const int code = session.RunUntilQuit();
      if (code != 0) return code;
    }
    if (!out.empty() && !session.WritePng(out, &error)) {
      std::fprintf(stderr, "skinform: %s\n", error.c_str());
      return 1;
    }
  }
  return status;
}

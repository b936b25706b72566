// The getting-started viewer: a small skinned program that the navigator starts from its settings
// screens and at the end of its start-up questions. It shares the navigator's program folder
// (skin folders, fonts, languages) and its settings (application name "Velomar", the same
// settings folder, so both work on one "Velomar.reg"), and shows the pages of ViewNavigator.
//   IntroViewer ["<path>" | <path>] [view id]
// The skin is "<program base name>.skn", else "Skin.skn", in the skin and resolution folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"

class ExitHandler;
class LanguageResources;
class SkinApplication;
class ViewNavigator;

class IntroViewerApp {
 public:
  static constexpr int kStarted = 0;
  static constexpr int kFailed = -1;
  static constexpr int kAnotherRuns = -2;

  IntroViewerApp();
  ~IntroViewerApp();
  IntroViewerApp(const IntroViewerApp&) = delete;
  IntroViewerApp& operator=(const IntroViewerApp&) = delete;

  // The process command line: the program path (quoted when it holds blanks) and the argument.
  void SetCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
  void SetModuleInstance(ce::HINSTANCE instance) { instance_ = instance; }

  int InitInstance();
  void ExitInstance();
  // Loads "<base name>.skn", else "Skin.skn", as the main frame.
  bool LoadSkin(const std::string& baseName);
  // The view of the command line's argument; -1 without one.
  int GetStartView() const;

  ViewNavigator* GetNavigator() const { return navigator_.get(); }
  LanguageResources* GetLanguage() const { return language_.get(); }

 private:
  std::string commandLine_;
  ce::HINSTANCE instance_ = nullptr;
  ce::HANDLE instanceMutex_ = nullptr;
  std::unique_ptr<SkinApplication> application_;
  std::unique_ptr<ViewNavigator> navigator_;
  std::unique_ptr<ExitHandler> exitHandler_;
  std::unique_ptr<LanguageResources> language_;
};

// The argument part of a command line that begins with the program path: after the closing quote
// and one separator of a quoted path, else after the first blank; empty when there is none.
std::string GetCommandLineArgument(const std::string& commandLine);
// The program's base name of a module path: after the last slash or backslash, up to the first
// "." after it.
std::string ProgramBaseName(const std::string& modulePath);

// The viewer's model table for the OEM text (the first rule that matches, by beginning or by
// containing a text), 3 for any other text.
int ViewerPlatformIdFromOemText(const char16_t* text);
// The id of the device's OEM text, asked up to 9 times 100 ms apart; 1 when it never comes.
// Kept after the first call (ResetViewerPlatformId forgets it).
int GetViewerPlatformId();
void ResetViewerPlatformId();

// Runs the viewer: InitInstance, the message loop and ExitInstance. The exit code is always 0.
int IntroViewerMain(ce::HINSTANCE instance, const std::string& commandLine);

// Skin forms as the device's screen shows them, outside the program: the skin toolkit installed,
// a skin application on the calling thread (which becomes the user-interface thread), the screen
// set to a size, a skin loaded through the skin manager as the program loads it, forms built
// into the main frame, taps and focus, and the screen written as a PNG.
//
// The skin is searched as the program searches it: the program folder of the device root in use
// with the skin's resolution folders, and the language folder under the program folder first.
#pragma once

#include <memory>
#include <string>
#include <vector>

class SkinApplication;
class SkinElement;
class SkinManager;

struct SkinFormPlacement {
  std::string form;
  // 0: the form's own coordinates. 100 to 103: the screen area whose skin text gives the
  // rectangle: the form is put there as the skin host puts it (a main-area form only when it
  // has no coordinates of its own).
  int areaText = 0;
};

class SkinFormSession {
 public:
  SkinFormSession(int width, int height);
  // The application and the toolkit go; the screen size of the device configuration returns.
  ~SkinFormSession();
  SkinFormSession(const SkinFormSession&) = delete;
  SkinFormSession& operator=(const SkinFormSession&) = delete;

  // Loads the skin file (as the program names it, "VMSkin.skn") into a new main frame, with the
  // language folder (as "res\\gb\\") below the program folder. False with a message.
  bool LoadSkin(const std::string& skinFile, const std::string& languageFolder, std::string* error);
  // Builds the form into the main frame's root and places it; false with a message when the form
  // is unknown or one of its elements could not be made (the form stays shown without it).
  bool ShowForm(const SkinFormPlacement& placement, std::string* error);
  // A tap (pointer down and up) in the middle of the named element, then the loop runs until
  // idle; false when no shown element has the name.
  bool Tap(const std::string& element, std::string* error);
  bool Focus(const std::string& element, std::string* error);
  // Checks the named radio button as the program's main menu does (no tap, no focus); false when
  // no shown radio button has the name.
  bool Select(const std::string& element, std::string* error);
  // The area rectangle of a skin text "x,y,width,height" as x1, x2, y1, y2; false when the text
  // is missing or has fewer than four numbers.
  bool AreaOf(int text, int& x1, int& x2, int& y1, int& y2);
  // Gives the named list its rows (an element list, a text list, or the list of an element
  // drop-down); false when no shown element of those classes has the name.
  bool Fill(const std::string& element, const std::vector<std::string>& texts, std::string* error);
  // Runs the loop until a quit (a script run's end) and answers its exit code.
  int RunUntilQuit();
  // Runs the loop until idle and writes the screen.
  bool WritePng(const std::string& path, std::string* error);

  SkinManager* Manager() const { return manager_; }

 private:
  std::unique_ptr<SkinApplication> app_;
  SkinManager* manager_ = nullptr;
};

// What skin actions and edit-element listeners reach of a text-entry controller: opening,
// re-targeting and closing its keyboard. A function unit hands it out as its user data, so the
// "OpenKeyboard" action finds the input of the unit it names. User-interface thread.
#pragma once

class SkinElement;

class IInputArea {
 public:
  virtual ~IInputArea() = default;
  // keyboardSpec "keyboard[,area form[,ownarea]]", blockSpec "block[,input name[,hint text id]]";
  // mode 0 shows the keyboard now, 1 later (posted), 2 leaves showing it to the caller. element:
  // the edit element that holds the text, or null.
  virtual bool OpenKeyboard(const char* keyboardSpec, const char* blockSpec, int mode, SkinElement* element) = 0;
  virtual bool RetargetKeyboard(const char* blockSpec, SkinElement* element) = 0;
  // Mode 0 hides now, 1 later, 2 hands the text over and leaves the keyboard shown.
  virtual bool CloseKeyboard(int mode) = 0;
  virtual bool AlwaysTrue() = 0;
};

// A skin on a private device for the guidance screens' tests: the skin file given, written into
// the program folder with a strip image ("strip.png", 64 x 16: four 16-pixel squares, red, green,
// blue and grey) and loaded through the form session on this thread, which becomes the
// user-interface thread; the main-thread invoker's window is there for posted calls. Forms are
// built with a screen form of the test as their controller.
#pragma once

#include <memory>
#include <string>

#include "platform/TestDeviceRoot.h"

class SkinElement;
class SkinForm;
class SkinFormSession;
class SkinManager;
class SkinMessageHandler;

class OverviewSkin {
 public:
  explicit OverviewSkin(const std::string& skinText);
  ~OverviewSkin();
  OverviewSkin(const OverviewSkin&) = delete;
  OverviewSkin& operator=(const OverviewSkin&) = delete;

  // False with a message when the skin did not load.
  bool Ready(std::string* error) const;
  SkinManager* Manager() const;
  // Builds the form with that controller and handler and runs the loop until idle; false when the
  // form could not be made whole.
  bool Open(const char* form, SkinForm* controller, SkinMessageHandler* handler);
  // Takes the form down and runs the loop until idle.
  void Close(const char* form);
  SkinElement* Find(const char* name) const;

 private:
  ce::TestDeviceRoot root_;
  std::unique_ptr<SkinFormSession> session_;
  std::string error_;
};

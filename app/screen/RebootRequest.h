// The application object's reboot-on-exit flag as the screen layer sets it. The application
// object lives in the program's frame, above this layer: the frame installs the setter when the
// object exists and removes it when it goes. Without a setter a request is dropped.
#pragma once

class RebootRequest {
 public:
  using Setter = void (*)(bool reboot);

  static void Install(Setter setter);
  static void Set(bool reboot);
};

// The interface through which skin buttons reach program code: targets are registered with the skin
// manager by name and receive the action text of the element that names them.
#pragma once

class SkinElement;

class ActionTarget {
 public:
  ActionTarget() = default;
  virtual ~ActionTarget() = default;

  // Called when the target is registered or unregistered; the defaults do nothing.
  virtual ActionTarget* OnRegistered() { return this; }
  virtual ActionTarget* OnUnregistered() { return this; }
  // The action text of the element (null when it gives none); true when the action was taken.
  virtual bool OnAction(const char* action, SkinElement* element) = 0;
};

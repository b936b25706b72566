// A dialer program's wrapper as the dialer component drives it: started and stopped with the
// component, registered as an action target, and handing out the dial interface.
#pragma once

class ActionTarget;
class PhoneDialer;

class DialerWrapper {
 public:
  virtual ~DialerWrapper() = default;
  // False when the device has no dialer program: the component then has no dialer.
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual ActionTarget* GetActionTarget() = 0;
  virtual PhoneDialer* GetDialInterface() = 0;
};

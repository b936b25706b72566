// The phone modem object of the application core: the RIL modem where the device has a radio
// interface layer, else the AT modem. Device services implement both.
#pragma once

class PhoneModem {
 public:
  virtual ~PhoneModem() = default;
  // False when the modem cannot be used (the RIL one where no RIL is present).
  virtual bool Initialise() = 0;
  // Called once at shutdown.
  virtual void Close() = 0;
};

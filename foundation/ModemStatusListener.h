// Told by the connection settings how the phone modem is: the result of its preparation before a
// dial (0 ready, 1 to 11 the failures), 0 when a check was handled and 11 after a hang-up.
#pragma once

class ModemStatusListener {
 public:
  virtual ~ModemStatusListener() = default;
  virtual void OnModemStatus(int code) = 0;
};

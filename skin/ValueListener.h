// Told of an event with a value, for example a connection event code and a flag.
#pragma once

class ValueListener {
 public:
  virtual ~ValueListener() = default;
  virtual void OnValue(int event, int value) = 0;
};

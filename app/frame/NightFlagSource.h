// What the program reads of the map's day and night switch: whether the map shows its night
// colours. One atomic word that readers on any thread read without the switch's lock.
#pragma once

class NightFlagSource {
 public:
  virtual bool IsNight() const = 0;

 protected:
  ~NightFlagSource() = default;  // the owner deletes the switch through its own type
};

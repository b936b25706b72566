// The switch of the outside sound output behind the port "BTU4:": the sound services switch it on
// (byte 1) before they play and off (byte 0) after. The navigation component opens it in its
// Create, hands it to the sound services and closes it in its Destroy once they released it.
#pragma once

#include <cstdint>

#include "foundation/OutputSwitch.h"
#include "app/frame/ControlPort.h"

class BtuComponent : public OutputSwitch {
 public:
  static constexpr int kPortNumber = 4;

  BtuComponent();
  ~BtuComponent() override;
  BtuComponent(const BtuComponent&) = delete;
  BtuComponent& operator=(const BtuComponent&) = delete;

  // While enabled: writes the byte 1 and answers the write's result; 0 while disabled.
  int On() override;
  // Writes the byte 0 whether enabled or not; the write's result.
  int Off() override;
  void SetEnabled(std::uint8_t enabled) override { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_ != 0; }

  // The port's open result (0 opened).
  int Open();
  // Off, then the port is closed.
  void Close();
  bool IsOpen() { return port_.IsOpen(); }

 private:
  int WriteByte(std::uint8_t value);

  std::uint8_t enabled_ = 1;
  ControlPort port_;
};

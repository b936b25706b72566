// The dialer chosen with the connection manager. The device's cellular core library is loaded for
// the dialer's life, but it offers none of the entry points a connection needs, so this dialer
// never connects and never finds a connection.
#pragma once

#include <cstdint>

#include "devices/connection/BearerDialer.h"

class CellularDialer : public BearerDialer {
 public:
  CellularDialer();
  ~CellularDialer() override;

  bool Dial(ce::DWORD& error) override;
  bool HangUp() override { return false; }
  bool FindActiveConnection() override { return false; }
  bool GetState(int&) override { return false; }

  bool IsBound() const { return bound_ != 0; }
  bool IsLoaded() const { return module_ != nullptr; }

 private:
  std::uint8_t bound_ = 0;
  ce::HMODULE module_ = nullptr;
};

// Lists the Bluetooth devices in reach through a Bluetooth inquiry. The inquiry reports on its own
// thread; the discovery adds the named devices there and carries the rest to the user-interface
// thread through the main-thread invoker: the listener hears of changes there, the next device is
// asked for there, and the finished inquiry is released there (its own thread cannot join itself).
#pragma once

#include <memory>

#include "devices/position/BluetoothInquiry.h"
#include "devices/position/PosDeviceDiscovery.h"
#include "foundation/ElementCallback.h"

class BluetoothDeviceDiscovery : public PosDeviceDiscovery, private BluetoothInquiryListener, private ElementCallback {
 public:
  // The calls carried to the user-interface thread: the list changed, and the next device.
  static constexpr std::int32_t kListChangedCode = 0x800A;
  static constexpr std::int32_t kNextDeviceCode = 0x800B;

  BluetoothDeviceDiscovery() = default;
  // Ends the inquiry and drops the calls still queued for this discovery.
  ~BluetoothDeviceDiscovery() override;

  // Clears the list and begins an inquiry: the result of its start.
  int Discover() override;
  // Ends and releases the inquiry.
  void Stop() override;

  bool IsInquiryRunning() const { return inquiry_ != nullptr; }

  // The settings text of an address, "%02X " per byte from byte 0.
  static String AddressText(const std::uint8_t (&address)[6]);

 private:
  void OnDeviceFound(bool found) override;
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  std::unique_ptr<BluetoothInquiry> inquiry_;  // made, used and released on the user-interface thread
  BluetoothDeviceRecord record_;               // filled on the inquiry's thread before each report
};

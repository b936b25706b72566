// Port discovery: which of the serial ports COM1 to COM20 the device has right now, from the
// registry of active drivers; and the interface of the Bluetooth device inquiry that the
// position-device set-up screens use beside it.
#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class PortList {
 public:
  static constexpr int kPortCount = 20;

  PortList() = default;
  ~PortList();
  PortList(const PortList&) = delete;
  PortList& operator=(const PortList&) = delete;

  // Rebuilds the list: entry i (from 0) is "COM<i+1>" when that port is active, else empty.
  // Returns the list, an array of kPortCount String pointers that the list owns.
  PtrArray& Refresh();
  PtrArray& GetPorts() { return ports_; }
  const String* GetAt(int index) const {
    return index >= 0 && index < ports_.GetSize() ? static_cast<const String*>(ports_[index]) : nullptr;
  }

 private:
  void Clear();

  PtrArray ports_;
};

// One Bluetooth device found by an inquiry; the address is all zeros when cleared.
struct BluetoothDeviceRecord {
  String name;
  std::uint8_t address[6] = {};
};

class BluetoothInquiryBase {
 public:
  virtual ~BluetoothInquiryBase() = default;
  // Starts a device search; true when it could start.
  virtual bool Start() = 0;
  // Asks for the next device, filled into the record (the listener hears whether one was found).
  virtual void Next(BluetoothDeviceRecord& record) = 0;
  virtual void End() = 0;
};

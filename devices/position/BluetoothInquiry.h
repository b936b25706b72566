// The Bluetooth device inquiry: lists the devices in reach one at a time on a worker thread of its
// own. Start begins the search, each Next asks for one more device, and the listener hears on the
// worker whether one was found (false at the end of the list, after which the search is over).
//
// The end of the list is reported on the inquiry's own thread, and that thread cannot stop and
// join itself: the inquiry must be released (deleted) from another thread, for example by the
// discovery's Stop or by the user-interface thread on the end notice.
#pragma once

#include <atomic>

#include "foundation/CriticalSection.h"
#include "foundation/PortList.h"
#include "foundation/Runnable.h"
#include "platform/Types.h"

class Thread;

class BluetoothInquiryListener {
 public:
  virtual ~BluetoothInquiryListener() = default;
  // On the inquiry's thread: the record given to Next holds a device (true), or the list ended.
  virtual void OnDeviceFound(bool found) = 0;
};

class BluetoothInquiry : public BluetoothInquiryBase, private Runnable {
 public:
  static constexpr int kThreadPriority = 3;
  static constexpr ce::DWORD kResultBytes = 2000;

  // Starts the worker, which waits for the first Next.
  explicit BluetoothInquiry(BluetoothInquiryListener* listener);
  // Ends the search and joins the worker. Never on the inquiry's own thread (in its listener).
  ~BluetoothInquiry() override;
  BluetoothInquiry(const BluetoothInquiry&) = delete;
  BluetoothInquiry& operator=(const BluetoothInquiry&) = delete;

  // Begins the lookup of devices (anew after an End); true on success.
  bool Start() override;
  // Asks for the next device, filled into `record` before the listener hears of it. The record
  // must live until then.
  void Next(BluetoothDeviceRecord& record) override;
  // Ends the search: no listener call follows one that has not begun yet.
  void End() override;

 private:
  void Step(Thread* thread) override;
  void OnStopRequest() override;
  // Under lock_: ends the lookup when one is open.
  void EndLookup();

  BluetoothInquiryListener* listener_;
  Thread* thread_ = nullptr;
  ce::HANDLE event_ = nullptr;  // auto-reset: one device asked for
  CriticalSection lock_;        // guards the lookup handle and the record
  ce::HANDLE lookup_ = nullptr;
  BluetoothDeviceRecord* record_ = nullptr;
  std::atomic<bool> stopped_{false};
};

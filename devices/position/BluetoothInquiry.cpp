/*
 * Runs the device lookup on a worker that sleeps on an event. Start opens the lookup, Next stores
 * where the result goes and wakes the worker, and Step fetches one device and reports it. The
 * lookup handle and record pointer are shared under lock_, while stopped_ is atomic so that a stop
 * can be noticed during a fetch.
 */
#include "devices/position/BluetoothInquiry.h"

#include <cstring>

#include "foundation/String.h"
#include "foundation/Thread.h"
#include "platform/Sync.h"
#include "platform/Winsock.h"

BluetoothInquiry::BluetoothInquiry(BluetoothInquiryListener* listener)
    : listener_(listener), event_(ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, nullptr)) {
  thread_ = new Thread(this);
  thread_->SetPriority(kThreadPriority);
  thread_->Start();
}

BluetoothInquiry::~BluetoothInquiry() {
  thread_->Stop();
  delete thread_;
  {
    LockGuard guard(&lock_);
    EndLookup();
  }
  // Closed last, since the worker waits on it until it is stopped.
  if (event_ != nullptr) ce::CloseHandle(event_);
}

bool BluetoothInquiry::Start() {
  ce::WSAQUERYSET query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = ce::NS_BTH;
  LockGuard guard(&lock_);
  EndLookup();
  // A search begun anew reports again, even when the wake of an earlier End is still pending.
  stopped_ = false;
  ce::HANDLE lookup = nullptr;
  if (ce::WSALookupServiceBegin(&query, ce::LUP_CONTAINERS, &lookup) != 0) return false;
  lookup_ = lookup;
  return true;
}

void BluetoothInquiry::Next(BluetoothDeviceRecord& record) {
  {
    LockGuard guard(&lock_);
    // Stored before the signal, or the worker could wake and find nothing asked for.
    record_ = &record;
  }
  ce::SetEvent(event_);
}

void BluetoothInquiry::End() {
  // Set before taking the lock, which a fetch in progress may hold; that Step then sees the flag
  // and stays silent.
  stopped_ = true;
  {
    LockGuard guard(&lock_);
    EndLookup();
    record_ = nullptr;
  }
  ce::SetEvent(event_);
}

void BluetoothInquiry::EndLookup() {
  if (lookup_ == nullptr) return;
  ce::WSALookupServiceEnd(lookup_);
  lookup_ = nullptr;
}

void BluetoothInquiry::OnStopRequest() {
  stopped_ = true;
  // Wakes a Step that would otherwise wait forever.
  ce::SetEvent(event_);
}

void BluetoothInquiry::Step(Thread*) {
  ce::WaitForSingleObject(event_, ce::INFINITE);
  bool found = false;
  bool asked = false;
  {
    LockGuard guard(&lock_);
    BluetoothDeviceRecord* record = record_;
    asked = record != nullptr;
    // Taken at once, so one Next leads to at most one report.
    record_ = nullptr;
    if (record != nullptr && lookup_ != nullptr) {
      // The result structure and the strings and addresses it points to share this buffer, so
      // whatever is kept must be copied out before the block ends.
      alignas(8) std::uint8_t buffer[kResultBytes] = {};
      auto* result = reinterpret_cast<ce::WSAQUERYSET*>(buffer);
      ce::DWORD length = sizeof buffer;
      if (ce::WSALookupServiceNext(lookup_, ce::LUP_RETURN_NAME | ce::LUP_RETURN_ADDR, &length, result) != 0) {
        // The end of the list (or a failed inquiry) ends the lookup.
        EndLookup();
      } else if (!stopped_) {
        record->name = String(result->lpszServiceInstanceName != nullptr ? result->lpszServiceInstanceName : u"");
        std::memset(record->address, 0, sizeof record->address);
        const ce::CSADDR_INFO* addresses = result->dwNumberOfCsAddrs > 0 ? result->lpcsaBuffer : nullptr;
        if (addresses != nullptr && addresses->RemoteAddr.lpSockaddr != nullptr) {
          const auto* remote = static_cast<const ce::SOCKADDR_BTH*>(addresses->RemoteAddr.lpSockaddr);
          // Lowest byte first, the order BluetoothGpsStream::Open expects: 0x3B22107D1A00 gives
          // 00, 1A, 7D and so on.
          for (int i = 0; i < 6; ++i) record->address[i] = static_cast<std::uint8_t>(remote->btAddr >> (8 * i));
          found = true;
        }
      }
    }
  }
  // A wake without a device asked for (the signal of an End) tells the listener nothing.
  if (asked && !stopped_ && listener_ != nullptr) listener_->OnDeviceFound(found);
  stopped_ = false;
}

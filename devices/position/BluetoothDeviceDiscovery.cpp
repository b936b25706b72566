/*
 * Fills the equipment list from a Bluetooth inquiry, one device per round. Discover asks for the
 * first device, OnDeviceFound adds it on the inquiry's thread and posts a request for the next,
 * and OnCallback makes that request on the user-interface thread until the end is reported. The
 * single record_ is reused each round, so the next device is requested only after the last was
 * handled.
 */
#include "devices/position/BluetoothDeviceDiscovery.h"

#include <cstdio>
#include <string>

#include "foundation/File.h"
#include "foundation/MainThreadInvoker.h"

BluetoothDeviceDiscovery::~BluetoothDeviceDiscovery() {
  // Released first: this joins the worker, so no report can post a new call after the cancel
  // below.
  inquiry_.reset();
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

String BluetoothDeviceDiscovery::AddressText(const std::uint8_t (&address)[6]) {
  std::string text;
  for (std::uint8_t byte : address) {
    // Two digits, a blank and the terminator.
    char part[4];
    std::snprintf(part, sizeof part, "%02X ", byte);
    text += part;
  }
  return String(text.c_str());
}

int BluetoothDeviceDiscovery::Discover() {
  Stop();
  Clear();
  // Converted here because the base is private and std::make_unique could not do it.
  BluetoothInquiryListener* listener = this;
  inquiry_ = std::make_unique<BluetoothInquiry>(listener);
  const bool begun = inquiry_->Start();
  if (begun) {
    inquiry_->Next(record_);
  } else {
    inquiry_.reset();
  }
  return begun ? 1 : 0;
}

void BluetoothDeviceDiscovery::Stop() {
  if (inquiry_ == nullptr) return;
  inquiry_->End();
  inquiry_.reset();
  // Calls queued by the ended inquiry would ask it for more.
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

void BluetoothDeviceDiscovery::OnDeviceFound(bool found) {
  MainThreadInvoker* invoker = MainThreadInvoker::Instance();
  if (!found) {
    // Set before the post, as OnCallback releases the inquiry only when it finds the list done.
    SetDone();
    invoker->Post(this, kListChangedCode, 0, 0, nullptr);
    return;
  }
  // A device without a name is left out, yet the next one is still asked for.
  if (!record_.name.IsEmpty()) {
    // A text of its own: the record's name is the inquiry's to replace.
    Add(PosEquipmentDescriptor(-1, String(WideText(record_.name).c_str()), AddressText(record_.address)));
    invoker->Post(this, kListChangedCode, 0, 0, nullptr);
  }
  invoker->Post(this, kNextDeviceCode, 0, 0, nullptr);
}

void BluetoothDeviceDiscovery::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (code == kNextDeviceCode) {
    if (inquiry_ != nullptr) inquiry_->Next(record_);
    return;
  }
  if (code != kListChangedCode) return;
  // The finished inquiry is released here, off its own thread.
  if (IsDone()) inquiry_.reset();
  Notify();
}

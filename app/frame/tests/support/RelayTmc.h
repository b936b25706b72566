// Test doubles of the RDS-TMC receiver and the TMC service for the frame's tests, whose real ones
// live in devices/: the receiver opens when the device carries its library and hands on what a
// test gives it, on any thread (as a radio thread would); the service relays to its listeners.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/TmcInputAdapter.h"
#include "app/frame/TmcReceiver.h"
#include "app/frame/TmcServiceInterface.h"
#include "platform/Device.h"

// What the receiver hands on; shared, so that a radio thread may outlive the receiver (whose
// deletion closes it: nothing is handed on afterwards).
class TmcRelay {
 public:
  ~TmcRelay() { Close(); }
  bool Open(TmcInputListener* listener) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (library_ == nullptr) library_ = ce::LoadLibrary(u"gpstmc.dll");
    listener_ = listener;
    return library_ != nullptr;
  }
  void Close() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (library_ != nullptr) ce::FreeLibrary(library_);
    library_ = nullptr;
    listener_ = nullptr;
    observer_ = nullptr;
  }
  bool IsOpen() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return library_ != nullptr;
  }
  void SetStateObserver(TmcInputEvents* observer) {
    std::lock_guard<std::mutex> guard(mutex_);
    observer_ = observer;
  }
  // Nothing is handed on while the receiver is closed.
  void Deliver(TmcRecordList* records) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (library_ != nullptr && listener_ != nullptr) listener_->OnData(records);
  }
  void Raise(std::uint32_t event, std::uint32_t param) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (library_ == nullptr || observer_ == nullptr) return;
    if (param != 0) {
      observer_->OnEventWithParam(event, param);
    } else {
      observer_->OnEvent(event);
    }
  }

 private:
  mutable std::mutex mutex_;
  ce::HMODULE library_ = nullptr;
  TmcInputListener* listener_ = nullptr;
  TmcInputEvents* observer_ = nullptr;
};

class RelayTmcReceiver : public TmcReceiver {
 public:
  ~RelayTmcReceiver() override { relay_->Close(); }
  bool Open(TmcInputListener* listener) override { return relay_->Open(listener); }
  bool Close() override {
    relay_->Close();
    return true;
  }
  std::uint8_t TuneUp() override { return 0; }
  std::uint8_t TuneDown() override { return 0; }
  bool IsOpen() const override { return relay_->IsOpen(); }
  void ReInitIfFound() override {}
  bool IsStationFound() const override { return relay_->IsOpen(); }
  void SetStateObserver(TmcInputEvents* observer) override { relay_->SetStateObserver(observer); }
  const std::shared_ptr<TmcRelay>& GetRelay() const { return relay_; }
  void Deliver(TmcRecordList* records) { relay_->Deliver(records); }
  void Raise(std::uint32_t event, std::uint32_t param) { relay_->Raise(event, param); }

 private:
  std::shared_ptr<TmcRelay> relay_ = std::make_shared<TmcRelay>();
};

class RelayTmcService : public ITmcService, public TmcInputListener {
 public:
  void SetReceiver(TmcReceiver* receiver) override {
    receiver_ = receiver;
    if (receiver != nullptr) receiver->SetStateObserver(observer_);
  }
  void SetStateObserver(TmcInputEvents* observer) override {
    observer_ = observer;
    if (receiver_ != nullptr) receiver_->SetStateObserver(observer);
  }
  void AddListener(TmcInputListener* listener) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (listener != nullptr) listeners_.push_back(listener);
  }
  void RemoveListener(TmcInputListener* listener) override {
    std::lock_guard<std::mutex> guard(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  }
  int GetListenerCount() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(listeners_.size());
  }
  void Command(std::int32_t) override {}
  void SetKindValidity(std::uint32_t, std::uint32_t) override {}
  TmcInputListener* AsReceiverListener() override { return this; }
  void OnData(TmcRecordList* records) override {
    std::lock_guard<std::mutex> guard(mutex_);
    for (TmcInputListener* listener : listeners_) listener->OnData(records);
  }
  TmcInputAdapter* GetAdapter() override { return nullptr; }

 private:
  std::mutex mutex_;
  TmcReceiver* receiver_ = nullptr;
  TmcInputEvents* observer_ = nullptr;
  std::vector<TmcInputListener*> listeners_;
};

/*
 * Runs a TMC receiver against a substitute library on the test's own thread. SetUp binds that
 * thread, resets the library and creates the settings store; a test then calls MakeReceiver, which
 * must come before OpenReady, and drives the message loop with Pump or Ticks. The listener keeps
 * what the receiver delivers.
 */
#include "support/TmcReceiverFixture.h"

#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "foundation/String.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"

void RecordingTmcListener::OnData(TmcRecordList* records) {
  std::vector<std::unique_ptr<TmcMessageRecord>> batch;
  // The list holds raw pointers; wrapping them makes this listener the owner, so the records are
  // freed together with `batches`.
  for (TmcMessageRecord* record : *records) batch.emplace_back(record);
  batches.push_back(std::move(batch));
}

std::string RecordingTmcListener::Ids() const {
  std::string ids;
  for (const TmcNotification& n : notifications) ids += (ids.empty() ? "" : " ") + std::to_string(n.id);
  return ids;
}

void TmcReceiverFixture::SetUp() {
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  // The static initialiser runs once per process, although SetUp runs before each test.
  static const bool registered = [] {
    RegisterGpsTmcDll();
    return true;
  }();
  (void)registered;
  gpstmcdll::Reset();
  store_ = std::make_unique<SettingsStore>(String(u"TmcTest"), String(u"\\"), nullptr);
  WriteText(u"RdsTmcPort", u"simulation");
}

void TmcReceiverFixture::TearDown() {
  // Null when a test never called MakeReceiver. The receiver goes before the store because it was
  // given a raw pointer to it.
  if (receiver_ != nullptr) receiver_->Close();
  receiver_.reset();
  gpstmcdll::Reset();
  store_.reset();
  TimerManager::DestroyInstance();
  ThreadBinding::SetUiThread(0);
  ce::ResetDeviceConfig();
}

void TmcReceiverFixture::MakeReceiver(std::vector<std::uint16_t> tables, std::vector<std::u16string> hidden) {
  ce::DeviceConfig config;
  config.libraries = {u"gpstmc.dll"};
  config.hiddenExports = std::move(hidden);
  // Set before the receiver is constructed, so that it meets this library and these hidden exports
  // from the start.
  ce::SetDeviceConfig(config);
  receiver_ = std::make_unique<RdsTmcReceiver>(std::move(tables), store_.get());
}

bool TmcReceiverFixture::OpenReady() {
  const bool opened = receiver_->Open(&listener_);
  // Only posted, so Pump has to run the loop before it can take effect. The answer is still what
  // Open itself returned.
  gpstmcdll::Post(0x9009, 0, 0);
  Pump();
  return opened;
}

void TmcReceiverFixture::WriteText(const char16_t* name, const char16_t* value) {
  store_->WriteString(String(u"CommonSettings"), String(name), String(value));
}

void TmcReceiverFixture::WriteNumber(const char16_t* name, std::uint32_t value) {
  store_->WriteDword(String(u"CommonSettings"), String(name), value);
}

std::uint32_t TmcReceiverFixture::ReadNumber(const char16_t* name) {
  std::uint32_t value = 0;
  store_->ReadDword(String(u"CommonSettings"), String(name), value, 0);
  return value;
}

void TmcReceiverFixture::Pump() { ce::RunUntilIdle(); }

std::vector<std::string> TmcReceiverFixture::LogLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : gpstmcdll::GetLog()) {
    // A line shorter than the prefix compares unequal and is left out; an empty prefix takes every
    // line.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

void TmcReceiverFixture::Ticks(int count) {
  for (int i = 0; i < count; ++i) ce::RunFor(RdsTmcReceiver::kTickMs);
}

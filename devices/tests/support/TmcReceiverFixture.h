// The RDS-TMC receiver on the user-interface thread of the test, against our receiver library
// behind "gpstmc.dll", on the test clock, with its own device root and settings store. The
// listener and the state observer record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TmcInputAdapter.h"
#include "app/TmcNotification.h"
#include "devices/tmc/RdsTmcReceiver.h"
#include "foundation/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/TestDeviceRoot.h"
#include "traffic/tmc/TmcMessageRecord.h"

// Takes over the records of every batch and keeps them.
class RecordingTmcListener : public TmcInputListener {
 public:
  void OnData(TmcRecordList* records) override;
  void OnStationInfo(const TmcNotification& notification) override { notifications.push_back(notification); }
  TmcInputAdapter* GetAdapter() override { return nullptr; }
  // The ids of the notifications, in order, e.g. "7 2 2".
  std::string Ids() const;

  std::vector<std::vector<std::unique_ptr<TmcMessageRecord>>> batches;
  std::vector<TmcNotification> notifications;
};

// "c4" for CancelKind(4), "v1,300" for SetKindValidity(1, 300), space-separated.
class RecordingTmcObserver : public TmcInputEvents {
 public:
  void OnEvent(std::uint32_t kind) override { calls += "c" + std::to_string(kind) + " "; }
  void OnEventWithParam(std::uint32_t kind, std::uint32_t value) override {
    calls += "v" + std::to_string(kind) + "," + std::to_string(value) + " ";
  }
  std::string calls;
};

class TmcReceiverFixture : public ::testing::Test {
 protected:
  // The map's tables: country 13, table 63 (the German one).
  static constexpr std::uint16_t kGermanTable = 13 | (63 << 8);

  void SetUp() override;
  void TearDown() override;

  // A receiver with the given tables; hidden entry points are left out of the library.
  void MakeReceiver(std::vector<std::uint16_t> tables = {kGermanTable}, std::vector<std::u16string> hidden = {});
  // Opens it on the simulation port and lets the tuner report ready; true when it opened.
  bool OpenReady();
  void WriteText(const char16_t* name, const char16_t* value);
  void WriteNumber(const char16_t* name, std::uint32_t value);
  std::uint32_t ReadNumber(const char16_t* name);
  // Runs the receiver window's messages.
  static void Pump();
  // The library's log lines that start with `prefix`.
  static std::vector<std::string> LogLines(const std::string& prefix);
  // Runs the message loop for `count` ticks of the receiver's timer on the test clock.
  void Ticks(int count);

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<RdsTmcReceiver> receiver_;
  RecordingTmcListener listener_;
  RecordingTmcObserver observer_;
};

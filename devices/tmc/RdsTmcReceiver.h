// The RDS-TMC receiver: drives the FM receiver through the outside library "gpstmc.dll", which
// reports by posting window messages to a hidden window of class "GnsRdsTmcDevicePd". It turns
// them into TMC message records (handed over in batches), status reports and service-kind changes
// for its listener and state observer, and keeps the tuner on a station with TMC for the map's
// location tables: the station search runs on a 2000 ms timer (RdsTmcStationSearch.cpp).
// Everything runs on the user-interface thread; no lock is taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame/TmcReceiver.h"
#include "devices/tmc/GpsTmcLibrary.h"
#include "engine/TmcInput.h"
#include "foundation/CalendarTime.h"
#include "foundation/Timer.h"
#include "platform/Types.h"

class NavEngineHost;
class SettingsStore;
class TmcMessageRecord;
struct GpsTmcMessage;

class RdsTmcReceiver : public TmcReceiver {
 public:
  static constexpr std::int32_t kTickMs = 2000;
  // The band in units of 100 kHz.
  static constexpr std::uint32_t kBandLowest = 875;
  static constexpr std::uint32_t kBandHighest = 1080;
  static constexpr std::uint32_t kBandWidth = 205;
  // Seconds on one station before a seek, and the reduced limit while free services are accepted.
  static constexpr std::uint32_t kDwellNormal = 600;
  static constexpr std::uint32_t kDwellReduced = 300;
  // The validity the state observer gets when the station's TMC becomes fully usable.
  static constexpr std::uint32_t kValidity = 300;
  static constexpr int kHistory = 60;
  // Seconds without messages after which batching starts again at its short period.
  static constexpr std::uint32_t kSilenceSeconds = 900;
  static constexpr int kShortBatchTicks = 30;
  static constexpr int kLongBatchTicks = 90;
  static constexpr int kShortBatches = 5;

  // Modes (RdsTmcMode) and selections (RdsTmcSelection).
  static constexpr int kAuto = 0;
  static constexpr int kHalfAutomatic = 1;
  static constexpr int kManual = 2;

  // Loads the library. `tables`: the map's TMC location tables, country code in the low byte and
  // table number in the high byte. `settings`: the program's store when null.
  explicit RdsTmcReceiver(std::vector<std::uint16_t> tables, SettingsStore* settings = nullptr);
  ~RdsTmcReceiver() override;
  RdsTmcReceiver(const RdsTmcReceiver&) = delete;
  RdsTmcReceiver& operator=(const RdsTmcReceiver&) = delete;

  bool Open(TmcInputListener* listener) override;
  bool Close() override;
  std::uint8_t TuneUp() override;
  std::uint8_t TuneDown() override;
  bool IsOpen() const override { return open_ != 0; }
  void ReInitIfFound() override;
  bool IsStationFound() const override { return stationFound_ != 0; }
  void SetStateObserver(TmcInputEvents* observer) override { observer_ = observer; }
  void SetMark(std::uint8_t mark) override { mark_ = mark; }
  std::uint8_t GetMark() const { return mark_; }

  // The TMC location tables of the engine's map files (empty without an engine).
  static std::vector<std::uint16_t> CollectTables(NavEngineHost* host);

  // Settings, read at each use.
  std::uint16_t GetPort();
  int GetMode();
  int GetSelection();
  static std::uint16_t PortFromText(const std::string& text);

  // The hidden window's messages.
  void OnMessage(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  void OnTuning(std::uint8_t flag);
  void ReInit();
  void OnStationLost();
  void RestoreLastStation();
  void SaveLastStation();
  void OnTmcData(ce::LPARAM id, std::int32_t notification);
  void OnTmcCancel(std::uint16_t location);
  void OnStationName();
  // Fills the record from the library's message; `now` is the local time of its arrival.
  void ConvertTmcMessage(const GpsTmcMessage& message, const CalendarTime& now, TmcMessageRecord& record);
  // Stores at most the record's 15 characters, terminated.
  static void SetProviderName(TmcMessageRecord& record, const std::string& name);
  // Hands the pending messages to the listener after dropping those the selection excludes.
  void FlushMessages();

  // The station search.
  void OnTick();
  void TickAuto(int selection);
  void TickHalfAutomatic(int selection);
  void TickManual();
  std::uint8_t Seek(int direction);
  void AdvanceSearch(int direction);
  void CheckLocationTable(std::uint8_t country, std::uint8_t table);
  bool IsStationGood(int selection) const;
  bool IsStationWeak(int selection) const;
  bool IsRdsHealthOk() const;

  // The state, for the tests.
  ce::HWND GetWindow() const { return window_; }
  const TmcRecordList& GetPending() const { return pending_; }
  bool IsTableMatched() const { return tableMatched_ != 0; }
  bool IsAccepting() const { return accepting_ != 0; }
  std::uint32_t GetSearchDistance() const { return searchDistance_; }
  std::uint32_t GetDwellLimit() const { return dwellLimit_; }
  int GetBatchPeriod() const { return batchPeriod_; }
  int GetBatchesDelivered() const { return batchesDelivered_; }
  std::uint32_t GetSeekStart() const { return seekStart_; }
  void SetSearchDistance(std::uint32_t distance) { searchDistance_ = distance; }
  void SetHistoryValue(int index, std::uint16_t value) { history_[index] = value; }

 private:
  class PumpTimer : public Timer {
   public:
    explicit PumpTimer(RdsTmcReceiver* receiver) : Timer(kTickMs, true), receiver_(receiver) {}
    void OnTimer() override { receiver_->OnTick(); }

   private:
    RdsTmcReceiver* receiver_;
  };

  // 1 to 4, else 0.
  std::int32_t TmcHealth() const;
  std::int16_t RdsHealth() const;
  std::uint32_t Frequency() const;
  std::uint8_t Control(std::uint32_t command, std::uint32_t parameter);
  std::string FormatStationText() const;
  std::string SkinText(int id) const;
  std::string StationName() const;
  void Notify(std::int32_t id, const std::string& text, std::int32_t tmcHealth, std::int16_t rdsHealth);
  void NotifyStation(const std::string& text);
  void SeekLastDirection();
  void AcceptanceRule(int selection, std::int32_t h);
  void BatchStep();
  void EndTick();
  bool ReadSetting(const char16_t* name, std::uint32_t& value, std::uint32_t defaultValue);
  std::string ReadText(const char16_t* name, const char* defaultValue);
  SettingsStore* Settings() const;

  GpsTmcLibrary library_;
  PumpTimer timer_{this};
  bool timerRegistered_ = false;
  std::uint8_t open_ = 0;
  std::uint8_t stationFound_ = 0;
  std::uint8_t tableMatched_ = 0;
  ce::HWND window_ = nullptr;
  TmcInputListener* listener_ = nullptr;
  TmcRecordList pending_;
  CalendarTime lastMessage_;
  std::vector<std::uint16_t> tables_;
  TmcInputEvents* observer_ = nullptr;
  SettingsStore* settings_;
  std::uint8_t mark_ = 0;

  // The station search.
  std::int32_t lastTmcHealth_ = 2;
  int batchesDelivered_ = 0;
  int tickCount_ = 0;
  int batchPeriod_ = kShortBatchTicks;
  std::uint8_t weak_ = 0;
  int lastDirection_ = 0;
  std::uint32_t seekStart_ = 0;
  std::uint32_t searchDistance_ = 0;
  std::uint8_t accepting_ = 0;
  std::uint8_t hold_ = 1;
  int lastMode_ = kAuto;
  int lastSelection_ = 1;
  std::uint32_t dwell_ = 0;
  std::uint32_t dwellLimit_ = kDwellNormal;
  std::uint16_t history_[kHistory];
};

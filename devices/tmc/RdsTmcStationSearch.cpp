// The receiver's station keeping: every tick judges the station by the TMC and RDS health the
// library reports and, by mode and service selection, stays, waits or seeks; it also batches the
// received messages, checks them against the map's location tables and tells the state observer
// when the selection changes.
#include "app/TmcInputAdapter.h"
#include "app/TmcNotification.h"
#include "devices/tmc/RdsTmcReceiver.h"
#include "foundation/CalendarTime.h"

bool RdsTmcReceiver::IsStationGood(int selection) const {
  const std::int32_t h = TmcHealth();
  switch (selection) {
    case 0:
      return h == 4;
    case 1:
      return h == 2;
    default:
      return accepting_ != 0 ? (h == 2 || h == 4) : h == 4;
  }
}

bool RdsTmcReceiver::IsStationWeak(int selection) const {
  const std::int32_t h = TmcHealth();
  switch (selection) {
    case 0:
      return h == 1 || h == 2;
    case 1:
      return h == 1;
    default:
      return accepting_ != 0 ? h == 1 : (h == 1 || h == 2);
  }
}

// The oldest value is not looked at.
bool RdsTmcReceiver::IsRdsHealthOk() const {
  int poor = 0;
  for (int i = 0; i < kHistory - 1; ++i) {
    if (history_[i] <= 10) ++poor;
  }
  return poor <= 45;
}

void RdsTmcReceiver::OnTick() {
  const int mode = GetMode();
  if (mode != lastMode_) {
    searchDistance_ = 0;
    accepting_ = 0;
    lastMode_ = mode;
  }
  const std::int32_t h = TmcHealth();
  const int selection = GetSelection();
  if (observer_ != nullptr) {
    if (selection != lastSelection_) {
      if (selection == 0) observer_->OnEvent(1);
      if (selection == 1) observer_->OnEvent(4);
      lastSelection_ = selection;
    }
    if (h == 4 && lastTmcHealth_ == 2 && mode != kHalfAutomatic) observer_->OnEventWithParam(1, kValidity);
  }
  BatchStep();
  if (mode == kHalfAutomatic) {
    TickHalfAutomatic(selection);
  } else if (mode == kManual) {
    TickManual();
  } else {
    TickAuto(selection);
  }
  EndTick();
  if (observer_ != nullptr && h >= 2 && h <= 4) lastTmcHealth_ = h;
}

void RdsTmcReceiver::BatchStep() {
  CalendarTime now;
  now.SetToLocalNow();
  const std::uint32_t nowSeconds = now.ToSecondsSince1970();
  const std::uint32_t lastSeconds = lastMessage_.ToSecondsSince1970();
  // Compared as an unsigned difference, so that a clock set back counts as silence too.
  if (nowSeconds != CalendarTime::kRejectedSeconds && lastSeconds != CalendarTime::kRejectedSeconds &&
      nowSeconds - lastSeconds > kSilenceSeconds) {
    batchesDelivered_ = 0;
    batchPeriod_ = kShortBatchTicks;
  }
  if (tickCount_ > batchPeriod_) {
    FlushMessages();
    batchPeriod_ = batchesDelivered_ < kShortBatches ? kShortBatchTicks : kLongBatchTicks;
    tickCount_ = 0;
  } else {
    ++tickCount_;
  }
}

void RdsTmcReceiver::EndTick() {
  for (int i = kHistory - 1; i > 0; --i) history_[i] = history_[i - 1];
  history_[0] = static_cast<std::uint16_t>(RdsHealth());
  if (stationFound_ == 0) {
    Notify(TmcNotification::kStation, "  ", 0, 0);
  } else if (IsRdsHealthOk()) {
    NotifyStation(StationName() + FormatStationText());
  } else {
    NotifyStation(FormatStationText());
  }
}

// In selection 2 a station with only free services is accepted after a whole band without a
// better one; then it is left after the reduced dwell.
void RdsTmcReceiver::AcceptanceRule(int selection, std::int32_t h) {
  if (selection != 2) return;
  if (h == 4) {
    searchDistance_ = 0;
    accepting_ = 0;
  } else {
    accepting_ = 1;
    searchDistance_ = kBandWidth;
    dwellLimit_ = kDwellReduced;
  }
}

void RdsTmcReceiver::TickAuto(int selection) {
  if (dwell_ >= dwellLimit_) {
    dwell_ = 0;
    TuneUp();
  }
  if (IsStationGood(selection)) {
    weak_ = 0;
    if (dwell_ < 3600) dwell_ += 2;
    dwellLimit_ = kDwellNormal;
    AcceptanceRule(selection, TmcHealth());
  } else if (IsStationWeak(selection) && weak_ <= 4) {
    ++weak_;
  } else {
    weak_ = 0;
    TuneUp();
  }
  if (!IsRdsHealthOk()) TuneUp();
}

void RdsTmcReceiver::SeekLastDirection() {
  if (lastDirection_ == 1) {
    TuneDown();
  } else {
    TuneUp();
  }
}

void RdsTmcReceiver::TickHalfAutomatic(int selection) {
  if (IsStationGood(selection) || hold_ != 0) {
    hold_ = 1;
    if (dwell_ < dwellLimit_) dwell_ += 2;
    if (selection == 1 && dwell_ < 8) hold_ = 0;
    weak_ = 0;
    dwellLimit_ = kDwellNormal;
    AcceptanceRule(selection, TmcHealth());
  } else if (IsStationWeak(selection)) {
    if (weak_ > 4) {
      weak_ = 0;
      SeekLastDirection();
    } else {
      ++weak_;
    }
  } else {
    weak_ = 0;
    SeekLastDirection();
  }
}

void RdsTmcReceiver::TickManual() {
  if (dwell_ < 3600) dwell_ += 2;
}

std::uint8_t RdsTmcReceiver::TuneUp() {
  if (GetMode() == kManual) {
    dwell_ = 0;
    return Control(gpstmc::kStepUp, 0);
  }
  return Seek(0);
}

std::uint8_t RdsTmcReceiver::TuneDown() {
  if (GetMode() == kManual) {
    dwell_ = 0;
    return Control(gpstmc::kStepDown, 0);
  }
  return Seek(1);
}

std::uint8_t RdsTmcReceiver::Seek(int direction) {
  if (stationFound_ == 0 || library_.GetTunerFrequency == nullptr || library_.ControlTuner == nullptr) return 0;
  hold_ = 0;
  tableMatched_ = 0;
  std::fill(std::begin(history_), std::end(history_), std::uint16_t{100});
  dwell_ = 0;
  lastDirection_ = direction;
  weak_ = 0;
  const std::uint32_t frequency = Frequency();
  NotifyStation(SkinText(20193) + FormatStationText());
  if (frequency != 0 && frequency == seekStart_) {
    // The tuner has not moved since the last seek began.
    ReInit();
    return 0;
  }
  seekStart_ = frequency;
  return Control(direction == 0 ? gpstmc::kSeekUp : gpstmc::kSeekDown, frequency);
}

void RdsTmcReceiver::AdvanceSearch(int direction) {
  if (seekStart_ < kBandLowest || seekStart_ > kBandHighest) return;
  // The band is counted between stations not worth staying on. A seek that stopped on a good
  // station has found what the search looks for: seeking past it would leave the only good
  // station of a short list each time the count comes round to it, for as long as the program
  // runs. The next tick judges the station as usual.
  if (IsStationGood(2)) return;
  const auto current = static_cast<std::int64_t>(Frequency());
  const auto start = static_cast<std::int64_t>(seekStart_);
  std::int64_t moved = direction == 0 ? current - start : start - current;
  if (moved <= 0) moved += kBandWidth;  // the seek wrapped around the band
  searchDistance_ += static_cast<std::uint32_t>(moved);
  if (searchDistance_ >= kBandWidth) {
    // A whole band without a good station: accept free services (or stop accepting them).
    accepting_ = accepting_ != 0 ? 0 : 1;
    searchDistance_ %= kBandWidth;
    Seek(direction);
  }
}

void RdsTmcReceiver::CheckLocationTable(std::uint8_t country, std::uint8_t table) {
  if (country == 0xFF) {
    for (std::uint16_t entry : tables_) {
      if ((entry >> 8) == table) return;
    }
  } else {
    // Messages may carry country 1 where the map's tables say 13: both stand for the same country.
    auto sharedKey = [](unsigned c) { return c == 1 || c == 13; };
    for (std::uint16_t entry : tables_) {
      const unsigned entryCountry = entry & 0xFF;
      const bool countryMatches = country == entryCountry || (sharedKey(country) && sharedKey(entryCountry));
      if (countryMatches && (entry >> 8) == table) {
        SaveLastStation();
        tableMatched_ = 1;
        return;
      }
    }
  }
  const int mode = GetMode();
  if (mode == kAuto) {
    TuneUp();
  } else if (mode == kHalfAutomatic) {
    SeekLastDirection();
  }
}

// The RDS-TMC receiver as the settings screens see it: whether it is open and has found a station,
// and the station notices (7 found, 8 lost) that its service hands to listeners. The TMC service
// offers station listeners and commands once the receiver is built; until then the settings unit
// has no source and the start page follows the component's state only.
#pragma once

class TmcComponent;

class TmcStationListener {
 public:
  static constexpr int kStationFound = 7;
  static constexpr int kStationLost = 8;
  virtual ~TmcStationListener() = default;
  virtual void OnStationInfo(int notification) = 0;
};

class TmcStationSource {
 public:
  virtual ~TmcStationSource() = default;
  virtual void AddStationListener(TmcStationListener* listener) = 0;
  virtual void RemoveStationListener(TmcStationListener* listener) = 0;
  // 0 reopen on the new port, 1 search again, 2 tune up, 3 tune down.
  virtual void Command(int code) = 0;
};

// Open, with a non-zero receiver state (a station is tuned).
bool IsTmcStationFound(TmcComponent* tmc);

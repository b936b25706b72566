// The provider of the recorded-track entry: the descriptor's name is the track, given to the track
// player (device 2) as it is when such a file exists, else as a name in the program folder's
// "Tracks\". The track chosen last drives: one chosen on the player itself since (the GPS
// simulation screen's "Choose track") becomes the entry's choice when the entry starts again.
#pragma once

#include <string>

#include "devices/position/PosProvider.h"

class TrackReplay;

class TrackFileProvider : public PosProvider {
 public:
  static constexpr std::int32_t kPlayerDeviceId = 2;

  // A route calculation starts the entry again: a track the player was given since this entry
  // last gave it one is taken as the entry's persisted choice (and saved) before the common steps.
  bool Activate() override;
  // The persisted name is not empty.
  bool IsConfigured() override;

  // The path the player gets for a track name (8-bit).
  static std::string TrackPath(const std::string& name);

 protected:
  // Gives the player the track, unless it replays that one already: a start of the entry again
  // must not take the car back to the track's beginning.
  void OnPersisted() override;

 private:
  TrackReplay* Player() const;

  std::string handed_;  // the path this entry last gave the player
};

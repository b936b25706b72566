// The provider of the recorded-track entry: the descriptor's name is the track, given to the track
// player (device 2) as it is when such a file exists, else as a name in the program folder's
// "Tracks\".
#pragma once

#include <string>

#include "devices/position/PosProvider.h"

class TrackFileProvider : public PosProvider {
 public:
  static constexpr std::int32_t kPlayerDeviceId = 2;

  // The persisted name is not empty.
  bool IsConfigured() override;

  // The path the player gets for a track name (8-bit).
  static std::string TrackPath(const std::string& name);

 protected:
  void OnPersisted() override;
};

// A position device that replays a recorded track file as if a receiver were connected. The
// program makes it (devices/); the position component and the "OpenFile" action target choose the
// file and the pace through this interface.
#pragma once

#include <string>

#include "app/PositionDevice.h"

class TrackReplay : public PositionDevice {
 public:
  // The track (an 8-bit device path); the current file is closed and the new one opened by the
  // next read, at its start.
  virtual void SetTrackFile(const char* path) = 0;
  virtual std::string GetTrackName() = 0;
  // Milliseconds between two replayed lines.
  virtual void SetInterval(int milliseconds) = 0;
  virtual int GetInterval() = 0;
  // Closes the file: the next read starts the track over.
  virtual void Rewind() = 0;
};

/*
 * Replays a track by keeping one file open between calls and reading one record from it per call.
 * Dropping the file is the only way back to the start: the next read opens the path again.
 */
#include "devices/position/GpsSimulationDevice.h"

#include "devices/position/TrackFileReader.h"
#include "foundation/File.h"
#include "foundation/String.h"
#include "platform/Files.h"

GpsSimulationDevice::~GpsSimulationDevice() { delete file_; }

void GpsSimulationDevice::SetTrackFile(const char* path) {
  LockGuard guard(&lock_);
  // Rewind enters lock_ again while it is held here, so the lock must admit its owning thread
  // twice. Without the rewind, an open old track would go on playing.
  Rewind();
  path_ = path != nullptr ? path : "";
}

std::string GpsSimulationDevice::GetTrackName() {
  LockGuard guard(&lock_);
  return path_;
}

void GpsSimulationDevice::SetInterval(int milliseconds) {
  LockGuard guard(&lock_);
  interval_ = milliseconds;
}

int GpsSimulationDevice::GetInterval() {
  LockGuard guard(&lock_);
  return interval_;
}

void GpsSimulationDevice::Rewind() {
  LockGuard guard(&lock_);
  delete file_;
  file_ = nullptr;
}

void GpsSimulationDevice::GetName(String& name) { name = String("GPS Simulation"); }

bool GpsSimulationDevice::ReadNextFix(PositionRecord& record) {
  LockGuard guard(&lock_);
  if (file_ == nullptr) {
    if (path_.empty()) return false;
    // Write sharing: the track may be one that the position manager is still recording.
    auto* file = new File(String(path_.c_str()), ce::GENERIC_READ, ce::FILE_SHARE_READ | ce::FILE_SHARE_WRITE,
                          ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
    if (file->Open() != kStreamOk) {
      delete file;
      return false;
    }
    // Kept only once it is open, so a failed open is tried afresh at the next call.
    file_ = file;
  }
  switch (TrackFileReader::ReadRecord(*file_, record)) {
    case TrackFileReader::Result::kFix:
      return true;
    case TrackFileReader::Result::kEnd:
      Rewind();
      return true;
    case TrackFileReader::Result::kSkipped:
      break;
  }
  return false;
}

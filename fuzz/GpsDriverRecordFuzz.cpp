// The GPS driver device's mapping of the driver's fix record, over arbitrary driver answers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "devices/position/GpsPortDevice.h"
#include "fuzz/FuzzTargets.h"

int FuzzGpsDriverRecord(const std::uint8_t* data, std::size_t size) {
  // Every 152 bytes are one answer; a short tail is padded as a driver's unused bytes would be.
  for (std::size_t at = 0; at < size || at == 0; at += GpsPortDevice::kFixRecordBytes) {
    std::uint8_t fix[GpsPortDevice::kFixRecordBytes] = {};
    if (at < size) std::memcpy(fix, data + at, std::min<std::size_t>(sizeof fix, size - at));
    PositionRecord record;
    GpsPortDevice::MapFixRecord(fix, record);
    // Whatever the driver said, a record holds no infinite or NaN value, nor a position beyond the
    // globe, and its status is one the system knows.
    if (!std::isfinite(record.latitude) || !std::isfinite(record.longitude) || !std::isfinite(record.speed) ||
        !std::isfinite(record.course) || std::fabs(record.latitude) > 90.0 || std::fabs(record.longitude) > 180.0 ||
        record.fixStatus < 0 || record.fixStatus > 7 || record.dateValid != 0) {
      std::abort();
    }
    if (at >= size) break;
  }
  return 0;
}

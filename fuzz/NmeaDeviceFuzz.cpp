// The NMEA device's line assembly and sentence parsing over arbitrary received bytes.
#include <cmath>
#include <cstdlib>

#include "devices/position/NmeaGpsDevice.h"
#include "fuzz/FuzzTargets.h"

int FuzzNmeaDevice(const std::uint8_t* data, std::size_t size) {
  NmeaGpsDevice device;
  PositionRecord record;
  for (std::size_t i = 0; i < size; ++i) {
    if (!device.TakeByte(static_cast<char>(data[i]), record)) continue;
    // Whatever came in, a record holds no infinite or NaN value, nor a position beyond the globe.
    if (!std::isfinite(record.latitude) || !std::isfinite(record.longitude) || !std::isfinite(record.speed) ||
        !std::isfinite(record.course) || !std::isfinite(record.altitude) || std::fabs(record.latitude) > 90.0 ||
        std::fabs(record.longitude) > 180.0) {
      std::abort();
    }
    record = PositionRecord();
  }
  return 0;
}

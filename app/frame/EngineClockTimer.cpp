/*
 * Turns the device's local time into a DateTime on each tick and has the engine's traffic message
 * expiry remove what has ended by then.
 */
#include "app/frame/EngineClockTimer.h"

#include "engine/DateTime.h"
#include "navengine/NavEngine.h"
#include "navengine/TrafficMessageExpiry.h"
#include "platform/SystemTime.h"

void EngineClockTimer::OnTimer() {
  if (engine_ == nullptr || engine_->GetTrafficMessageExpiry() == nullptr) return;
  ce::SYSTEMTIME now{};
  ce::GetLocalTime(&now);
  // The narrowing to bytes loses nothing, as none of these fields exceeds 59; the year is passed
  // whole.
  engine_->GetTrafficMessageExpiry()->RemoveExpired(
      DateTime(now.wYear, static_cast<std::uint8_t>(now.wMonth), static_cast<std::uint8_t>(now.wDay),
               static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
               static_cast<std::uint8_t>(now.wSecond)),
      0);
}

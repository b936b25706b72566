// The recorded position trace ("PoTrace.trc") as the position handler reads it at the first fix of
// a run: decoded, its distances rebased, walked as the online service walks it for a request,
// continued by a new point and written again; what it writes reads back.
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "engine/PositionTrace.h"
#include "fuzz/FuzzTargets.h"

int FuzzPositionTrace(const std::uint8_t* data, std::size_t size) {
  PositionTrace trace;
  if (!trace.Decode(data, static_cast<std::uint32_t>(size))) return 0;
  trace.Rebase();
  volatile std::int64_t touched = trace.GetLastPoint().speed + trace.GetLastGeoCoord().heading;
  int step = 0;
  std::int32_t delta = 0;
  PositionSample sample;
  while (trace.GetPoint(step, delta, sample)) touched = touched + delta;
  for (int i = -PositionTrace::kCapacity; i <= PositionTrace::kCapacity; ++i) {
    if (const PositionTrace::Slot* slot = trace.GetSlot(i)) touched = touched + slot->distance;
  }
  for (int age = 0; age < trace.count; ++age) touched = touched + trace.SlotBack(age).distance;
  std::ostringstream text;
  text << trace;
  trace.StorePoint(sample, 40);
  std::uint8_t image[PositionTrace::kFileSize];
  trace.Encode(image);
  PositionTrace again;
  if (!again.Decode(image, sizeof image)) std::abort();  // a trace the handler wrote is a trace it reads
  return 0;
}

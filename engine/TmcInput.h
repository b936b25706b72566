// The engine's input of RDS-TMC traffic data, fed by the host's TMC receiver binding.
#pragma once

#include <cstdint>
#include <vector>

class TmcMessageRecord;

// The records of one delivery. The receiver fills it; the engine takes over every record in it, and
// the receiver then empties the list without deleting them.
using TmcRecordList = std::vector<TmcMessageRecord*>;

class TmcInput {
 public:
  virtual ~TmcInput() = default;
  // Received messages (null entries are passed over; a null list delivers nothing).
  virtual void OnData(TmcRecordList* records) = 0;
  // Removes every message of the services whose level shares a bit with the mask.
  virtual void OnEvent(std::uint32_t serviceMask) = 0;
  // Gives every message of those services a new validity in seconds from now.
  virtual void OnEventWithParam(std::uint32_t serviceMask, std::uint32_t seconds) = 0;
};

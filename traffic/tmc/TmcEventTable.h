// The fixed table that maps every TMC event code (the 11-bit codes of the ISO 14819-2 event list)
// to at most two of the system's traffic event types and the quantity the code itself implies.
// Built once at construction; constant afterwards.
//
// The system's traffic event types (what the event type configuration of the map view shows):
//    1 stationary traffic               36 snowfall
//    2 queuing traffic                  37 strong winds
//    3 slow traffic                     38 extreme temperatures
//    4 heavy traffic                    39 air pollution
//    5 traffic flowing freely           40 major event
//    6 lane closed                      41 demonstration
//    7 long delays (second type only)   42 security alert
//    8 delays clearing (second only)    43 delays
//    9 congestion expected              44 services cancelled
//   10 traffic lighter than usual       45 travel time
//   11 accident                         46 dangerous vehicle
//   12 serious accident                 47 hazardous load
//   13 traffic problem                  48 exceptional load
//   14 road closed                      49 traffic equipment out of order
//   15 road blocked                     50 size and weight limits
//   16 entry slip road closed           51 parking restrictions
//   17 exit slip road closed            52 parking information
//   18 entry and exit slip roads closed 53 car parks full
//   19 information cleared              54 forecast
//   20 carriageway reduced              55 delays expected
//   21 roadworks                        56 listen to traffic broadcasts
//   22 obstruction on the road          57 service information
//   23 broken-down vehicle              58 tunnel closed
//   24 vehicle on fire                  59 bridge closed
//   25 people on the road               60 border crossing delays
//   26 animals on the road              61 toll information
//   27 objects on the road              62 service area information
//   28 wrong-way driver                 63 fuel shortage
//   29 dangerous situation              64 road conditions forecast
//   30 dangerous driving conditions     65 weather forecast
//   31 slippery road                    66 wind forecast
//   32 ice or snow on the road          67 temperature forecast
//   33 flooding                         68 level crossing problem
//   34 poor visibility                  69 lane control or contraflow
//   35 heavy rain                       70 emergency vehicles
//
// A message holding type 16, 17 or 18 is refused by the decoder.
#pragma once

#include <array>
#include <cstdint>

struct TmcEventTableEntry {
  std::uint16_t mainType = 0;        // 0: the event is not shown
  std::uint16_t secondType = 0;      // a further type the event adds; 0 none
  std::uint8_t defaultQuantity = 0;  // used when the event carries no quantifier
};

class TmcEventTable {
 public:
  static constexpr int kSize = 2048;  // indexed by the event code
  static constexpr int kTypeCount = 70;

  TmcEventTable();

  // The entry of the code; all zero for 0, unlisted codes and codes outside 0 to 2047.
  const TmcEventTableEntry& At(int code) const;

 private:
  std::array<TmcEventTableEntry, kSize> entries_{};
};

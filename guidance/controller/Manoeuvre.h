// One generated manoeuvre: where on the route it lies, what the junction looks like and whether it
// counts toward the queue's limit. The manoeuvre rules make them, the manoeuvre queue hands them to
// the route leg, which writes them into the route's segments.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "routing/ManoeuvreLanes.h"

class Manoeuvre {
 public:
  Manoeuvre() = default;
  virtual ~Manoeuvre() = default;
  // Copies every field, the junction data with new copies of its lane items.
  Manoeuvre(const Manoeuvre&) = default;
  Manoeuvre& operator=(const Manoeuvre&) = default;

  // 1 when the junction's link is travelled in its own direction (bit 27 of the link id clear).
  std::uint8_t forward = 1;
  std::int32_t routeIndex = 0;     // route segment index at which the manoeuvre lies
  std::uint8_t counted = 1;        // counts toward the queue limit (placeholders do not)
  std::uint8_t firstOfRoute = 0;   // the first manoeuvre generated after a new route
  // Exit code (direction code 0..15 of the exit arm, 8 straight ahead), arm mask (the side code
  // for placeholders), junction kind (1 junction, 2 and 3 roundabout entry, 16 roundabout exit,
  // 0 other) and lane items.
  ManoeuvreLanes junction;
  std::int32_t predictedLink = -1;  // link id the driver is expected to take next; -1 none
};

std::ostream& operator<<(std::ostream& os, const Manoeuvre& m);

// One row of the route overview's list: a street still to drive, a leg header or a country
// header. The list item owns it as its user data; whoever clears the list deletes it first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Colour.h"

class RouteListEntryRecord {
 public:
  RouteListEntryRecord() = default;
  virtual ~RouteListEntryRecord() = default;
  RouteListEntryRecord(const RouteListEntryRecord&) = delete;
  RouteListEntryRecord& operator=(const RouteListEntryRecord&) = delete;

  std::int32_t distance = -1;             // metres driven on this street
  std::optional<std::string> name;        // the street name, or "***" where the country changes
  std::optional<std::string> secondText;  // shown beside label1
  std::optional<std::string> thirdText;   // shown beside label2
  std::int32_t country = -1;              // the street's country number (dialling code)
  std::int32_t legIndex = 0;              // non-zero only for a leg header: the leg that starts
  std::optional<Colour> textColour;       // of the street's road class, when the class has one
  std::optional<Colour> backColour;
};

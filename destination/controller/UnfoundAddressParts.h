// What of an address the search could not find. The address search places an address it cannot
// find whole on what it did find: a street that the town does not have on the town, a house number
// that the street does not have on the street. That is a destination, but not the one asked for,
// and the driver must be told before driving there. Comparing the asked record with the found one
// names the missing parts.
#pragma once

#include <string>

class DestinationRecord;

struct UnfoundAddressParts {
  // The asked street (with its house number) when the found destination has no street; empty
  // otherwise.
  std::string street;
  // The asked house number when the street was found without it; empty otherwise.
  std::string houseNumber;

  bool Any() const { return !street.empty() || !houseNumber.empty(); }

  // Nothing for a destination that was not an address to search (a POI search) or that was found
  // whole. A house number within the asked street ("Kiefernweg 999", as contacts hold it)
  // counts as the house number.
  static UnfoundAddressParts Of(const DestinationRecord& asked, const DestinationRecord& found);
};

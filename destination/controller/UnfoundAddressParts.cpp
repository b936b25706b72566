/*
 * Compares an asked address with the found one and reports a missing street or a missing house
 * number, never both at once.
 */
#include "destination/controller/UnfoundAddressParts.h"

#include "routing/DestinationRecord.h"

UnfoundAddressParts UnfoundAddressParts::Of(const DestinationRecord& asked, const DestinationRecord& found) {
  UnfoundAddressParts unfound;
  if (asked.poiSearchType != DestinationRecord::kSearchAddress) return unfound;
  // Splitting changes the record, and the asked one is const, so a copy is split.
  DestinationRecord wanted(asked);
  if (*wanted.GetHouseNumber() == '\0') wanted.SplitHouseNumberFromStreet();
  if (*wanted.GetStreet() == '\0') return unfound;
  if (*found.GetStreet() == '\0') {
    unfound.street = wanted.GetStreet();
    // Street "Kiefernweg" and number "999" are reported as "Kiefernweg 999".
    if (*wanted.GetHouseNumber() != '\0') unfound.street += std::string(" ") + wanted.GetHouseNumber();
    return unfound;
  }
  // A number the search wrote differently ("7 a" for "7a") is one it found.
  if (*wanted.GetHouseNumber() != '\0' && *found.GetHouseNumber() == '\0') unfound.houseNumber = wanted.GetHouseNumber();
  return unfound;
}

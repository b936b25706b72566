// The conversions of RoutePoint with DestinationRecord. They live with the destination record,
// whose library the engine's core does not depend on.
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"

// Fills the point from a destination record, the counterpart of StoreToDestination. The POI texts,
// type and value which that method writes are not read back here.
void RoutePoint::SetFromDestination(const DestinationRecord& destination) {
  // The unsigned record numbers are kept in signed members with the same bits: 40000 is held as
  // -25536, and the uint16 cast in StoreToDestination makes it 40000 again.
  cityClusterId = static_cast<std::int16_t>(destination.cityClusterId);
  cityAdminNumber = static_cast<std::int16_t>(destination.cityAdminNumber);
  slot = static_cast<std::int32_t>(destination.slot);
  latitude = destination.latitude;
  longitude = destination.longitude;
  countryCode = destination.countryCode;
  SetStreet(destination.GetStreet());
  SetOfficialStreetName(destination.GetStreetOfficialName());
  SetSideStreet(destination.GetSideStreet());
  SetAltCityName(destination.GetSuburb());  // against the point's city before the city is copied
  SetCity(destination.GetCity());
  SetOrder1Area(destination.GetOrder1());
  SetZip(destination.GetZip());
  SetHouseNumber(destination.GetHouseNumber());
  SetName(destination.GetName());
  reachableByCar = destination.reachableByCar ? 1 : 0;
  sguIds.Assign(destination.sguNumbers);
  streetSearchPossible = destination.streetSearchPossible ? 1 : 0;
}

// Writes the point into an existing record without changing the point. The suburb, which
// SetFromDestination hands to SetAltCityName, is taken from GetSuburb here.
void RoutePoint::StoreToDestination(DestinationRecord& destination) const {
  destination.countryCode = countryCode;
  destination.cityClusterId = static_cast<std::uint16_t>(cityClusterId);
  destination.cityAdminNumber = static_cast<std::uint16_t>(cityAdminNumber);
  destination.slot = static_cast<std::uint32_t>(slot);
  destination.latitude = latitude;
  destination.longitude = longitude;
  destination.SetOrder1(GetOrder1Area());
  destination.SetCity(GetCity());
  destination.SetStreet(GetStreet());
  destination.SetStreetOfficialName(GetOfficialStreetName());
  destination.SetSideStreet(GetSideStreet());
  destination.SetHouseNumber(GetHouseNumber());
  destination.SetZip(GetZip());
  destination.SetSuburb(GetSuburb());
  // A point without a name yields null, which is passed on as an empty text; the two info texts
  // below are treated alike.
  destination.SetName(GetName() != nullptr ? GetName() : "");
  // The point keeps this as a number, and any nonzero value counts as true; SetFromDestination
  // writes just 1 or 0.
  destination.reachableByCar = reachableByCar != 0;
  destination.SetPoiAdditionalInfo(GetInfo1() != nullptr ? GetInfo1() : "");
  destination.SetPoiTelephoneNumber(GetInfo2() != nullptr ? GetInfo2() : "");
  destination.SetPoiTypeId(static_cast<std::uint32_t>(poiTypeId));
  destination.poiValue = poiValue;
  destination.sguNumbers.Assign(sguIds);
  destination.streetSearchPossible = streetSearchPossible != 0;
}

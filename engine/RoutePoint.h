// One resolved place: a destination, a stop-over or a search hit after it was matched against
// the map. It carries the address texts in fixed fields, the coordinates, the map identifiers of
// the city, the POI data, a ranking value for sorting search hits and the map objects it was
// matched to. It converts to and from DestinationRecord, the application's form of a destination.
//
// What the destination search calls the fields:
//   score                  rank
//   alternative city name  suburb (SetAltCityName)
//   second city name       the map city text (SetMapCityText)
//   second area name       SetAreaText2
//   info texts             SetInfo1, SetInfo2
//   POI type, attribute    poiTypeId, poiValue
//   map file index         slot
//   id list                sguIds
// DestinationRecord names: id list = sguNumbers, crossing flag = forceSideStreet.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "engine/IdList.h"

class DestinationRecord;

// One map object a route point was matched to: three values whose meaning the search defines.
struct MapReference {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  friend bool operator==(const MapReference&, const MapReference&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapReference& reference);

class RoutePoint {
 public:
  // Sizes of the text fields, terminator included.
  static constexpr int kTextSize = 50;
  static constexpr int kZipSize = 12;
  static constexpr int kHouseNumberSize = 8;

  RoutePoint();
  virtual ~RoutePoint();
  RoutePoint(const RoutePoint&) = delete;
  RoutePoint& operator=(const RoutePoint&) = delete;

  // Every member to its empty value; existing heap texts become "" (name) or "0" (POI texts).
  void Clear();

  // Text setters copy at most size - 1 characters (longer input is cut); null empties the field.
  void SetStreet(const char* text);
  void SetSideStreet(const char* text);
  void SetCity(const char* text);
  void SetCityPart(const char* text);
  void SetMapCityText(const char* text);
  void SetOrder1Area(const char* text);
  void SetAreaText2(const char* text);
  void SetOfficialStreetName(const char* text);
  void SetZip(const char* text);
  void SetHouseNumber(const char* text);
  // The name and the POI texts get their field on the first set.
  void SetName(const char* text);
  void SetInfo1(const char* text);  // POI additional info
  void SetInfo2(const char* text);  // POI telephone number
  // Sets the suburb only when text differs from the city the point holds now.
  void SetAltCityName(const char* text);

  const char* GetStreet() const { return street_; }
  const char* GetSideStreet() const { return sideStreet_; }
  const char* GetCity() const { return city_; }
  const char* GetCityPart() const { return cityPart_; }
  const char* GetZip() const { return zip_; }
  const char* GetHouseNumber() const { return houseNumber_; }
  const char* GetSuburb() const { return suburb_; }
  const char* GetMapCityText() const { return mapCityText_; }
  const char* GetOrder1Area() const { return order1Area_; }
  const char* GetAreaText2() const { return areaText2_; }
  const char* GetOfficialStreetName() const { return officialStreetName_; }
  // Null until first set.
  const char* GetName() const { return name_.get(); }
  const char* GetInfo1() const { return info1_.get(); }
  const char* GetInfo2() const { return info2_.get(); }

  void AddMapReference(std::int32_t a, std::int32_t b, std::int32_t c);
  const std::vector<MapReference>& GetMapReferences() const { return mapReferences_; }

  // Copies the address, name, POI texts, position, reachability, spare id, rank and map
  // references. Side street, POI type and value, city ids, slot, SGU list and the street-search
  // flag are not copied.
  void Assign(const RoutePoint& other);

  // Conversions with the application's destination record (defined in the routing library,
  // which owns DestinationRecord).
  void SetFromDestination(const DestinationRecord& destination);
  void StoreToDestination(DestinationRecord& destination) const;

  // Title-cases order-1 area, second area text, city, map city text, suburb, street, official
  // street name and the name.
  void TitleCaseTexts();

  // For sorting arrays of route point pointers: rank first (smaller first), then city, then street.
  static int CompareForSort(const RoutePoint* a, const RoutePoint* b);

  std::int32_t spareId = -1;       // copied by Assign only
  std::int16_t countryCode = -1;   // international dialling code
  double latitude = 0.0;           // degrees
  double longitude = 0.0;          // degrees
  std::uint8_t reachableByCar = 1;  // 0 when the place lies off the car network
  std::int32_t rank = 0;           // sort key of search hits, smaller first
  std::int32_t poiTypeId = 0;      // category of a POI hit (not touched by Clear)
  std::int32_t poiValue = 0;       // optional value of the POI's map record (not touched by Clear)
  std::int16_t cityClusterId = -1;
  std::int16_t cityAdminNumber = -1;
  std::int32_t slot = -1;          // slot of a stored destination
  IdList sguIds;                   // the place's SGU numbers (not touched by Clear)
  std::uint8_t streetSearchPossible = 0;  // the city has street data to search (not touched by Clear)

 private:
  char street_[kTextSize];
  char sideStreet_[kTextSize];
  char city_[kTextSize];
  char cityPart_[kTextSize];
  char zip_[kZipSize];
  char houseNumber_[kHouseNumberSize];
  std::unique_ptr<char[]> name_;   // kTextSize bytes once set
  char suburb_[kTextSize];         // kept only when it differs from the city
  char mapCityText_[kTextSize];    // the city as the map's name record gives it
  char order1Area_[kTextSize];     // first-order administrative area
  char areaText2_[kTextSize];      // second area text of the map's name record
  std::unique_ptr<char[]> info1_;  // POI additional info, kTextSize bytes once set
  std::unique_ptr<char[]> info2_;  // POI telephone number, kTextSize bytes once set
  char officialStreetName_[kTextSize];
  std::vector<MapReference> mapReferences_;
};

std::ostream& operator<<(std::ostream& os, const RoutePoint& point);

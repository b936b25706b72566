// The one value in which the whole system passes a destination around: the destination screens,
// the search, tour plans, the online service and the route request manager fill and read it, and
// route points convert to and from it. Texts are 8-bit (ANSI code page) in fixed fields; setters
// cut longer input silently and turn null into an empty field. The route request manager keeps the
// current destination in the route-service storage under names beginning with Dest.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/IdList.h"
#include "routing/MapRefList.h"
#include "routing/PoiTypeRangeList.h"

class EngineStorage;

class DestinationRecord {
 public:
  // Field sizes, terminator included.
  static constexpr int kTextSize = 50;
  static constexpr int kZipSize = 12;
  static constexpr int kHouseNumberSize = 8;
  static constexpr int kPoiTextSize = 255;
  // Geocode type of a destination without coordinates.
  static constexpr std::int32_t kNoCoordinates = 255;
  // POI search types: how a destination without coordinates is searched.
  enum PoiSearchType : std::int32_t { kSearchAddress = 0, kSearchPlace = 1, kSearchNearVehicle = 2, kSearchNearPoint = 3 };

  DestinationRecord();
  DestinationRecord(const DestinationRecord& other);
  DestinationRecord& operator=(const DestinationRecord& other);
  virtual ~DestinationRecord() = default;

  // Copies every member, the arrays element by element.
  void CopyAssign(const DestinationRecord& other);
  // Every member to its empty value and the three arrays emptied; the street-search and dummy
  // flags are left as they are.
  void Clear();

  void SetStreet(const char* text);
  void SetSideStreet(const char* text);
  void SetCity(const char* text);
  void SetZip(const char* text);
  void SetHouseNumber(const char* text);
  void SetName(const char* text);
  void SetSuburb(const char* text);
  void SetRegionCodeData(const char* text);
  void SetPoiAdditionalInfo(const char* text);
  void SetPoiTelephoneNumber(const char* text);
  void SetOrder1(const char* text);
  void SetCountry(const char* text);
  void SetCityName(const char* text);
  void SetCitySuburbName(const char* text);
  void SetCityExonymName(const char* text);
  void SetStreetName(const char* text);
  void SetStreetOfficialName(const char* text);

  const char* GetStreet() const { return street_; }
  const char* GetSideStreet() const { return sideStreet_; }
  const char* GetCity() const { return city_; }
  const char* GetZip() const { return zip_; }
  const char* GetHouseNumber() const { return houseNumber_; }
  const char* GetName() const { return name_; }
  const char* GetSuburb() const { return suburb_; }
  const char* GetRegionCodeData() const { return regionCodeData_; }
  const char* GetPoiAdditionalInfo() const { return poiAdditionalInfo_; }
  const char* GetPoiTelephoneNumber() const { return poiTelephoneNumber_; }
  const char* GetOrder1() const { return order1_; }
  const char* GetCountry() const { return country_; }
  const char* GetCityName() const { return cityName_; }
  const char* GetCitySuburbName() const { return citySuburbName_; }
  const char* GetCityExonymName() const { return cityExonymName_; }
  const char* GetStreetName() const { return streetName_; }
  const char* GetStreetOfficialName() const { return streetOfficialName_; }

  // Divides the street text into street and house number at the blanks and commas:
  // "Hauptstr. 12a" gives "Hauptstr." and "12a"; "12 , Main Road" gives "Main Road" and "12".
  // A text without a digit is left as it is.
  void SplitHouseNumberFromStreet();

  // Empties the POI type ranges and adds the single range of that category.
  void SetPoiTypeId(std::uint32_t id);
  const PoiTypeRangeList& GetPoiTypeRanges() const { return poiTypeRanges_; }
  PoiTypeRangeList& GetPoiTypeRanges() { return poiTypeRanges_; }

  // Map references are values: a copy of the record carries copies of them.
  int AddMapRef(const MapRef& ref) { return mapRefs_.Add(ref); }
  const MapRef* GetMapRefAt(int index) const { return mapRefs_.GetAt(index); }
  int GetMapRefCount() const { return mapRefs_.GetSize(); }
  void ClearMapRefs() { mapRefs_.SetSize(0); }

  // Persistence under the Dest names of the route-service storage. Coordinates are stored only
  // for destinations that have them (geocode type other than 255); POI type ranges only when
  // there are any. Reading takes the defaults of missing names and leaves members without a name
  // as they are.
  void ReadFromStore(EngineStorage& store);
  void WriteToStore(EngineStorage& store) const;

  // Numbers, read and written directly by their users.
  std::int32_t streetId = 0;                 // map identifier of the destination street
  std::int16_t countryCode = -1;             // the system's country number (49 Germany, 75 Liechtenstein); -1 not set
  double latitude = 0.0;                     // degrees
  double longitude = 0.0;                    // degrees
  std::int32_t geocodeType = kNoCoordinates;  // how the destination was located; 255 no coordinates
  std::int32_t travelDistance = 0;           // of the last route to it
  std::int32_t travelTime = 0;               // of the last route to it
  bool reachableByCar = true;                // false when it lies off the car network
  std::int16_t regionCode = -1;              // the region text is valid when greater than 0
  std::int32_t poiDistance = 0;              // distance value of a POI search
  std::int32_t poiSearchType = kSearchAddress;
  std::int32_t poiValue = 0;                 // optional value of the POI's map record (not touched by Clear)
  std::int32_t origin = 255;                 // which request or source made the record
  std::uint16_t cityClusterId = 0;
  std::uint16_t cityAdminNumber = 0;
  std::uint32_t slot = 0;                    // slot of a stored destination (16-bit value)
  bool forceSideStreet = false;              // crossing input is compulsory
  IdList sguNumbers;                         // the destination's SGU numbers
  bool streetSearchPossible = true;          // the city has street data (not touched by Clear)
  bool isDummy = false;                      // placeholder element of a tour (not touched by Clear)

 private:
  char city_[kTextSize];
  char zip_[kZipSize];
  char houseNumber_[kHouseNumberSize];
  char name_[kTextSize];
  char suburb_[kTextSize];
  char regionCodeData_[kTextSize];
  char poiAdditionalInfo_[kPoiTextSize];
  char poiTelephoneNumber_[kPoiTextSize];
  char street_[kTextSize];
  char sideStreet_[kTextSize];
  char order1_[kTextSize];
  char country_[kTextSize];
  MapRefList mapRefs_;
  char cityName_[kTextSize];
  char citySuburbName_[kTextSize];
  char cityExonymName_[kTextSize];
  char streetName_[kTextSize];
  char streetOfficialName_[kTextSize];
  PoiTypeRangeList poiTypeRanges_;
};

std::ostream& operator<<(std::ostream& os, const DestinationRecord& record);

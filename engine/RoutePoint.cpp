/*
 * Fills, resets, copies, sorts and prints the data of one place. The text setters go through
 * CopyField, which cuts to the field size, so a stored text is terminated after each set. Address
 * texts live in fixed arrays; the name and the two info texts live in heap buffers that do not
 * exist until the first set, so their getters can return null. Once made, such a buffer is reused
 * and kept until the point is destroyed, and clearing or assigning changes only its content.
 */
#include "engine/RoutePoint.h"

#include <cstring>
#include <ostream>

#include "engine/NameCodec.h"

namespace {

// Copies at most size - 1 characters and terminates; null empties the field.
void CopyField(char* field, int size, const char* text) {
  if (text == nullptr) {
    field[0] = '\0';
    return;
  }
  // Needs a size of at least 1, as one place is kept for the terminator. With size 8, "123456789"
  // is stored as "1234567".
  int i = 0;
  for (; i < size - 1 && text[i] != '\0'; ++i) field[i] = text[i];
  field[i] = '\0';
}

// A null text still creates the buffer, so the getter then returns "" and no longer null.
void SetHeapField(std::unique_ptr<char[]>& field, const char* text) {
  if (!field) field = std::make_unique<char[]>(RoutePoint::kTextSize);
  CopyField(field.get(), RoutePoint::kTextSize, text);
}

// Copies the other's heap text, or empties an own one when the other has none.
void AssignHeapField(std::unique_ptr<char[]>& field, const std::unique_ptr<char[]>& other) {
  // The text is copied into this point's own buffer, so the two points never share one.
  if (other) SetHeapField(field, other.get());
  else if (field) field[0] = '\0';
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const MapReference& reference) {
  return os << '{' << reference.a << ", " << reference.b << ", " << reference.c << '}';
}

// The char arrays have no initialisers; Clear makes them valid empty strings before anything reads
// them.
RoutePoint::RoutePoint() { Clear(); }

RoutePoint::~RoutePoint() = default;

void RoutePoint::Clear() {
  street_[0] = sideStreet_[0] = city_[0] = cityPart_[0] = zip_[0] = houseNumber_[0] = '\0';
  suburb_[0] = mapCityText_[0] = order1Area_[0] = areaText2_[0] = officialStreetName_[0] = '\0';
  if (name_) name_[0] = '\0';
  // A point whose info text was never set keeps null here; "0" appears only in an existing buffer.
  if (info1_) CopyField(info1_.get(), kTextSize, "0");
  if (info2_) CopyField(info2_.get(), kTextSize, "0");
  spareId = -1;
  countryCode = -1;
  latitude = 0.0;
  longitude = 0.0;
  reachableByCar = 1;
  rank = 0;
  cityClusterId = -1;
  cityAdminNumber = -1;
  slot = -1;
  mapReferences_.clear();
}

void RoutePoint::SetStreet(const char* text) { CopyField(street_, kTextSize, text); }
void RoutePoint::SetSideStreet(const char* text) { CopyField(sideStreet_, kTextSize, text); }
void RoutePoint::SetCity(const char* text) { CopyField(city_, kTextSize, text); }
void RoutePoint::SetCityPart(const char* text) { CopyField(cityPart_, kTextSize, text); }
void RoutePoint::SetMapCityText(const char* text) { CopyField(mapCityText_, kTextSize, text); }
void RoutePoint::SetOrder1Area(const char* text) { CopyField(order1Area_, kTextSize, text); }
void RoutePoint::SetAreaText2(const char* text) { CopyField(areaText2_, kTextSize, text); }
void RoutePoint::SetOfficialStreetName(const char* text) { CopyField(officialStreetName_, kTextSize, text); }
void RoutePoint::SetZip(const char* text) { CopyField(zip_, kZipSize, text); }
void RoutePoint::SetHouseNumber(const char* text) { CopyField(houseNumber_, kHouseNumberSize, text); }
void RoutePoint::SetName(const char* text) { SetHeapField(name_, text); }
void RoutePoint::SetInfo1(const char* text) { SetHeapField(info1_, text); }
void RoutePoint::SetInfo2(const char* text) { SetHeapField(info2_, text); }

void RoutePoint::SetAltCityName(const char* text) {
  // A text equal to the city leaves the old suburb standing instead of emptying it. Null counts as
  // "": it empties the suburb when the point has a city and changes nothing when the city is
  // empty.
  if (std::strcmp(text != nullptr ? text : "", city_) != 0) CopyField(suburb_, kTextSize, text);
}

void RoutePoint::AddMapReference(std::int32_t a, std::int32_t b, std::int32_t c) { mapReferences_.push_back({a, b, c}); }

void RoutePoint::Assign(const RoutePoint& other) {
  if (&other == this) return;
  SetMapCityText(other.mapCityText_);
  SetAltCityName(other.suburb_);  // against this point's city, before the city is copied
  SetCity(other.city_);
  SetCityPart(other.cityPart_);
  SetStreet(other.street_);
  SetOfficialStreetName(other.officialStreetName_);
  SetOrder1Area(other.order1Area_);
  SetAreaText2(other.areaText2_);
  SetZip(other.zip_);
  countryCode = other.countryCode;
  SetHouseNumber(other.houseNumber_);
  AssignHeapField(name_, other.name_);
  AssignHeapField(info1_, other.info1_);
  AssignHeapField(info2_, other.info2_);
  latitude = other.latitude;
  longitude = other.longitude;
  reachableByCar = other.reachableByCar;
  spareId = other.spareId;
  rank = other.rank;
  mapReferences_ = other.mapReferences_;
}

// The comparisons in SetAltCityName and CompareForSort are case-sensitive, so they see the new
// spelling after this call.
void RoutePoint::TitleCaseTexts() {
  TitleCaseName(order1Area_);
  TitleCaseName(areaText2_);
  TitleCaseName(city_);
  TitleCaseName(mapCityText_);
  TitleCaseName(suburb_);
  TitleCaseName(street_);
  TitleCaseName(officialStreetName_);
  TitleCaseName(name_.get());
}

int RoutePoint::CompareForSort(const RoutePoint* a, const RoutePoint* b) {
  // Compares instead of subtracting, which could overflow for ranks far apart. Rank 3 in "Ulm"
  // sorts before rank 5 in "Aachen"; city and street decide only between equal ranks, and hits
  // that agree in all three give 0.
  if (a->rank != b->rank) return a->rank < b->rank ? -1 : 1;
  const int byCity = std::strcmp(a->city_, b->city_);
  return byCity != 0 ? byCity : std::strcmp(a->street_, b->street_);
}

std::ostream& operator<<(std::ostream& os, const RoutePoint& point) {
  // Only the name needs a null check, because the other texts printed are arrays inside the point;
  // streaming a null char pointer is undefined.
  os << "RoutePoint{street \"" << point.GetStreet() << "\" " << point.GetHouseNumber() << ", city \""
     << point.GetCity() << "\", suburb \"" << point.GetSuburb() << "\", zip \"" << point.GetZip() << "\", name \""
     << (point.GetName() != nullptr ? point.GetName() : "(none)") << "\", country " << point.countryCode << ", "
     << point.latitude << "/" << point.longitude << ", rank " << point.rank << ", slot " << point.slot << '}';
  return os;
}

// The properties of one stored destination: the property ids of a destination record's fields in
// the recent and saved destination databases.
#pragma once

#include "platform/Database.h"

namespace destination_properties {

constexpr ce::CEPROPID kName = 0x4013001F;
constexpr ce::CEPROPID kCity = 0x4041001F;
constexpr ce::CEPROPID kStreet = 0x4040001F;
constexpr ce::CEPROPID kHouseNumber = 0x0006001F;
constexpr ce::CEPROPID kZip = 0x4043001F;
constexpr ce::CEPROPID kCountry = 0x4044001F;      // the country number as decimal text
constexpr ce::CEPROPID kGeocodeType = 0x00080005;  // 0.0, 1.0, 2.0, or 255.0 for every other type
constexpr ce::CEPROPID kLongitude = 0x00040005;    // degrees; absent without a position
constexpr ce::CEPROPID kLatitude = 0x00050005;     // degrees; absent without a position
constexpr ce::CEPROPID kTimeStamp = 0x0001001F;    // "YYYYMMDDhhmmss", the device's UTC clock
constexpr ce::CEPROPID kOrder1 = 0x404F001F;       // first-order administrative area
constexpr ce::CEPROPID kOrigin = 0x404E001F;       // decimal text

}  // namespace destination_properties

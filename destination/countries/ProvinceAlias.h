// One spelling of a province (its two-letter code or its name) with its number and its country.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class ProvinceAlias {
 public:
  ProvinceAlias(std::int16_t countryNumber, std::int16_t provinceNumber, const String& alias)
      : ProvinceNumber(provinceNumber), Alias(alias), CountryNumber(countryNumber) {}
  virtual ~ProvinceAlias() = default;

  std::int16_t ProvinceNumber;  // 1 to 9
  String Alias;                 // UTF-16
  std::int16_t CountryNumber;   // the country alias table's number of the province's country
};

// One spelling of a country: the text a user may type or a store may hold, and the system's
// country number it stands for.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class CountryAlias {
 public:
  CountryAlias(std::int16_t countryNumber, const String& alias) : CountryNumber(countryNumber), Alias(alias) {}
  virtual ~CountryAlias() = default;

  std::int16_t CountryNumber;  // -1 stands for no country
  String Alias;                // UTF-16, exactly as the table lists it
};

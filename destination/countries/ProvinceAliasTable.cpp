/*
 * Builds two entries for each province, its code and its name, and answers both lookups by walking
 * them in order until the first hit. Either spelling leads to the same number, while the way back
 * from a number gives whichever spelling was added first. The table owns its entries from
 * construction to destruction.
 */
#include "destination/countries/ProvinceAliasTable.h"

#include "destination/countries/ProvinceAlias.h"

namespace {

constexpr std::int16_t kSouthAfrica = 27;

struct ProvinceLine {
  std::int16_t number;
  const char16_t* code;
  const char16_t* name;
};

// The code first, so that GetProvinceName answers the code.
const ProvinceLine kProvinceLines[] = {
    {1, u"NC", u"Northern Cape"}, {2, u"WC", u"Western Cape"}, {3, u"LI", u"Limpopo"},
    {4, u"MP", u"Mpumalanga"},    {5, u"GT", u"Gauteng"},      {6, u"FS", u"Free State"},
    {7, u"KZ", u"Kwazulu-Natal"}, {8, u"EC", u"Eastern Cape"}, {9, u"NW", u"North West"},
};

}  // namespace

ProvinceAliasTable::ProvinceAliasTable() {
  for (const ProvinceLine& line : kProvinceLines) {
    entries_.Add(new ProvinceAlias(kSouthAfrica, line.number, String(kEncodingWide, line.code)));
    entries_.Add(new ProvinceAlias(kSouthAfrica, line.number, String(kEncodingWide, line.name)));
  }
}

ProvinceAliasTable::~ProvinceAliasTable() {
  for (int i = 0; i < entries_.GetSize(); ++i) delete static_cast<ProvinceAlias*>(entries_[i]);
  entries_.SetSize(0);
}

int ProvinceAliasTable::FindProvince(std::int16_t countryNumber, const String& alias) const {
  for (int i = 0; i < entries_.GetSize(); ++i) {
    const ProvinceAlias& entry = GetAt(i);
    // Text and country must both match: "gt" with country 27 gives 5, with another country -1.
    if (alias.CompareNoCase(entry.Alias) == 0 && entry.CountryNumber == countryNumber) return entry.ProvinceNumber;
  }
  return -1;
}

// The number alone is enough here because all entries belong to one country.
String ProvinceAliasTable::GetProvinceName(std::int16_t provinceNumber) const {
  for (int i = 0; i < entries_.GetSize(); ++i) {
    const ProvinceAlias& entry = GetAt(i);
    if (entry.ProvinceNumber == provinceNumber) return entry.Alias;
  }
  return String::StringEmpty(kEncodingWide);
}

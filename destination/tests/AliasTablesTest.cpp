#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "destination/countries/CountryAlias.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAlias.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/countries/CountryRegionBoxes.h"
#include "foundation/LanguageTable.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "tools/mapc/OsmTagMapping.h"

namespace {

class AliasTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope)); }

  CountryAliasTable countries_;
  ProvinceAliasTable provinces_;
};

struct CountryCase {
  String text;
  int expected;
};

TEST_F(AliasTablesTest, FindCountryComparesWholeTextsWithoutCase) {
  const CountryCase cases[] = {
      {String(u"D"), 49},
      {String(u"d"), 49},
      {String(u"Deutschland"), 49},
      {String(u"deutschland"), 49},
      {String(u"GERMANY"), 49},
      {String(u"49"), 49},
      {String(u"049"), -1},  // numbers are texts: no leading zero
      {String(u"1"), 1},
      {String(u"01"), 1},  // the Czech Republic and Slovakia also have the zero
      {String(u"Tschechien"), 1},
      {String(u"TSCHECHIEN"), 1},
      {String(u"BELGICA"), 32},
      {String(u"BÉLGICA"), 32},
      {String(u"belgica"), 32},
      {String(u"bélgica"), 32},
      {String(u"BELGIË"), 32},
      {String(u"BELGIë"), 32},
      {String(u"großbritannien"), 44},
      {String(u"GROßBRITANNIEN"), 44},
      {String(u"GROSSBRITANNIEN"), -1},  // ß matches only ß
      {String(u"TURKIYE"), -1},          // accents count
      {String(u"PAYS-BAS"), 31},
      {String(u"PAYS BAS"), 31},
      {String(u"PAYSBAS"), -1},
      {String(u" FRANCE"), -1},  // no trimming
      {String(u"FRANCE "), -1},
      {String(u"FRANC"), -1},  // no prefix match
      {String(u""), -1},
      {String(u"SCHWITZERLAND"), 41},
      {String(u"LI"), 75},
      {String(u"Umman"), 216},
      {String(u"UMMAN"), 216},
      {String(u"KWT"), 218},
      // Narrow texts in code page 1252.
      {String("deutschland"), 49},
      {String("b\xe9lgica"), 32},
      {String("GRO\xdf" "BRITANNIEN"), 44},
      {String("GROSSBRITANNIEN"), -1},
      {String("049"), -1},
  };
  for (const CountryCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(countries_.FindCountry(c.text), c.expected);
  }
}

// The skins name the countries in their languages' own letters, in the code page of the language:
// each name must find its country under that page, whatever letters the table spells it with.
TEST_F(AliasTablesTest, FindCountryReadsNarrowNamesInTheActiveCodePage) {
  const struct {
    unsigned codePage;
    const char* text;
    int expected;
  } cases[] = {
      {ce::kCodePageCentralEurope, "N\xECmecko", 49},              // Německo
      {ce::kCodePageCentralEurope, "\x8Av\xFD" "carsko", 41},      // Švýcarsko
      {ce::kCodePageCentralEurope, "LICHTEN\x8ATEJNSKO", 75},       // Š
      {ce::kCodePageCentralEurope, "Lichten\x9Atejnsko", 75},       // š
      {ce::kCodePageCentralEurope, "Nemecko", 49},
      {ce::kCodePageCentralEurope, "W\xB3ochy", 39},                // Włochy
      {ce::kCodePageTurkish, "\xDDsvi\xE7re", 41},                 // İsviçre
      {ce::kCodePageTurkish, "Lihten\xFEtayn", 75},                 // Lihtenştayn
      {ce::kCodePageCyrillic, "\xC3\xE5\xF0\xEC\xE0\xED\xE8\xFF", 49},  // Германия
      {ce::kCodePageCyrillic, "\xD8\xE2\xE5\xE9\xF6\xE0\xF0\xE8\xFF", 41},  // Швейцария
      {ce::kCodePageGreek, "\xC3\xE5\xF1\xEC\xE1\xED\xDF\xE1", 49},  // Γερμανία
      {ce::kCodePageGreek, "\xC1\xF5\xF3\xF4\xF1\xDF\xE1", 43},      // Αυστρία
      // The same bytes under the Western page are other letters.
      {ce::kCodePageWesternEurope, "N\xECmecko", -1},
      {ce::kCodePageWesternEurope, "\xC3\xE5\xF0\xEC\xE0\xED\xE8\xFF", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << c.text);
    ASSERT_TRUE(ce::SetACP(c.codePage));
    EXPECT_EQ(countries_.FindCountry(String(c.text)), c.expected);
  }
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
  EXPECT_EQ(countries_.FindCountry(String(u"\u0160v\u00FD" u"carsko")), 41);
  EXPECT_EQ(countries_.FindCountry(String(u"\u03B3\u03B5\u03C1\u03BC\u03B1\u03BD\u03AF\u03B1")), 49);
}

TEST_F(AliasTablesTest, GetCountryNameGivesTheShortText) {
  const struct {
    std::int16_t number;
    const char16_t* expected;
  } cases[] = {{49, u"D"}, {1, u"Tschechien"}, {2, u"Slowakei"}, {27, u"ZA"}, {218, u"KWT"},
               {44, u"GB"}, {210, u"AUS"}, {3, u""}, {0, u""}, {-1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const String name = countries_.GetCountryName(c.number);
    EXPECT_EQ(name.GetEncoding(), kEncodingWide);
    EXPECT_EQ(name.Compare(String(c.expected)), 0) << name;
  }
}

TEST_F(AliasTablesTest, WholeCountryTable) {
  ASSERT_EQ(countries_.GetCount(), 761);
  std::set<int> numbers;
  int lastNumber = 0;
  for (int i = 0; i < countries_.GetCount(); ++i) {
    const CountryAlias& entry = countries_.GetAt(i);
    SCOPED_TRACE(entry.Alias);
    EXPECT_EQ(entry.Alias.GetEncoding(), kEncodingWide);
    if (entry.CountryNumber != lastNumber) {
      // A country's entries stand together and its short text comes first.
      EXPECT_TRUE(numbers.insert(entry.CountryNumber).second) << "country split: " << entry.CountryNumber;
      EXPECT_EQ(countries_.GetCountryName(entry.CountryNumber).Compare(entry.Alias), 0);
      lastNumber = entry.CountryNumber;
    }
    // No alias stands under two numbers: the first match is the entry's own number.
    EXPECT_EQ(countries_.FindCountry(entry.Alias), entry.CountryNumber);
    // The same alias handed over as narrow text in its alphabet's code page (1252 for the Latin
    // ones) finds the same country.
    const char16_t first = entry.Alias.GetWide()[0];
    const unsigned codePage = first >= 0x400 ? ce::kCodePageCyrillic
                              : first >= 0x370 ? ce::kCodePageGreek
                                               : ce::kCodePageWesternEurope;
    ASSERT_TRUE(ce::SetACP(codePage));
    const String narrow(kEncodingNarrow, entry.Alias);
    ASSERT_EQ(narrow.GetEncoding(), kEncodingNarrow);
    EXPECT_EQ(String(kEncodingWide, narrow).Compare(entry.Alias), 0) << "not in code page " << codePage;
    EXPECT_EQ(countries_.FindCountry(narrow), entry.CountryNumber);
    ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
    // No alias begins or ends with a blank.
    EXPECT_NE(entry.Alias.GetAt(0), u' ');
    EXPECT_NE(entry.Alias.GetAt(entry.Alias.GetLength() - 1), u' ');
  }
  EXPECT_EQ(numbers.size(), 58u);
  for (int number : numbers) {
    SCOPED_TRACE(number);
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 218);
    String decimal;
    decimal.FormatWide(u"%d", number);
    EXPECT_EQ(countries_.FindCountry(decimal), number);
  }
}

// The map compiler writes these numbers into the map files' country tables, and the route requests
// and the address input report them: the table must name the same countries.
TEST_F(AliasTablesTest, AgreesWithTheMapCompilersCountryNumbers) {
  std::set<int> known;
  for (int i = 0; i < countries_.GetCount(); ++i) known.insert(countries_.GetAt(i).CountryNumber);
  int isoAliases = 0;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      const char iso[3] = {a, b, 0};
      const int number = CountryNumberOfIso(iso);
      if (number == 0) continue;
      SCOPED_TRACE(iso);
      EXPECT_TRUE(known.count(number)) << number;
      const int found = countries_.FindCountry(String(iso));
      // Serbia and Montenegro is known by its old codes only; the compiler maps the new ones to it.
      const std::string code(iso);
      if (code == "RS" || code == "ME") {
        EXPECT_EQ(found, -1);
      } else {
        EXPECT_EQ(found, number);
        ++isoAliases;
      }
    }
  }
  EXPECT_EQ(isoAliases, 58);
  EXPECT_EQ(countries_.FindCountry(String(u"DE")), CountryNumberOfIso("DE"));
  EXPECT_EQ(countries_.FindCountry(String(u"LI")), CountryNumberOfIso("LI"));
  EXPECT_EQ(countries_.FindCountry(String(u"GB")), CountryNumberOfIso("GB"));
}

// The country lists take the skin's country texts that carry a "#" (the bundled maps' countries)
// and find each by the name behind it: in every language, read in the language's own code page,
// that name must be one the table knows as the text's country, or the address input offers no
// country and enables no letter.
TEST_F(AliasTablesTest, EveryLanguagesListedCountriesAreKnownByName) {
  const std::regex line(R"re(^\s*(5\d\d\d)\s*:\s*"(.*#.*)";\s*$)re");
  int checked = 0;
  for (std::uint32_t index = 1; index <= LanguageTable::kLastIndex; ++index) {
    const std::string code = LanguageTable::FolderCode(index).GetNarrow();
    const std::filesystem::path file =
        std::filesystem::path(VELOMAR_SOURCE_DIR) / "data" / "skin" / "res" / code / "VMTexts.skn";
    if (!std::filesystem::exists(file)) continue;
    SCOPED_TRACE(code);
    ASSERT_TRUE(ce::SetACP(LanguageTable::CodePage(index)));
    std::ifstream in(file, std::ios::binary);
    std::istringstream texts{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    std::string text;
    while (std::getline(texts, text)) {
      std::smatch match;
      if (!std::regex_match(text, match, line)) continue;
      const std::string name = CountryNamePart(match[2].str().c_str());
      EXPECT_EQ(countries_.FindCountry(String(kEncodingNarrow, name.c_str())), std::stoi(match[1]) - 5000)
          << match[1] << " \"" << match[2] << "\"";
      ++checked;
    }
  }
  ce::SetACP(ce::kCodePageWesternEurope);
  EXPECT_GT(checked, 2);
}

TEST_F(AliasTablesTest, FindProvinceNeedsAliasAndCountry) {
  const struct {
    std::int16_t country;
    String text;
    int expected;
  } cases[] = {
      {27, String(u"Gauteng"), 5},
      {27, String(u"GAUTENG"), 5},
      {27, String(u"gt"), 5},
      {49, String(u"Gauteng"), -1},
      {-1, String(u"NC"), -1},
      {27, String(u"Kwazulu-Natal"), 7},
      {27, String(u"KWAZULU-NATAL"), 7},
      {27, String(u"kwaZulu-natal"), 7},
      {27, String(u"Kwazulu Natal"), -1},
      {27, String(u"LI"), 3},
      {27, String(u"Limpopo"), 3},
      {27, String("north west"), 9},
      {27, String(u""), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(provinces_.FindProvince(c.country, c.text), c.expected);
  }
  EXPECT_EQ(countries_.FindCountry(String(u"LI")), 75);
}

TEST_F(AliasTablesTest, GetProvinceNameGivesTheCode) {
  ASSERT_EQ(provinces_.GetCount(), 18);
  const struct {
    std::int16_t number;
    const char16_t* expected;
  } cases[] = {{7, u"KZ"}, {1, u"NC"}, {9, u"NW"}, {0, u""}, {10, u""}, {-1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const String name = provinces_.GetProvinceName(c.number);
    EXPECT_EQ(name.GetEncoding(), kEncodingWide);
    EXPECT_EQ(name.Compare(String(c.expected)), 0) << name;
  }
  for (int i = 0; i < provinces_.GetCount(); ++i) EXPECT_EQ(provinces_.GetAt(i).CountryNumber, 27);
}

// Under the sanitizer build a leaked entry or array fails this test.
TEST(AliasTablesLifetimeTest, BuiltAndDestroyedRepeatedly) {
  for (int i = 0; i < 50; ++i) {
    auto* countries = new CountryAliasTable;
    auto* provinces = new ProvinceAliasTable;
    EXPECT_EQ(countries->FindCountry(String(u"Brasil")), 202);
    EXPECT_EQ(provinces->FindProvince(27, String(u"Free State")), 6);
    delete provinces;
    delete countries;
  }
}

}  // namespace

/*
 * Fills both boxes from numbered skin texts and matches entries by the numbers the alias tables
 * give for their names, not by spelling. The country fill collects and sorts its texts before
 * looking them up, so the comparator decides the entry order. The region fill keeps the order of
 * the text numbers. Neither keeps state between calls.
 */
#include "destination/countries/CountryRegionBoxes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"

namespace {

// A region text: two digits of the country number, one separating character, then the name.
constexpr std::size_t kRegionNameStart = 3;

struct CountryText {
  const char* text;
  int number;
};

}  // namespace

const char* CountryNamePart(const char* text) {
  const char* hash = std::strchr(text, '#');
  return hash != nullptr ? hash + 1 : text;
}

CountryBoxResult FillCountryBox(DropDown* box, const IntArray& numbers, int wanted, const CountryAliasTable& countries,
                                const SkinTextSource& texts, TextComparator compare) {
  CountryBoxResult result;
  std::vector<const char*> sorted;
  for (int i = 0; i < numbers.GetSize(); ++i) {
    const char* text = texts(kCountryTextBase + numbers[i]);
    if (text != nullptr && *text != '\0') sorted.push_back(text);
  }
  if (!sorted.empty()) std::qsort(sorted.data(), sorted.size(), sizeof(const char*), compare);
  int selected = 0;
  int added = 0;
  // A text the table doesn't know takes no position in the box, so i counts texts and added counts
  // entries. If the first of three texts is unknown, the second becomes entry 0 and
  // firstTextListed stays false.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const int number = countries.FindCountry(String(kEncodingNarrow, CountryNamePart(sorted[i])));
    if (number <= 0) continue;
    if (i == 0) result.firstTextListed = true;
    if (added == 0) result.firstEntry = number;
    if (box != nullptr) box->AddEntry(sorted[i], 0, nullptr, 0, false, number);
    if (number == wanted) {
      selected = added;
      result.matched = number;
    }
    ++added;
  }
  // Without a box the result is still worked out in full; only the display steps are skipped.
  if (box != nullptr) {
    if (box->GetList() != nullptr && added > 0) box->GetList()->Select(selected, true);
    box->UpdateDisplay();
    box->Refresh(true);
  }
  return result;
}

void FillRegionBox(TextDropDownBox* box, int country, const String& region, const ProvinceAliasTable& provinces,
                   const SkinTextSource& texts) {
  if (box == nullptr || box->GetList() == nullptr || box->GetList()->GetKind() != TextListBox::kKind) return;
  auto* list = static_cast<TextListBox*>(box->GetList());
  const char* allRegions = texts(kAllRegionsText);
  const std::string first = allRegions != nullptr ? allRegions : "";
  const String name = region.IsEmpty() ? String(kEncodingNarrow, first.c_str()) : region;
  std::vector<std::string> entries{first};
  if (country < 1) {
    list->SetEntries(entries, false);
    list->Reload(true);
    return;
  }
  const int wanted = provinces.FindProvince(static_cast<std::int16_t>(country), name);
  int selected = 0;
  for (int i = 1;; ++i) {
    const char* text = texts(kAllRegionsText + i);
    // The first missing or empty text ends the walk, so region texts must be numbered without
    // gaps.
    if (text == nullptr || *text == '\0') break;
    // A text too short to hold a name is skipped; the walk goes on.
    if (std::strlen(text) <= kRegionNameStart) continue;
    const int digits[2] = {text[0] - '0', text[1] - '0'};
    if (digits[0] < 0 || digits[0] > 9 || digits[1] < 0 || digits[1] > 9) continue;
    // "27#Gauteng" gives 2 * 10 + 7 = 27 and a name starting at index 3. Two digits reach 99 at
    // most, and a country below 10 needs a leading zero.
    if (digits[0] * 10 + digits[1] != country) continue;
    const char* regionName = text + kRegionNameStart;
    entries.emplace_back(regionName);
    const int province = provinces.FindProvince(static_cast<std::int16_t>(country), String(kEncodingNarrow, regionName));
    // Entry 0 is the all-regions text, so the first region listed gets position 1.
    if (province == wanted) selected = static_cast<int>(entries.size()) - 1;
  }
  list->SetEntries(entries, false);
  list->Reload(true);
  list->Select(selected, false);
}

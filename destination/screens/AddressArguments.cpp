/*
 * Turns a destination record into the numbered texts that an address template refers to, picks the
 * template and has it expanded. The argument object keeps the converted strings itself and hands
 * out bare pointers to them, so it must outlive every use of its span. Two small helpers format
 * the bee-line distance and choose the direction text.
 */
#include "destination/screens/AddressArguments.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "foundation/MapNameText.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinElement.h"

namespace {

constexpr std::size_t kStreetLimit = 48;
constexpr std::size_t kCityLimit = 510;
// A mark has three characters, so one begun at length 507 ends exactly at the limit of 510.
constexpr std::size_t kLastBreak = 508;
constexpr const char* kBreak = "^b^";
constexpr const char* kFont50 = "^F50^";
constexpr int kFirstDirectionText = 7600;

bool Empty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

AddressArguments::AddressArguments(const DestinationRecord& record, const Options& options) {
  city_ = ScreenTextOfMapName(options.breakCity ? BreakCity(record.GetCity()) : std::string(record.GetCity()));
  std::string streetLine = std::string(record.GetStreet()).substr(0, kStreetLimit);
  if (!Empty(record.GetHouseNumber())) {
    streetLine += ' ';
    streetLine += record.GetHouseNumber();
    // A negative limit keeps the whole line. With 50, a street of 48 characters leaves room for
    // the blank and one character of the number. The cut comes before the conversion to the
    // device's code page.
    if (options.streetLineLimit >= 0) streetLine.resize(std::min(streetLine.size(), static_cast<std::size_t>(options.streetLineLimit)));
  }
  streetLine_ = ScreenTextOfMapName(streetLine);
  SetName(2, record.GetRegionCodeData());
  SetName(3, record.GetZip());
  Set(4, city_.c_str());
  SetName(5, record.GetSuburb());
  Set(6, streetLine_.c_str());
  SetName(7, record.GetName());
  // For a plain address argument 9 stays null, as the array starts out.
  if (record.poiSearchType != DestinationRecord::kSearchAddress) SetName(9, record.GetPoiAdditionalInfo());
  Set(10, kFont50);
  SetName(12, record.GetStreet());
  SetName(13, record.GetHouseNumber());
  SetName(14, record.GetOrder1());
}

// Every number has its own string in names_, so setting one argument leaves the pointers of the
// others valid.
void AddressArguments::SetName(int number, const char* name) {
  if (name == nullptr) {
    Set(number, nullptr);
    return;
  }
  std::string& shown = names_[static_cast<std::size_t>(number - 1)];
  shown = ScreenTextOfMapName(name);
  Set(number, shown.c_str());
}

std::string AddressArguments::BreakCity(const char* city) {
  std::string out;
  if (city == nullptr) return out;
  for (const char* c = city; *c != '\0' && out.size() < kCityLimit; ++c) {
    out += *c;
    // The length is tested after the character was added, so the blank or '/' itself is kept even
    // where its mark no longer fits.
    if ((*c == ' ' || *c == '/') && out.size() < kLastBreak) out += kBreak;
  }
  if (out.size() > kCityLimit) out.resize(kCityLimit);
  return out;
}

std::string AddressTemplateName(SkinElement* root, const DestinationRecord& record) {
  std::string name = "AddressFormat";
  if (record.countryCode == -1 || root == nullptr) return name;
  // Country code 49, for example, looks for "AddressFormat49".
  const std::string withCountry = name + std::to_string(static_cast<unsigned>(record.countryCode));
  return root->HasProperty(withCountry.c_str()) ? withCountry : name;
}

bool FormatAddress(SkinElement* root, const DestinationRecord& record, const AddressArguments& arguments,
                   const char* defaultTemplate, char* output, int capacity) {
  const std::string name = AddressTemplateName(root, record);
  if (root != nullptr) return root->FormatTemplateProperty(name.c_str(), defaultTemplate, arguments.Span(), output, capacity);
  return FormatTemplateProperty(nullptr, defaultTemplate, arguments.Span(), output, capacity);
}

std::string FormatBeelineNumber(double value) {
  char text[32];
  if (value >= 10.0) {
    // The cast drops the fraction, so adding 0.5 first rounds: 12.4 gives 12 and 12.5 gives 13.
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value + 0.5));
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  return text;
}

// Adding 23 centres the sectors: 337 to 359 and 0 to 21 give 7600, 22 gives 7601 and 90 gives 113
// / 45 = 2, so 7602. The heading must not be negative, since % keeps the sign.
int DirectionTextId(int heading) { return kFirstDirectionText + ((heading + 23) % 360) / 45; }

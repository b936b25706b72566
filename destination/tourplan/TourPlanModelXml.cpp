// The file "tourplan.xml": the last confirmed plan, one empty element per value in a fixed order,
// 8-bit text with numeric character references, lines ended by a line feed.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "destination/tourplan/TourPlanModel.h"
#include "engine/NameCodec.h"
#include "foundation/Stream.h"
#include "foundation/TextFunctions.h"
#include "foundation/XmlAttributes.h"

namespace {

// Reader states.
constexpr std::int32_t kInModel = 0;
// Inside the element list but between two blocks; the only state in which a new element block may
// begin.
constexpr std::int32_t kInElements = 1;
// Inside a block the plan accepted: the only state in which plain record fields are stored. They
// go to the last element of the plan.
constexpr std::int32_t kInElement = 2;
// This state and kInPoiRanges are entered only from kInElement and lead back to it, so a last
// element exists in them too.
constexpr std::int32_t kInSguNumbers = 3;
constexpr std::int32_t kInPoiRanges = 4;
// Outside the model tag: ReadXml starts here, and the end of the model tag returns here.
constexpr std::int32_t kIdle = 5;
// Inside the block of an element the limits refused: its values go nowhere.
constexpr std::int32_t kInRefusedElement = 6;

// An origin of 255 means "made by the position" and belongs to placeholders only.
constexpr std::int32_t kUnknownOrigin = 255;
// Stored in place of 255 when an element that is no placeholder brings that origin from the file.
constexpr std::int32_t kOriginOfFile = 7;

// Says which record member a value goes to in SetFieldFromFile; kNoField marks the tags that do
// not fill a record member by that way.
enum Field {
  kCity, kCityAdminNr, kCityClusterId, kCountry, kCountryCode, kForceSideStreet, kGeocodeType, kHnr, kLatitude,
  kLongitude, kName, kOrder1, kOrigin, kPoiAdditionalInfo, kPoiDistance, kPoiSearchType, kReachableByCar,
  kRegionCode, kRegionCodeData, kSideStreet, kSlot, kStreet, kStreetId, kStreetSearchIsPossible, kSuburb,
  kTravelDistance, kTravelTime, kZip, kIsDummy, kNoField
};

// Picks the branch in StartElement and EndElement. The plain record values share kFieldTag and are
// told apart by their Field, so a new one needs a table row, a case in SetFieldFromFile and a line
// in WriteXml, but no new state.
enum TagKind { kModelTag, kModeTag, kCurrentElementTag, kElementsTag, kElementTag, kPoiRangesTag, kPoiRangeTag,
               kSguNumbersTag, kSguNumberTag, kFieldTag };

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// length. Each argument must match its conversion in the format, because a variadic call converts
// nothing to fit.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // vsnprintf reports an error as a negative length, which gives an empty text here.
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra one makes room for the terminating null, which lands on the string's own terminator;
  // without it the last character would be cut.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Every byte of 0x80 or more and every "&" as a numeric reference, and so the quote and the
// brackets, which would otherwise end the attribute or the element early.
std::string EscapeValue(const char* text) {
  // The text must not be null, as its length is taken at once.
  const std::size_t length = std::strlen(text);
  // A reference is six characters for one byte: room for the whole text, never cut.
  std::vector<char> encoded(6 * length + 1);
  EncodeNumericEntities(encoded.data(), text, static_cast<int>(encoded.size()));
  std::string out;
  // The quote and the brackets are replaced only after the encoder has run; done before, the "&"
  // of their own references would be encoded a second time. A quote, byte 0x22, gets a reference
  // with the hexadecimal digits 22.
  for (const char* p = encoded.data(); *p; ++p) {
    if (*p == '"' || *p == '<' || *p == '>') {
      out += Format("&#x%2.2x;", static_cast<unsigned>(static_cast<unsigned char>(*p)));
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// The value is put in as it stands, so it must be a plain number or already escaped.
std::string ValueLine(const char* tag, const std::string& value) { return Format("<%s value=\"", tag) + value + "\"/>\n"; }

std::string TextLine(const char* tag, const char* text) { return ValueLine(tag, EscapeValue(text)); }

// As the C library's integer conversion reads it: leading blanks, a sign, the digits that follow
// (saturated at the 64-bit range); 0 without digits.
std::int64_t ParseInteger(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  std::uint64_t value = 0;
  // The magnitude of INT64_MIN, one more than INT64_MAX; the digits are therefore gathered in an
  // unsigned value.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const unsigned digit = static_cast<unsigned>(*text - '0');
    // Tested before multiplying, so that nothing wraps. For the digit 8 the bound is
    // 922337203685477580, and 9223372036854775808 is still built exactly; for 9 the bound is one
    // lower, so 9223372036854775809 becomes the limit. Once reached, the limit stays for every
    // further digit.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  // The limit itself does not fit the signed type, so it is mapped to INT64_MIN instead of being
  // negated.
  if (negative) return value >= kLimit ? INT64_MIN : -static_cast<std::int64_t>(value);
  return value >= kLimit ? INT64_MAX : static_cast<std::int64_t>(value);
}

// Leading blanks and a sign, then a decimal number, read the same in every C locale; 0.0 when no
// number begins there, and for infinities and NaN (which no distance could use).
double ParseDegrees(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // from_chars accepts a leading minus but no plus, so the plus is skipped here.
  if (*text == '+') ++text;
  double value = 0.0;
  const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  // from_chars reads "inf" and "nan" without an error, hence the second test. Text after the
  // number is ignored: "48.5x" gives 48.5.
  return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

}  // namespace

// One row of the tag table; the field matters only when the kind is kFieldTag.
struct TourPlanModel::Tag {
  const char* name;
  TagKind kind;
  Field field;
};

// Searches the table from the top. A null or unknown name gives null, and both handlers then skip
// the tag without changing state. The result points into a static table, so it stays valid after
// the call.
const TourPlanModel::Tag* TourPlanModel::FindTag(const char* name) {
  // The reader's spelling; the writer's "CityClusterId" and "GeoCodeType" find theirs without
  // regard to case.
  static const Tag kTags[] = {
      {"TourPlanModel", kModelTag, kNoField},       {"Mode", kModeTag, kNoField},
      {"CurrentElement", kCurrentElementTag, kNoField}, {"TourPlanElements", kElementsTag, kNoField},
      {"TourPlanElement", kElementTag, kNoField},   {"City", kFieldTag, kCity},
      {"CityAdminNr", kFieldTag, kCityAdminNr},     {"CityClusterID", kFieldTag, kCityClusterId},
      {"Country", kFieldTag, kCountry},             {"CountryCode", kFieldTag, kCountryCode},
      {"ForceSideStreet", kFieldTag, kForceSideStreet}, {"GeocodeType", kFieldTag, kGeocodeType},
      {"Hnr", kFieldTag, kHnr},                     {"Latitude", kFieldTag, kLatitude},
      {"Longitude", kFieldTag, kLongitude},         {"Name", kFieldTag, kName},
      {"Order1", kFieldTag, kOrder1},               {"Origin", kFieldTag, kOrigin},
      {"PoiAdditionalInfo", kFieldTag, kPoiAdditionalInfo}, {"PoiDistance", kFieldTag, kPoiDistance},
      {"PoiSearchType", kFieldTag, kPoiSearchType}, {"PoiTypeIDRanges", kPoiRangesTag, kNoField},
      {"PoiTypeIDRange", kPoiRangeTag, kNoField},   {"ReachableByCar", kFieldTag, kReachableByCar},
      {"RegionCode", kFieldTag, kRegionCode},       {"RegionCodeData", kFieldTag, kRegionCodeData},
      {"SguNumbers", kSguNumbersTag, kNoField},     {"SguNumber", kSguNumberTag, kNoField},
      {"SideStreet", kFieldTag, kSideStreet},       {"Slot", kFieldTag, kSlot},
      {"Street", kFieldTag, kStreet},               {"StreetId", kFieldTag, kStreetId},
      {"StreetSearchIsPossible", kFieldTag, kStreetSearchIsPossible}, {"Suburb", kFieldTag, kSuburb},
      {"TravelDistance", kFieldTag, kTravelDistance}, {"TravelTime", kFieldTag, kTravelTime},
      {"ZIP", kFieldTag, kZip},                     {"IsDummy", kFieldTag, kIsDummy},
  };
  if (name == nullptr) return nullptr;
  for (const Tag& tag : kTags) {
    if (StrCompareNoCasePos(name, tag.name) == 0) return &tag;
  }
  return nullptr;
}

// Turns the whole plan into lines before the first write, then writes line by line; the lock is
// held through the writes as well.
int TourPlanModel::WriteXml(StreamWriter& output) {
  LockGuard guard(&lock_);
  std::vector<std::string> lines = {"<TourPlanModel>\n", ValueLine("Mode", Format("%d", mode_)),
                                    ValueLine("CurrentElement", Format("%d", currentIndex_)), "<TourPlanElements>\n"};
  for (const auto& element : elements_) {
    const DestinationRecord& r = element->record;
    // An element without coordinates leaves no block, so the file may hold fewer elements than the
    // plan.
    if (r.geocodeType == DestinationRecord::kNoCoordinates) continue;
    auto number = [](const char* tag, const char* format, auto value) { return ValueLine(tag, Format(format, value)); };
    lines.push_back("<TourPlanElement>\n");
    lines.push_back(TextLine("City", r.GetCity()));
    lines.push_back(number("CityAdminNr", "%u", static_cast<unsigned>(r.cityAdminNumber)));
    lines.push_back(number("CityClusterId", "%u", static_cast<unsigned>(r.cityClusterId)));
    lines.push_back(TextLine("Country", r.GetCountry()));
    lines.push_back(number("CountryCode", "%d", static_cast<int>(r.countryCode)));
    // Must come before "Origin": the reader looks at this flag when it meets the origin, and a
    // placeholder's 255 would otherwise be read back as 7.
    lines.push_back(number("IsDummy", "%d", static_cast<int>(r.isDummy)));
    lines.push_back(number("ForceSideStreet", "%d", static_cast<int>(r.forceSideStreet)));
    lines.push_back(number("GeoCodeType", "%d", r.geocodeType));
    lines.push_back(TextLine("Hnr", r.GetHouseNumber()));
    // "%f" writes six decimals, so 0.5 becomes 0.500000 and finer digits are rounded away.
    lines.push_back(number("Latitude", "%f", r.latitude));
    lines.push_back(number("Longitude", "%f", r.longitude));
    lines.push_back(TextLine("Name", r.GetName()));
    lines.push_back(TextLine("Order1", r.GetOrder1()));
    lines.push_back(number("Origin", "%d", r.origin));
    lines.push_back(TextLine("PoiAdditionalInfo", r.GetPoiAdditionalInfo()));
    // A negative number goes out as its unsigned 32-bit pattern: -1 is written as 4294967295, and
    // the reader's cast to 32 bits turns it into -1 again.
    lines.push_back(number("PoiDistance", "%u", static_cast<std::uint32_t>(r.poiDistance)));
    lines.push_back(number("PoiSearchType", "%d", r.poiSearchType));
    lines.push_back("<PoiTypeIDRanges>\n");
    const PoiTypeRangeList& ranges = r.GetPoiTypeRanges();
    for (int i = 0; i < ranges.GetSize(); ++i) {
      // Carries two attributes instead of "value", so it cannot go through ValueLine; the reader
      // drops a range that lacks either of them.
      lines.push_back(Format("<PoiTypeIDRange from=\"%u\" to=\"%u\"/>\n", static_cast<std::uint32_t>(ranges.GetAt(i).lower),
                             static_cast<std::uint32_t>(ranges.GetAt(i).upper)));
    }
    lines.push_back("</PoiTypeIDRanges>\n");
    lines.push_back(number("ReachableByCar", "%d", static_cast<int>(r.reachableByCar)));
    lines.push_back(number("RegionCode", "%d", static_cast<int>(r.regionCode)));
    lines.push_back(TextLine("RegionCodeData", r.GetRegionCodeData()));
    lines.push_back("<SguNumbers>\n");
    for (int i = 0; i < r.sguNumbers.GetSize(); ++i) lines.push_back(number("SguNumber", "%u", r.sguNumbers[i]));
    lines.push_back("</SguNumbers>\n");
    lines.push_back(TextLine("SideStreet", r.GetSideStreet()));
    lines.push_back(number("Slot", "%u", r.slot));
    lines.push_back(TextLine("Street", r.GetStreet()));
    lines.push_back(number("StreetId", "%u", static_cast<std::uint32_t>(r.streetId)));
    lines.push_back(number("StreetSearchIsPossible", "%d", static_cast<int>(r.streetSearchPossible)));
    lines.push_back(TextLine("Suburb", r.GetSuburb()));
    lines.push_back(number("TravelDistance", "%u", static_cast<std::uint32_t>(r.travelDistance)));
    lines.push_back(number("TravelTime", "%u", static_cast<std::uint32_t>(r.travelTime)));
    lines.push_back(TextLine("ZIP", r.GetZip()));
    lines.push_back("</TourPlanElement>\n");
  }
  lines.push_back("</TourPlanElements>\n");
  lines.push_back("</TourPlanModel>\n");
  for (const std::string& line : lines) {
    std::uint32_t written = 0;
    const int result = output.Write(line.data(), static_cast<std::uint32_t>(line.size()), written);
    // A short write counts as a failure even when the stream reports success; otherwise a cut file
    // would pass as complete.
    if (result != kStreamOk || written != line.size()) return result != kStreamOk ? result : kStreamError;
  }
  return 0;
}

// The lock is held for the whole parse, during which the reader calls the handlers below. The
// model methods they use take it again, which works only because it is re-entrant.
bool TourPlanModel::ReadXml(StreamReader& input) {
  LockGuard guard(&lock_);
  RemoveAllElements();
  // A parse that broke off can leave the state inside an element; without this reset the model tag
  // of the next file would be ignored.
  parseState_ = kIdle;
  XmlReader reader;
  reader.SetContentHandler(this);
  // Parse's result is taken as true for failure, hence the negation at the end.
  const bool failed = reader.Parse(&input);
  SaveSnapshot();
  return !failed;
}

// A tag acts only in the state its parent set; elsewhere it is ignored. For an SGU number the
// states run from kIdle through kInModel, kInElements and kInElement to kInSguNumbers, and
// EndElement takes them back one by one.
void TourPlanModel::StartElement(const char*, const char*, const char* name, const XmlAttributes* attributes) {
  const Tag* tag = FindTag(name);
  if (tag == nullptr) return;
  // Null when the tag has no attributes or no "value"; the tag then leaves the model's member as
  // it was.
  const char* value = attributes != nullptr ? attributes->GetValue("value") : nullptr;
  switch (tag->kind) {
    case kModelTag:
      if (parseState_ == kIdle) parseState_ = kInModel;
      break;
    case kModeTag:
      if (parseState_ == kInModel && value != nullptr) mode_ = static_cast<std::int32_t>(ParseInteger(value));
      break;
    case kCurrentElementTag:
      if (parseState_ == kInModel && value != nullptr) currentIndex_ = static_cast<std::int32_t>(ParseInteger(value));
      break;
    case kElementsTag:
      if (parseState_ == kInModel) parseState_ = kInElements;
      break;
    case kElementTag:
      if (parseState_ == kInElements) {
        // AddEmptyElement returns nothing, so the growth of the list tells whether it accepted. At
        // a seventh block with six elements kept, the size is 6 before and after, and the block is
        // refused. Without a state of its own, its fields would overwrite the sixth element.
        const std::size_t before = elements_.size();
        AddEmptyElement();
        parseState_ = elements_.size() > before ? kInElement : kInRefusedElement;
      }
      break;
    case kPoiRangesTag:
      if (parseState_ == kInElement) parseState_ = kInPoiRanges;
      break;
    case kPoiRangeTag:
      if (parseState_ == kInPoiRanges) {
        PoiTypeRangeList& ranges = elements_.back()->record.GetPoiTypeRanges();
        const char* from = attributes != nullptr ? attributes->GetValue("from") : nullptr;
        const char* to = attributes != nullptr ? attributes->GetValue("to") : nullptr;
        // A range needs both ends. Once the list is full, further ranges are dropped, but the rest
        // of the element is still read.
        if (from != nullptr && to != nullptr && ranges.GetSize() < kMaxFileListEntries) {
          ranges.Add(PoiTypeRange::Of(static_cast<std::uint32_t>(ParseInteger(from)),
                                      static_cast<std::uint32_t>(ParseInteger(to))));
        }
      }
      break;
    case kSguNumbersTag:
      if (parseState_ == kInElement) parseState_ = kInSguNumbers;
      break;
    case kSguNumberTag:
      if (parseState_ == kInSguNumbers && value != nullptr &&
          elements_.back()->record.sguNumbers.GetSize() < kMaxFileListEntries) {
        elements_.back()->record.sguNumbers.Add(static_cast<std::uint32_t>(ParseInteger(value)));
      }
      break;
    case kFieldTag:
      // A value that is not null implies that the attributes are not null either, which
      // SetFieldFromFile relies on.
      if (parseState_ == kInElement && value != nullptr) SetFieldFromFile(tag->field, attributes);
      break;
  }
}

void TourPlanModel::EndElement(const char*, const char*, const char* name) {
  const Tag* tag = FindTag(name);
  if (tag == nullptr) return;
  switch (tag->kind) {
    case kModelTag:
      if (parseState_ == kInModel) parseState_ = kIdle;
      break;
    case kElementsTag:
      if (parseState_ == kInElements) parseState_ = kInModel;
      break;
    case kElementTag:
      if (parseState_ == kInElement) {
        // The fields arrive one by one, so validity can be judged only at the end of the block. A
        // placeholder stays even when it is not valid; another invalid element is removed and no
        // longer takes up one of the six places.
        if (!IsElementValid(GetLastIndex()) && !IsDummy(GetLastIndex())) RemoveElement(GetLastIndex());
        parseState_ = kInElements;
      } else if (parseState_ == kInRefusedElement) {
        // No element was added for this block, so nothing is removed here; a removal would hit the
        // last accepted one.
        parseState_ = kInElements;
      }
      break;
    case kPoiRangesTag:
      if (parseState_ == kInPoiRanges) parseState_ = kInElement;
      break;
    case kSguNumbersTag:
      if (parseState_ == kInSguNumbers) parseState_ = kInElement;
      break;
    // Plain values and list entries were dealt with at their start tag, so their end changes
    // nothing.
    default:
      break;
  }
}

// Writes one value into the last element. The caller must be in state kInElement and must have
// checked that "value" exists, as neither is tested here.
void TourPlanModel::SetFieldFromFile(int field, const XmlAttributes* attributes) {
  const char* value = attributes->GetValue("value");
  DestinationRecord& r = elements_.back()->record;
  // Decodes into a zeroed buffer of the field's size, terminator included. The last byte is set to
  // null afterwards, so at most size - 1 bytes are kept, whatever the length of the file's text.
  auto text = [value](int size) {
    std::vector<char> decoded(static_cast<std::size_t>(size));
    DecodeNumericEntities(decoded.data(), value, size);
    decoded.back() = '\0';
    return std::string(decoded.data());
  };
  // Each number keeps its field's width, so that what "%u" wrote of a negative field reads back.
  const std::int64_t number = ParseInteger(value);
  switch (static_cast<Field>(field)) {
    case kCity: r.SetCity(text(DestinationRecord::kTextSize).c_str()); break;
    case kCityAdminNr: r.cityAdminNumber = static_cast<std::uint16_t>(number); break;
    case kCityClusterId: r.cityClusterId = static_cast<std::uint16_t>(number); break;
    case kCountry: r.SetCountry(text(DestinationRecord::kTextSize).c_str()); break;
    case kCountryCode: r.countryCode = static_cast<std::int16_t>(number); break;
    // Only the low byte decides, here and for the other flags: 1 gives true, while 256 is cut to 0
    // and gives false.
    case kForceSideStreet: r.forceSideStreet = static_cast<std::uint8_t>(number) != 0; break;
    case kGeocodeType: r.geocodeType = static_cast<std::int32_t>(number); break;
    case kHnr: r.SetHouseNumber(text(DestinationRecord::kHouseNumberSize).c_str()); break;
    case kLatitude: r.latitude = ParseDegrees(value); break;
    case kLongitude: r.longitude = ParseDegrees(value); break;
    case kName: r.SetName(text(DestinationRecord::kTextSize).c_str()); break;
    case kOrder1: r.SetOrder1(text(DestinationRecord::kTextSize).c_str()); break;
    case kOrigin: {
      const auto origin = static_cast<std::int32_t>(number);
      // With 255 in the file, an element already flagged IsDummy keeps 255 and any other gets 7;
      // other origins pass unchanged.
      r.origin = origin == kUnknownOrigin && !r.isDummy ? kOriginOfFile : origin;
      break;
    }
    case kPoiAdditionalInfo: r.SetPoiAdditionalInfo(text(DestinationRecord::kPoiTextSize).c_str()); break;
    case kPoiDistance: r.poiDistance = static_cast<std::int32_t>(number); break;
    case kPoiSearchType: r.poiSearchType = static_cast<std::int32_t>(number); break;
    case kReachableByCar: r.reachableByCar = static_cast<std::uint8_t>(number) != 0; break;
    case kRegionCode: r.regionCode = static_cast<std::int16_t>(number); break;
    case kRegionCodeData: r.SetRegionCodeData(text(DestinationRecord::kTextSize).c_str()); break;
    case kSideStreet: r.SetSideStreet(text(DestinationRecord::kTextSize).c_str()); break;
    case kSlot: r.slot = static_cast<std::uint32_t>(number); break;
    case kStreet: r.SetStreet(text(DestinationRecord::kTextSize).c_str()); break;
    case kStreetId: r.streetId = static_cast<std::int32_t>(number); break;
    case kStreetSearchIsPossible: r.streetSearchPossible = static_cast<std::uint8_t>(number) != 0; break;
    case kSuburb: r.SetSuburb(text(DestinationRecord::kTextSize).c_str()); break;
    case kTravelDistance: r.travelDistance = static_cast<std::int32_t>(number); break;
    case kTravelTime: r.travelTime = static_cast<std::int32_t>(number); break;
    case kZip: r.SetZip(text(DestinationRecord::kZipSize).c_str()); break;
    case kIsDummy: r.isDummy = static_cast<std::uint8_t>(number) != 0; break;
    case kNoField: break;
  }
}

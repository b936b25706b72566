/*
 * Loads one destination from a small text file into optional strings and gives its coordinates out
 * as degrees. Read gathers the bytes and passes them to Parse, which asks SlotOfTag where a value
 * belongs and stores it there. Parse ends by dropping coordinate texts that Degrees refuses, so a
 * null coordinate text means absent or unusable. The text getters point into the stored strings,
 * so their results hold only until a later Read or Parse replaces them.
 */
#include "destination/tourplan/ExternalDestinationFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "platform/Files.h"

namespace {

constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The degrees of a text that is one whole decimal number (sign, digits, and a point with digits)
// between blanks, CR and LF, within the limit; nothing otherwise ("53,55" would read as 53).
std::optional<double> Degrees(const std::string& text, double limit) {
  std::size_t begin = 0, end = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  std::size_t at = begin;
  if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  while (at < end && IsDigit(text[at])) ++at;
  // A digit must stand before the point and, if there is a point, after it: "8.40" passes, ".5"
  // and "8." do not.
  if (at == digits) return std::nullopt;
  if (at < end && text[at] == '.') {
    const std::size_t fraction = ++at;
    while (at < end && IsDigit(text[at])) ++at;
    if (at == fraction) return std::nullopt;
  }
  if (at != end) return std::nullopt;
  // from_chars reads the same in every C locale; it takes no plus sign.
  const std::size_t from = text[begin] == '+' ? begin + 1 : begin;
  double value = 0.0;
  // The scan above has settled the form, so what can still fail here is a number outside the range
  // of a double, such as one of 400 digits.
  if (std::from_chars(text.data() + from, text.data() + end, value).ec != std::errc()) return std::nullopt;
  if (!(std::fabs(value) <= limit)) return std::nullopt;
  return value;
}

// An absent coordinate and a true zero both give 0.0; the text getters tell them apart.
double DegreesOrZero(const char* text, double limit) {
  if (text == nullptr) return 0.0;
  return Degrees(text, limit).value_or(0.0);
}

}  // namespace

double ExternalDestinationFile::GetLatitude() const { return DegreesOrZero(GetLatitudeText(), kMaxLatitude); }

double ExternalDestinationFile::GetLongitude() const { return DegreesOrZero(GetLongitudeText(), kMaxLongitude); }

void ExternalDestinationFile::ReleaseTexts() {
  for (auto* text : {&name_, &vText_, &fText_, &street_, &houseNumber_, &postcode_, &city_, &lanText_, &longitudeText_,
                     &latitudeText_}) {
    text->reset();
  }
}

bool ExternalDestinationFile::Read() {
  File file(String(kPath), ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) {
    valid_ = false;
    return false;
  }
  ReleaseTexts();
  std::vector<char> data(kMaxFileBytes);
  std::uint32_t got = 0;
  while (got < kMaxFileBytes) {
    std::uint32_t count = 0;
    // A call may deliver less than asked: after 1000 bytes the next one asks for 3096 more at
    // offset 1000.
    const int result = file.Read(data.data() + got, kMaxFileBytes - got, count);
    if (result == kStreamEnd) break;
    if (result != kStreamOk) return false;
    got += count;
  }
  Parse(data.data(), got);
  valid_ = true;
  return true;
}

void ExternalDestinationFile::Delete() {
  FileSystem().DeleteFile(String(kPath));
  valid_ = false;
}

std::optional<std::string>* ExternalDestinationFile::SlotOfTag(const char* data, std::size_t length, std::size_t at) {
  switch (data[at]) {
    case 'N': return &name_;
    case 'V': return &vText_;
    case 'F': return &fText_;
    case 'S': return &street_;
    case 'H': return &houseNumber_;
    case 'P': return &postcode_;
    case 'O': return &city_;
    case 'B': return &latitudeText_;
    case 'L':
      if (at + 2 < length && data[at + 1] == 'a' && data[at + 2] == 'n') return &lanText_;
      if (at + 2 < length && data[at + 1] == 'a' && data[at + 2] == 'e') return &longitudeText_;
      return nullptr;
    default: return nullptr;
  }
}

// Texts whose tag does not occur keep their old value, which is why Read releases them all first.
// When a tag occurs twice, the later value stays.
bool ExternalDestinationFile::Parse(const char* data, std::size_t length) {
  bool orderly = true;
  for (std::size_t at = 0; at < length;) {
    std::optional<std::string>* slot = SlotOfTag(data, length, at);
    if (slot == nullptr) {
      // The scan moves on by one byte, so a tag can also begin inside a word: "xOrt:Ulm" is taken
      // up at the O.
      ++at;
      continue;
    }
    std::size_t colon = at;
    while (colon < length && data[colon] != ':') ++colon;
    if (colon + 1 >= length) {
      orderly = false;
      break;
    }
    std::size_t end = colon + 1;
    while (end < length && data[end] != '\r') ++end;
    // A value counts only with its CR. In "Ort:Ulm\r\n" colon is 3 and end is 7, which gives
    // "Ulm", and the scan goes on at 9.
    if (end == length) {
      orderly = false;
      break;
    }
    std::string value(data + colon + 1, end - colon - 1);
    // Zero-terminated text: a zero byte ends it, and no value is longer than the copy buffer.
    value.resize(std::min({value.size(), value.find('\0'), kMaxValueLength}));
    *slot = std::move(value);
    at = end;
    while (at < length && (data[at] == '\r' || data[at] == '\n')) ++at;
  }
  // Runs after a cut-off file too, because the loop is left by break and not by return.
  for (auto [text, limit] : {std::pair{&latitudeText_, kMaxLatitude}, std::pair{&longitudeText_, kMaxLongitude}}) {
    if (*text && !Degrees(**text, limit)) text->reset();
  }
  return orderly;
}

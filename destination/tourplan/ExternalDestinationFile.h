// "\My Documents\target.kna": one destination that another program hands over as 8-bit text lines
// "<tag word>...:<value>" CR LF. The tag is the word's first letter (N name, V, F, S street,
// H house number, P postcode, O city, B latitude) or its first three ("Lan", "Lae" longitude).
// The destination controller reads it when told and at start, and deletes it after use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ExternalDestinationFile {
 public:
  static constexpr char16_t kPath[] = u"\\My Documents\\target.kna";
  // Bytes of the file that are read; the rest is ignored.
  static constexpr std::uint32_t kMaxFileBytes = 4096;
  // Longest value kept; a longer one is cut.
  static constexpr std::size_t kMaxValueLength = 255;

  ExternalDestinationFile() = default;
  virtual ~ExternalDestinationFile() = default;
  ExternalDestinationFile(const ExternalDestinationFile&) = delete;
  ExternalDestinationFile& operator=(const ExternalDestinationFile&) = delete;

  // False (and no longer valid) when the file does not open, false when it cannot be read;
  // otherwise true, with the values the file held up to any fault.
  bool Read();
  // Deletes the file; no longer valid.
  void Delete();

  // The texts, null when the file had no such line.
  const char* GetName() const { return Text(name_); }
  const char* GetVText() const { return Text(vText_); }
  const char* GetFText() const { return Text(fText_); }
  const char* GetStreet() const { return Text(street_); }
  const char* GetHouseNumber() const { return Text(houseNumber_); }
  const char* GetPostcode() const { return Text(postcode_); }
  const char* GetCity() const { return Text(city_); }
  const char* GetLanText() const { return Text(lanText_); }
  // A coordinate's text is kept only when it is a whole decimal number of degrees in range (blanks
  // and line ends around it aside): a destination at a coordinate read from anything else would
  // lie at sea, and the controller drops a destination without both.
  const char* GetLongitudeText() const { return Text(longitudeText_); }
  const char* GetLatitudeText() const { return Text(latitudeText_); }
  // The coordinates in degrees, 0.0 when absent.
  double GetLatitude() const;
  double GetLongitude() const;
  bool IsValid() const { return valid_; }

  // Parses the bytes of a file into the texts; true when the data ended in an orderly way.
  bool Parse(const char* data, std::size_t length);

 private:
  static const char* Text(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }
  void ReleaseTexts();
  std::optional<std::string>* SlotOfTag(const char* data, std::size_t length, std::size_t at);

  std::optional<std::string> name_;
  std::optional<std::string> vText_;
  std::optional<std::string> fText_;
  std::optional<std::string> street_;
  std::optional<std::string> houseNumber_;
  std::optional<std::string> postcode_;
  std::optional<std::string> city_;
  std::optional<std::string> lanText_;
  std::optional<std::string> longitudeText_;
  std::optional<std::string> latitudeText_;
  bool valid_ = false;
};

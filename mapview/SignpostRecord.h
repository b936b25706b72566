// One road as a signpost shows it: its road number with the number's class and the form to
// display, its name, the direction text of the sign and the country. The record tracks its own
// changes: every effective change of a text or of the class sets `changed`, which only the
// signpost observable clears. Texts are 8-bit; an empty text is no text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct GuidanceNameItem;
struct GuidanceTextItem;

class SignpostRecord {
 public:
  enum Text { kNumber, kDisplayNumber, kName, kSignText };

  SignpostRecord() = default;
  virtual ~SignpostRecord() = default;

  // Stores a copy of the text (null or empty: none); a change sets `changed`.
  void SetText(Text which, const char* text);
  // Null when there is none.
  const char* GetText(Text which) const;
  void SetClass(std::uint8_t roadClass);
  std::uint8_t GetClass() const { return class_; }
  // Not a change: the country only selects colours together with the class.
  void SetCountry(std::int32_t country) { country_ = country; }
  std::int32_t GetCountry() const { return country_; }
  // Country x 100 + class: the key of the sign's colours and of its road number icon.
  std::int32_t GetKey() const { return country_ * 100 + class_; }

  // Country, name, display number, number, class and sign text of the other record.
  void Assign(const SignpostRecord& other);
  // The name from the first name item and the number, its display form and class from the first
  // number item (none and class 0 without one); country and sign text stay.
  void FillFromItems(const std::vector<GuidanceTextItem>& names, const std::vector<GuidanceNameItem>& numbers);

  bool changed = false;

 private:
  std::string texts_[4];
  std::uint8_t class_ = 0;
  std::int32_t country_ = 0;
};

std::ostream& operator<<(std::ostream& os, const SignpostRecord& record);

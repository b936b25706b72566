/*
 * Holds the texts, class and country of one road and notes whether anything visible changed.
 * Filling and assigning go through SetText and SetClass, which compare before they store, so
 * repeating the same data leaves the change mark alone.
 */
#include "mapview/SignpostRecord.h"

#include <ostream>

#include "guidance/ScreenReadings.h"
#include "routing/GuidanceTextItem.h"

// Null and empty are the same value here, so replacing one by the other is no change.
void SignpostRecord::SetText(Text which, const char* text) {
  std::string& held = texts_[which];
  const char* value = text != nullptr ? text : "";
  if (held == value) return;
  held = value;
  changed = true;
}

// The pointer refers to the record's own string and is good only until that text is set again.
const char* SignpostRecord::GetText(Text which) const {
  const std::string& held = texts_[which];
  return held.empty() ? nullptr : held.c_str();
}

void SignpostRecord::SetClass(std::uint8_t roadClass) {
  if (class_ == roadClass) return;
  class_ = roadClass;
  changed = true;
}

// The other record's change mark is not taken over; this one is set only where a text or the class
// differs. A different country alone is copied silently.
void SignpostRecord::Assign(const SignpostRecord& other) {
  if (&other == this) return;
  country_ = other.country_;
  SetText(kName, other.GetText(kName));
  SetText(kDisplayNumber, other.GetText(kDisplayNumber));
  SetText(kNumber, other.GetText(kNumber));
  SetClass(other.class_);
  SetText(kSignText, other.GetText(kSignText));
}

void SignpostRecord::FillFromItems(const std::vector<GuidanceTextItem>& names,
                                   const std::vector<GuidanceNameItem>& numbers) {
  SetText(kName, names.empty() ? nullptr : names.front().text.c_str());
  if (numbers.empty()) {
    SetText(kDisplayNumber, nullptr);
    SetText(kNumber, nullptr);
    SetClass(0);
    return;
  }
  const GuidanceNameItem& number = numbers.front();
  const char* display = screen_readings::GetNumberDisplayText(number);
  // A number without a display form is shown as its plain text, so both texts are then equal.
  SetText(kDisplayNumber, display != nullptr ? display : screen_readings::GetNumberText(number));
  SetText(kNumber, screen_readings::GetNumberText(number));
  SetClass(screen_readings::GetNumberClass(number));
}

std::ostream& operator<<(std::ostream& os, const SignpostRecord& record) {
  auto text = [&](SignpostRecord::Text which) {
    const char* value = record.GetText(which);
    return value != nullptr ? "\"" + std::string(value) + "\"" : std::string("none");
  };
  // The plus turns the 8-bit class into an int; without it the stream would write a character.
  return os << "{number " << text(SignpostRecord::kNumber) << ", class " << +record.GetClass() << ", display "
            << text(SignpostRecord::kDisplayNumber) << ", name " << text(SignpostRecord::kName) << ", sign "
            << text(SignpostRecord::kSignText) << ", country " << record.GetCountry() << "}";
}

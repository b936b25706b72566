// What a function unit asks of the keyboard area: whether a keyboard form is shown, whether it
// takes the place of the unit's menu and area forms (ownArea), and two values that only take part
// in comparisons. The screen manager keeps copies of the request it honours.
#pragma once

#include <cstdint>

struct KeyboardRequest {
  bool show = false;
  bool drivingHint = false;
  std::int32_t tag = 0;
  bool ownArea = false;
  // Not copied by Assign nor compared.
  bool withCountryList = false;

  // Copies the four compared fields.
  void Assign(const KeyboardRequest& other) {
    show = other.show;
    drivingHint = other.drivingHint;
    tag = other.tag;
    ownArea = other.ownArea;
  }
  void Clear() { Assign(KeyboardRequest{}); }
  bool operator==(const KeyboardRequest& other) const {
    return show == other.show && drivingHint == other.drivingHint && tag == other.tag && ownArea == other.ownArea;
  }
  bool operator!=(const KeyboardRequest& other) const { return !(*this == other); }
  // Shown with ownArea: the keyboard form alone fills the unit's screen.
  bool IsFull() const { return show && ownArea; }
};

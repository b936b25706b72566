// The favourite about to be deleted ("DestinationDeleteArea"): its name (element 67) and its
// latitude and longitude in degrees with six decimals and the degree sign. The record is the
// stored destinations list's entry loaded for deletion; the area factory hands it over before the
// form is opened (not owned). User-interface thread.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"

class DestinationRecord;

class CoordinateInfoScreen : public ScreenForm {
 public:
  static constexpr const char* kFormName = "DestinationDeleteArea";
  static constexpr int kNameId = 67;

  CoordinateInfoScreen() = default;
  void SetRecord(const DestinationRecord* record) { record_ = record; }
  const DestinationRecord* GetRecord() const { return record_; }
  void OnLoad() override;

  // "%.6f" and the degree sign of the ANSI code page (0xB0).
  static std::string FormatDegrees(double degrees);

 private:
  const DestinationRecord* record_ = nullptr;
};

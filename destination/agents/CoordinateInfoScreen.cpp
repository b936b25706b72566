/*
 * Fills the form's three texts once, while it loads, so the record has to be set before that;
 * without a record the texts stay untouched.
 */
#include "destination/agents/CoordinateInfoScreen.h"

#include <cstdio>

#include "routing/DestinationRecord.h"
#include "skin/SkinContainer.h"

std::string CoordinateInfoScreen::FormatDegrees(double degrees) {
  char text[64];
  // 13.25 becomes 13.250000 and the single byte 0xB0; a text beyond 63 characters would be cut.
  std::snprintf(text, sizeof text, "%.6f\xb0", degrees);
  return text;
}

void CoordinateInfoScreen::OnLoad() {
  SkinForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  if (root == nullptr || record_ == nullptr) return;
  if (SkinElement* name = root->FindChildById(kNameId)) name->SetText(record_->GetName(), true);
  if (SkinElement* latitude = root->FindChildByName("Latitude")) {
    latitude->SetText(FormatDegrees(record_->latitude).c_str(), true);
  }
  if (SkinElement* longitude = root->FindChildByName("Longitude")) {
    longitude->SetText(FormatDegrees(record_->longitude).c_str(), true);
  }
}

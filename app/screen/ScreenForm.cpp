/*
 * Keeps element texts in the order added, puts them into the skin in OnShow and drops in OnHide
 * just those which that showing covered.
 */
#include "app/screen/ScreenForm.h"

#include <algorithm>

#include "foundation/SkinManager.h"
#include "skin/SkinElement.h"

void ScreenForm::AddElementText(int elementId, const char* text) { texts_.emplace_back(elementId, text); }

int ScreenForm::OnShow() {
  SkinManager* skin = SkinManager::Instance();
  SkinElement* root = GetElement();
  const char* formName = root ? root->GetName() : nullptr;
  for (const auto& [id, text] : texts_) {
    if (!skin || !formName || !text) continue;
    if (SkinElement* element = skin->FindElementInForm(formName, id)) element->SetText(text, true);
  }
  applied_ = texts_.size();
  return static_cast<int>(texts_.size());
}

void ScreenForm::OnHide() {
  // With three texts at the showing and two added since, applied_ is 3: the first three go and the
  // two wait.
  texts_.erase(texts_.begin(), texts_.begin() + static_cast<std::ptrdiff_t>(std::min(applied_, texts_.size())));
  applied_ = 0;
}

const char* ScreenForm::GetElementText(int elementId) const {
  // Searched from the end, because in OnShow the later text for an element wins.
  for (auto text = texts_.rbegin(); text != texts_.rend(); ++text) {
    if (text->first == elementId) return text->second;
  }
  return nullptr;
}

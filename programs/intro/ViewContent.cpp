/*
 * Carries one page's texts, picture name and numbering, and writes them into the skin elements of
 * the same purpose once the form has loaded. ViewNavigator creates one for each page it shows and
 * keeps it until the form is unloaded.
 */
#include "programs/intro/ViewContent.h"

#include <memory>
#include <utility>

#include "foundation/SkinManager.h"
#include "skin/BitmapReference.h"
#include "skin/SkinContainer.h"
#include "skin/SkinIcon.h"
#include "skin/SkinTextFormat.h"

ViewContent::ViewContent(std::string title, std::string description, std::string picture,
                         std::string descriptionTitle, std::uint8_t position, std::uint8_t count)
    : title_(std::move(title)),
      description_(std::move(description)),
      picture_(std::move(picture)),
      descriptionTitle_(std::move(descriptionTitle)),
      position_(position),
      count_(count) {}

void ViewContent::OnLoad() {
  // Without a root container there is nothing to fill, and the page stays as the skin built it.
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  if (!root) return;
  const std::pair<const char*, const std::string*> texts[] = {
      {"Title", &title_}, {"Description", &description_}, {"DescriptionTitle", &descriptionTitle_}};
  for (const auto& [name, text] : texts) {
    // An empty text is written too, so it replaces whatever the skin had put in the element.
    if (SkinElement* element = root->FindChildByName(name)) element->SetText(text->c_str(), true);
  }
  if (auto* icon = dynamic_cast<SkinIcon*>(root->FindChildByName("DescriptionBitmap"))) {
    SkinManager* skin = SkinManager::Instance();
    BitmapReference* picture = skin && !picture_.empty() ? skin->CreateBitmapRef(picture_.c_str()) : nullptr;
    // The icon takes ownership of the reference. Null is passed on purpose when the page names no
    // picture, so that the icon does not keep the skin's own.
    icon->TakeBitmap(std::unique_ptr<BitmapReference>(picture));
    icon->Invalidate();
  }
  if (SkinElement* number = root->FindChildByName("NumberOfViewText")) {
    // ViewNavigator passes 0 when the walk to the first or last page fails or the number exceeds
    // 255.
    if (position_ != 0 && count_ != 0) {
      // The skin's text is the format; it may ask for anything, so it goes through the checked
      // formatter with the two integers.
      const char* format = number->GetText();
      const String text = FormatSkinText(String(kEncodingNarrow, format ? format : ""),
                                         {static_cast<int>(position_), static_cast<int>(count_)});
      number->SetText(text.GetNarrow() ? text.GetNarrow() : "", false);
      number->Show(true);
    } else {
      number->Hide(true);
    }
  }
}

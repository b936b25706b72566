/*
 * Carries a signpost change from Update through a posted event and OnUserEvent to Invalidate, so
 * that a later Paint shows the new sign. The element is attached only after a successful Create,
 * and detached in Destroy and again in the destructor. Paint starts from a blank element and fills
 * it only if the whole lookup from number to bitmap succeeds.
 */
#include "guidanceui/RoadIconElement.h"

#include <cstring>
#include <string>

#include "guidanceui/GuidanceRepaintEvent.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/SignpostObservable.h"
#include "render/IconRegistry.h"
#include "render/RoadIconSet.h"
#include "skin/BitmapReference.h"

RoadIconElement::~RoadIconElement() {
  if (signposts_ != nullptr) signposts_->Detach(this);
}

int RoadIconElement::Create() {
  const int result = SkinText::Create();
  if (result == kCreated && signposts_ != nullptr) signposts_->Attach(this);
  return result;
}

void RoadIconElement::Destroy() {
  if (signposts_ != nullptr) signposts_->Detach(this);
  SkinText::Destroy();
}

void RoadIconElement::Update() { PostEvent(new GuidanceRepaintEvent()); }

void RoadIconElement::OnUserEvent(SEV_USER*) { Invalidate(); }

void RoadIconElement::Paint() {
  SetBackgroundBitmap(nullptr);
  SetText("", false);
  if (icons_ != nullptr && registry_ != nullptr && signposts_ != nullptr) {
    std::string number;
    std::int32_t key = 0;
    {
      // Number and key are copied out together, so they belong to the same sign and the lock is
      // released before any lookup or drawing.
      LockGuard guard(signposts_->GetLock());
      const SignpostRecord& sign = signposts_->GetSignRecord();
      if (const char* shown = sign.GetText(SignpostRecord::kDisplayNumber)) number = shown;
      key = sign.GetKey();
    }
    const RoadIconDef* definition = number.empty() ? nullptr : icons_->FindDefinition(key);
    // The variant goes by the number's length in bytes: "A12" asks for 3.
    const RoadIconVariant* variant =
        definition != nullptr ? definition->FindVariant(static_cast<int>(number.size())) : nullptr;
    if (variant != nullptr) {
      IconRegistryLock hold(registry_);
      const MapIcon* icon = registry_->FindIcon(variant->imageId);
      const auto* bitmap = dynamic_cast<const NamedSkinBitmap*>(icon);
      if (bitmap != nullptr && icon->Kind() == MapIcon::kKindBitmap && bitmap->GetBitmap() != nullptr) {
        auto* copy = new BitmapReference(*bitmap->GetBitmap());
        SetBackgroundBitmap(copy);
        const SkinRect& source = copy->GetSource();
        // Source corners are inclusive: 0 to 31 gives 32. Resizing comes first because the text
        // rectangle below is taken from the new size.
        Resize(source.x2 - source.x1 + 1, source.y2 - source.y1 + 1);
        SetFont(definition->GetFont());
        const SkinRect local = GetLocalRect();
        SetTextRect(local.x1, local.x2, local.y1, local.y2);
        SetTextColour(definition->GetTextColour());
        SetText(number.c_str(), false);
      }
    }
  }
  SkinText::Paint();
}

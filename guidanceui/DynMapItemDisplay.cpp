/*
 * Turns a map item into a text, a counter and an icon bitmap on the calling thread, and applies
 * them to the skin elements on the user-interface thread. ShowItem gathers the parts in an
 * ItemEvent and posts it; OnUserEvent takes them out again. Create looks up the elements and has
 * to come first, as a part without its element is left out. The icon is rebuilt only when the
 * choice differs from the stored one, which choiceLock_ guards; the icon registry has a lock of
 * its own.
 */
#include "guidanceui/DynMapItemDisplay.h"

#include <cstdio>
#include <new>

#include "foundation/SkinManager.h"
#include "mapview/DistanceText.h"
#include "mapview/NamedSkinBitmap.h"
#include "render/IconRegistry.h"
#include "skin/BitmapReference.h"
#include "skin/SkinEvents.h"
#include "skin/SkinIcon.h"
#include "skin/SkinTextFormat.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "engine/TtiEventCatalog.h"

namespace {

constexpr const char* kTextName = "DynMapItemText";
constexpr const char* kIconName = "DynMapItemIcon";
constexpr const char* kCounterName = "DynMapItemXofNText";
constexpr int kTextChars = 256;

bool Filled(const char* text) { return text != nullptr && text[0] != '\0'; }

std::string Formatted(const char* format, SkinFormatArguments arguments) {
  char out[kTextChars];
  FormatSkinText(out, sizeof out, format, arguments);
  return out;
}

}  // namespace

// What ShowItem decided, applied on the user-interface thread.
class DynMapItemDisplay::ItemEvent : public SEV_USER {
 public:
  explicit ItemEvent(int itemKind) : kind(itemKind) {}
  // The flags tell an empty part from an absent one: an empty text with its flag set clears the
  // element, while an unset flag leaves the element as it is.
  bool hasText = false;
  std::string text;
  bool hasCounter = false;
  std::string counter;
  // True with a null bitmap means that the icon is to show nothing.
  bool iconValid = false;
  int kind = -1;
  std::unique_ptr<BitmapReference> bitmap;
};

DynMapItemDisplay::DynMapItemDisplay(SkinNode* node) : SkinContainer(node) {}

DynMapItemDisplay::~DynMapItemDisplay() = default;

int DynMapItemDisplay::Create() {
  if (SkinManager* skin = SkinManager::Instance()) {
    text_ = skin->FindElement(kTextName);
    // Stays null when the element of this name is not a SkinIcon; the icon part is then skipped
    // throughout.
    icon_ = dynamic_cast<SkinIcon*>(skin->FindElement(kIconName));
    counter_ = skin->FindElement(kCounterName);
  }
  return SkinContainer::Create();
}

// ---- Texts.

std::string DynMapItemDisplay::ItemText(const DynMapItem& item, const char* between, const char* at,
                                        const char* keyword) {
  // An item whose kind has no case here, or a kind 0 item without its message, gives an empty
  // text, which still replaces the one shown before.
  const DestinationRecord& d = item.destination;
  std::string text;
  switch (item.kind) {
    case 0: {
      const TrafficMessage* message = item.GetTrafficMessage();
      if (message == nullptr) break;
      if (const TrafficMessageDetail* detail = message->detail.get()) {
        if (Filled(detail->startRoad)) text += std::string(detail->startRoad) + ", ";
        std::string line;
        if (Filled(detail->startLocation) && Filled(detail->endLocation)) {
          // With road "A1", places "X" and "Y" and no format from the skin, the text becomes "A1,
          // X - Y^n^". The fallback serves only a null format, not an empty one.
          line = Formatted(between != nullptr ? between : "%s - %s", {detail->startLocation, detail->endLocation});
        } else if (Filled(detail->startLocation) || Filled(detail->endLocation)) {
          const char* name = Filled(detail->startLocation) ? detail->startLocation : detail->endLocation;
          line = Formatted(at != nullptr ? at : "%s", {name});
        }
        text += line + "^n^";
      }
      if (item.GetDetail() != nullptr && keyword != nullptr) {
        // A message without events counts as value 0, and the keyword's format then gets a single
        // space in place of a distance.
        const std::uint32_t value = message->events.GetSize() == 0 ? 0 : static_cast<std::uint32_t>(message->events[0].value);
        if (value == 0) {
          text += Formatted(keyword, {" "});
        } else {
          char distance[64];
          FormatTrafficDistance(value, distance, sizeof distance);
          text += Formatted(keyword, {distance});
        }
      }
      break;
    }
    case 1:
      // Gives "Name^n^Street 5, City". The house number depends on the street: without a street
      // the text is "Name, City".
      text = d.GetName();
      if (Filled(d.GetStreet())) {
        text += std::string("^n^") + d.GetStreet();
        if (Filled(d.GetHouseNumber())) text += std::string(" ") + d.GetHouseNumber();
      }
      if (Filled(d.GetCity())) text += std::string(", ") + d.GetCity();
      break;
    case 2:
      if (Filled(d.GetStreet())) {
        text = d.GetStreet();
        if (Filled(d.GetHouseNumber())) text += std::string(" ") + d.GetHouseNumber();
      }
      if (Filled(d.GetCity())) {
        // The break comes before the city even without a street, so the city stays on the second
        // line.
        text += "^n^";
        if (Filled(d.GetZip())) text += std::string(d.GetZip()) + " ";
        text += d.GetCity();
      }
      break;
    case 4:
      text = d.GetPoiAdditionalInfo();
      break;
    default:
      break;
  }
  // The "^n^" marks count towards the room too.
  if (text.size() > kTextRoom) text.resize(kTextRoom);
  return text;
}

// ---- The icon.

void DynMapItemDisplay::PlaceIcon(int kind, const SkinRect& rect, int alignFlags, int bw, int bh, int& x, int& y) {
  // Rectangle ends are inclusive. In x 0 to 39 a bitmap 30 wide goes to x 5 when centred and x 10
  // when right-aligned; for kind 1 the same cases give the centre points 20 and 25. The centre and
  // middle flags win over right and bottom when both are set.
  const int x1 = rect.x1, x2 = rect.x2, y1 = rect.y1, y2 = rect.y2;
  x = x1;
  y = y1;
  if (kind == 1) {
    if ((alignFlags & kAlignCentre) != 0) {
      x = x1 + ((x2 - x1 + 1) >> 1);
    } else if ((alignFlags & kAlignRight) != 0) {
      x = x2 - (bw >> 1) + 1;
    }
    if ((alignFlags & kAlignMiddle) != 0) {
      y = y1 + ((y2 - y1 + 1) >> 1);
    } else if ((alignFlags & kAlignBottom) != 0) {
      y = y2 - (bh >> 1) + 1;
    }
    return;
  }
  if ((alignFlags & kAlignCentre) != 0) {
    x = x1 + (((x2 - x1) - (bw - 1)) >> 1);
  } else if ((alignFlags & kAlignRight) != 0) {
    x = x2 - (bw - 1);
  }
  if ((alignFlags & kAlignMiddle) != 0) {
    y = y1 + (((y2 - y1) - (bh - 1)) >> 1);
  } else if ((alignFlags & kAlignBottom) != 0) {
    y = y2 - (bh - 1);
  }
}

std::unique_ptr<BitmapReference> DynMapItemDisplay::MakeBitmap(const DynMapItem& item, const IconChoice& choice) {
  std::unique_ptr<BitmapReference> bitmap;
  if (choice.fixed) {
    SkinManager* skin = SkinManager::Instance();
    if (skin != nullptr) bitmap.reset(skin->CreateBitmapRef(choice.id == kRoadBitmapId ? kRoadBitmap : kInfoBitmap));
    // A reference whose bitmap was not found counts as none, so that the caller clears the icon.
    if (bitmap != nullptr && bitmap->GetBitmap() == nullptr) bitmap.reset();
  } else {
    // Held over both the lookup and the copy of the bitmap reference, so the registry's icon is
    // not touched once the lock is gone.
    IconRegistryLock hold(registry_);
    const MapIcon* icon = registry_->FindIcon(item.iconId);
    const auto* named = icon != nullptr && icon->Kind() == MapIcon::kKindBitmap
                            ? dynamic_cast<const NamedSkinBitmap*>(icon)
                            : nullptr;
    if (named != nullptr && named->GetBitmap() != nullptr) {
      // If memory runs out for the reference, the pointer stays null and the item is shown without
      // an icon.
      bitmap.reset(new (std::nothrow) BitmapReference(*named->GetBitmap()));
    }
  }
  if (bitmap == nullptr) return nullptr;
  const SkinRect& source = bitmap->GetSource();
  int x = 0;
  int y = 0;
  // The icon's own rectangle, in its coordinates.
  const SkinRect own = icon_->GetRect();
  // Moves the rectangle to the origin and keeps its size: an icon at x 100 to 139 gives 0 to 39,
  // so the offset comes out relative to the icon.
  const SkinRect area{0, own.x2 - own.x1, 0, own.y2 - own.y1};
  PlaceIcon(item.kind, area, icon_->GetAlignFlags(), source.x2 - source.x1 + 1, source.y2 - source.y1 + 1, x, y);
  bitmap->SetOffset(x, y);
  return bitmap;
}

// ---- Showing.

void DynMapItemDisplay::ShowItem(const DynMapItem& item, int index, int count) {
  auto event = std::make_unique<ItemEvent>(item.kind);
  if (text_ != nullptr) {
    const char* keyword = nullptr;
    if (const TtiEventTypeInfo* type = item.GetDetail()) {
      SkinManager* skin = SkinManager::Instance();
      keyword = skin != nullptr && type->GetKeyword() >= 0 ? skin->GetText(type->GetKeyword()) : nullptr;
    }
    event->text = ItemText(item, GetProperty("RoadInfoBetween"), GetProperty("RoadInfoAt"), keyword);
    event->hasText = true;
  }
  if (counter_ != nullptr) {
    // Two int values of up to 11 characters, the slash and the end mark need 24 characters at
    // most. A count of 0 leaves the text empty, which clears the counter.
    char counter[32] = "";
    if (count != 0) std::snprintf(counter, sizeof counter, "%d/%d", index, count);
    event->counter = counter;
    event->hasCounter = true;
  }
  if (icon_ != nullptr && registry_ != nullptr) {
    IconChoice wanted;
    wanted.fixed = item.kind == 2 || item.kind == 4;
    wanted.id = item.kind == 2 ? kRoadBitmapId : item.kind == 4 ? kInfoBitmapId : item.iconId;
    bool change = false;
    {
      // Comparing and storing happen under one hold, so two threads with the same new choice do
      // not both build its bitmap. MakeBitmap runs after the release, so this lock is not held
      // while the registry's is taken.
      LockGuard hold(&choiceLock_);
      change = !hasChoice_ || !(choice_ == wanted);
      if (change) {
        choice_ = wanted;
        hasChoice_ = true;
      }
    }
    // For an unchanged choice iconValid stays false and the icon keeps its bitmap.
    if (change) {
      event->bitmap = MakeBitmap(item, wanted);
      event->iconValid = true;
      // Without a bitmap the icon shows none, and the next item decides afresh.
      if (event->bitmap == nullptr) {
        LockGuard hold(&choiceLock_);
        hasChoice_ = false;
      }
    }
  }
  if (!event->hasText && !event->hasCounter && !event->iconValid) return;
  // Ownership leaves this method here; the event must not be touched afterwards.
  PostEvent(event.release());
}

void DynMapItemDisplay::OnUserEvent(SEV_USER* event) {
  // Other user events arrive here too; those that are not an ItemEvent go on to the base class.
  auto* item = dynamic_cast<ItemEvent*>(event);
  if (item == nullptr) {
    SkinContainer::OnUserEvent(event);
    return;
  }
  if (text_ != nullptr && item->hasText) text_->SetText(item->text.c_str(), true);
  if (counter_ != nullptr && item->hasCounter) counter_->SetText(item->counter.c_str(), true);
  if (icon_ != nullptr && registry_ != nullptr && item->iconValid) icon_->TakeBitmap(std::move(item->bitmap));
  Invalidate();
}

// The container class "DynMapItemDisplay": shows the item the map item search found under a tap,
// a text by the kind of item, its icon, and a counter "x/n". Its three elements are found by name
// in the skin ("DynMapItemText", "DynMapItemIcon", "DynMapItemXofNText"); they need not be its
// children.
//
// ShowItem may come from any thread: it builds the texts and the icon's bitmap into an event and
// posts it; the elements change only when the event arrives on the user-interface thread. Which
// icon it last decided on is kept by the display itself, under a small lock, as a pair (a fixed
// skin bitmap or a registered icon, and its id): a registered id may well be 20 or 21.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CriticalSection.h"
#include "mapview/DynMapItemView.h"
#include "skin/SkinContainer.h"

class BitmapReference;
class IconRegistry;
class SkinIcon;

class DynMapItemDisplay : public SkinContainer, public DynMapItemView {
 public:
  static constexpr const char* kClassName = "DynMapItemDisplay";
  // The fixed skin bitmaps of kinds 2 and 4: the map element icon in strip "21", an information
  // icon "20".
  static constexpr const char* kRoadBitmap = "21,0,828,30,18,255,0,255";
  static constexpr const char* kInfoBitmap = "20,0,0,30,30";
  static constexpr int kRoadBitmapId = 21, kInfoBitmapId = 20;
  // The item text's room: 199 characters.
  static constexpr std::size_t kTextRoom = 199;

  explicit DynMapItemDisplay(SkinNode* node);
  ~DynMapItemDisplay() override;

  // Given by the element factory before the display is created.
  void SetIconRegistry(IconRegistry* registry) { registry_ = registry; }

  int Create() override;
  void OnUserEvent(SEV_USER* event) override;
  void ShowItem(const DynMapItem& item, int index, int count) override;

  // The item's text by its kind ("^n^" breaks the line); the formats come from the skin: between
  // and at place the traffic message's road line, keyword is the event type's keyword text (null:
  // none). Cut to kTextRoom.
  static std::string ItemText(const DynMapItem& item, const char* between, const char* at, const char* keyword);
  // Where a bitmap of bw x bh goes in the icon's rectangle by its alignment flags: kind 1 gives the
  // place of the bitmap's centre, other kinds its top-left corner.
  static void PlaceIcon(int kind, const SkinRect& rect, int alignFlags, int bw, int bh, int& x, int& y);

 private:
  class ItemEvent;
  // The icon last decided on.
  struct IconChoice {
    bool fixed = false;  // a fixed skin bitmap (20 or 21), else a registered icon
    std::int32_t id = -1;
    bool operator==(const IconChoice& other) const { return fixed == other.fixed && id == other.id; }
  };

  // The bitmap for the choice, placed in the icon; null when there is none.
  std::unique_ptr<BitmapReference> MakeBitmap(const DynMapItem& item, const IconChoice& choice);

  SkinElement* text_ = nullptr;
  SkinIcon* icon_ = nullptr;
  IconRegistry* registry_ = nullptr;
  SkinElement* counter_ = nullptr;
  CriticalSection choiceLock_;
  bool hasChoice_ = false;
  IconChoice choice_;
};

// Traffic, POI, named and special icons: re-checked from the last frame, added greedily by
// priority without overlap, and drawn from the last entry of a list to the first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/PoiTypeCatalog.h"
#include "engine/TtiEventCatalog.h"
#include "engine/map/LabelPool.h"
#include "render/IconRegistry.h"
#include "render/MapCanvas.h"
#include "render/MapDrawStyle.h"
#include "render/MapIcon.h"
#include "render/MapRenderer.h"
#include "render/PointGeometry.h"
#include "render/RenderFrame.h"
#include "render/RenderScratchBuffers.h"

namespace {

constexpr int kIconTextLabel = 1;  // label kind of icon texts in the style
constexpr int kNamedIconFont = 100;
constexpr int kSpecialItemFont = 8;
// Lower numbers come first in both priority sorts, so 255 puts an entry behind types with a
// smaller priority.
constexpr std::uint8_t kUnknownPriority = 255;
// The header sizes tell TextAfter how many leading bytes to skip; with the shorter one, a named
// icon's text would start at its flag byte.
constexpr std::size_t kItemTextHeader = 1;   // list D: length
constexpr std::size_t kNamedTextHeader = 2;  // list C: length, flag

// Two closed ranges, 4 and 16 values. They don't meet the range of IsNamed, so a key is at most
// one of the two.
bool IsSpecial(std::uint32_t type) {
  return (type >= 0xFF000000u && type <= 0xFF000003u) || (type >= 0xFF000010u && type <= 0xFF00001Fu);
}
bool IsNamed(std::uint32_t type) { return type >= 0xFF0000C9u && type <= 0xFF0000DEu; }

// Both edges belong to the rectangle, matching the inclusive right and bottom that Sized produces.
bool Inside(const GfxRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Right and bottom are the last pixels inside, hence the -1: left 93 and width 15 give right 107,
// and Width returns 107 - 93 + 1 = 15 again. The recheck steps rely on this round trip to keep an
// icon's size while moving it.
GfxRect Sized(std::int32_t left, std::int32_t top, int w, int h) { return GfxRect{left, top, left + w - 1, top + h - 1}; }

int Width(const GfxRect& r) { return r.right - r.left + 1; }
int Height(const GfxRect& r) { return r.bottom - r.top + 1; }

// The first byte is the record's length and counts itself: a 5 copies five bytes, of which four
// follow the length byte. A null record or a zero length gives an empty text, which the overlap
// tests take as "no text".
TextRecord Copy(const std::uint8_t* record) {
  if (record == nullptr || record[0] == 0) return {};
  return TextRecord(record, record + record[0]);
}

// Null when nothing follows the header or the first character is a terminator, so callers can test
// and fetch in one step. The result points into the given text and is good only while that text
// lives unchanged.
const char* TextAfter(const TextRecord& text, std::size_t header) {
  return text.size() > header && text[header] != 0 ? reinterpret_cast<const char*>(text.data() + header) : nullptr;
}

// Copies a list's items, sorts them and writes them back (the lists are fixed arrays).
template <typename T, typename Less>
void SortList(FixedList<T>& list, Less less) {
  std::vector<T> items(list.GetCount());
  for (std::uint32_t i = 0; i < list.GetCount(); ++i) items[i] = list[i];
  // The sort is stable, so items that compare equal keep the order in which they were delivered,
  // and the greedy placement doesn't reshuffle them.
  std::stable_sort(items.begin(), items.end(), less);
  for (std::uint32_t i = 0; i < list.GetCount(); ++i) list[i] = items[i];
}

}  // namespace

// ---- traffic icons ----

void MapRenderer::RecheckTrafficIcons(const IntRect&, RenderFrame& frame) {
  // Besides thinning out last frame's icons, this step gives the records their priorities and
  // order. AddTrafficIcons walks them as they stand, so it has to run afterwards, as PlaceLabels
  // does.
  std::vector<TrafficIcon>& icons = scratch_->placement.trafficIcons;
  FixedList<TrafficItem>& records = *scratch_->GetTrafficRecords();
  if (records.GetCount() == 0) {
    icons.clear();
    return;
  }
  // Priorities from the event types (unknown types last), route messages first.
  for (std::uint32_t i = 0; i < records.GetCount(); ++i) {
    const TtiEventTypeInfo* type =
        ttiTypes_ != nullptr ? ttiTypes_->FindEventType(static_cast<std::int32_t>(records[i].eventCode)) : nullptr;
    records[i].priority = type != nullptr ? type->GetPriority() : kUnknownPriority;
  }
  // A larger flag wins before priority is looked at: flag 1 with priority 9 comes ahead of flag 0
  // with priority 2.
  SortList(records, [](const TrafficItem& a, const TrafficItem& b) {
    if (a.flag != b.flag) return a.flag > b.flag;
    return a.priority < b.priority;
  });
  // The list is compacted in place: entries before kept have passed, and kept never runs ahead of
  // i, so an entry is read before its slot is reused. The survivors keep their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    TrafficIcon& icon = icons[i];
    bool found = false;
    for (std::uint32_t r = 0; r < records.GetCount() && !found; ++r) {
      const TrafficItem& t = records[r];
      const TtiEventTypeInfo* type =
          ttiTypes_ != nullptr ? ttiTypes_->FindEventType(static_cast<std::int32_t>(t.eventCode)) : nullptr;
      // An icon survives only while a record still has its flag and position and leads to the same
      // bitmap. A changed event type with another bitmap drops the icon here, and AddTrafficIcons
      // can then list the new one.
      found = type != nullptr && t.flag == icon.routeFlag && t.x == icon.icon.anchorX && t.y == icon.icon.anchorY &&
              type->GetBitmap(t.flag != 0) == icon.icon.imageId;
    }
    std::int32_t px = 0, py = 0;
    if (!found || !ProjectAnchor(frame, icon.icon.anchorX, icon.icon.anchorY, px, py)) continue;
    const int w = Width(icon.icon.iconRect), h = Height(icon.icon.iconRect);
    // The map may have moved since the last frame, so the rectangle is centred again on the
    // projected anchor. At px 100 a width of 15 gives left 93 and right 107.
    icon.icon.iconRect = Sized(px - w / 2, py - h / 2, w, h);
    bool free = true;
    // Only entries already kept in this pass can block, so of two overlapping icons the earlier
    // one stays, and a dropped icon blocks nothing.
    for (std::size_t k = 0; k < kept && free; ++k) free = !icons[k].icon.iconRect.Intersects(icon.icon.iconRect);
    if (!free) continue;
    // The index test avoids moving an entry onto itself, which could lose its contents.
    if (kept != i) icons[kept] = std::move(icon);
    ++kept;
  }
  icons.resize(kept);
}

// Fills the gaps left by RecheckTrafficIcons, taking records in their sorted order, so a more
// important message claims its spot first. Nothing already listed is pushed out for a new record.
void MapRenderer::AddTrafficIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame) {
  if (icons_ == nullptr || ttiTypes_ == nullptr) return;
  std::vector<TrafficIcon>& icons = scratch_->placement.trafficIcons;
  const FixedList<TrafficItem>& records = *scratch_->GetTrafficRecords();
  IconRegistryLock hold(icons_);
  for (std::uint32_t r = 0; r < records.GetCount(); ++r) {
    const TrafficItem& t = records[r];
    if (!mapRect.ContainsPoint(t.x, t.y)) continue;
    const TtiEventTypeInfo* type = ttiTypes_->FindEventType(static_cast<std::int32_t>(t.eventCode));
    // A missing type is turned into -1, and a negative id skips the registry lookup, so both cases
    // end in the null image test below.
    const std::int32_t id = type != nullptr ? type->GetBitmap(t.flag != 0) : -1;
    const MapIcon* image = id >= 0 ? icons_->FindIcon(id) : nullptr;
    std::int32_t px = 0, py = 0;
    if (image == nullptr || !ProjectAnchor(frame, t.x, t.y, px, py) || !Inside(area, px, py)) continue;
    TrafficIcon icon;
    icon.icon.imageId = id;
    icon.icon.anchorX = t.x;
    icon.icon.anchorY = t.y;
    icon.icon.iconRect = Sized(px - image->Width() / 2, py - image->Height() / 2, image->Width(), image->Height());
    icon.heading = t.heading;
    icon.routeFlag = t.flag;
    bool free = true;
    // This also prevents duplicates: a record whose icon survived the recheck meets that icon at
    // the same centre and is not added again.
    for (const TrafficIcon& listed : icons) free = free && !listed.icon.iconRect.Intersects(icon.icon.iconRect);
    if (free) icons.push_back(std::move(icon));
  }
}

void MapRenderer::DrawTrafficIcons(RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || icons_ == nullptr || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  Colour white, onRoute, offRoute;
  white.SetRgba(255, 255, 255, 255);
  onRoute.SetRgba(255, 0, 0, 255);
  offRoute.SetRgba(128, 128, 128, 255);
  canvas.SetPenStyle(MapCanvas::kStyleSolid);
  canvas.SetPenColor(white);
  canvas.SetPenWidth(1);
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  IconRegistryLock hold(icons_);
  std::vector<TrafficIcon>& icons = scratch_->placement.trafficIcons;
  // The front of the list holds the earlier placed icons; drawing it last leaves them on top. That
  // matters for the arrows, which reach beyond the icon rectangles and take no part in the overlap
  // tests.
  for (auto it = icons.rbegin(); it != icons.rend(); ++it) {
    const MapIcon* image = icons_->FindIcon(it->icon.imageId);
    std::int32_t x = 0, y = 0;
    if (image == nullptr || !ProjectAnchor(frame, it->icon.anchorX, it->icon.anchorY, x, y)) continue;
    const int w = image->Width(), h = image->Height();
    // Measured from the icon's centre, so the tip clears the image: a 20 by 20 icon gives 25,
    // which is 15 beyond its edge.
    const int length = std::max(w, h) + 5;
    canvas.SetBrushColor(it->routeFlag != 0 ? onRoute : offRoute);
    // A negative heading means that no arrow is drawn; the icon itself still is.
    if (it->heading >= 0) {
      // The arrow points down the screen, turned by the message's heading against the map's.
      int d = static_cast<std::int16_t>(it->heading - frame.settings.heading);
      // The remainder of a negative number is negative or zero in C++, so 360 is added: heading 90
      // on a map turned to 300 gives -210, then 150. A result of exactly 360 may remain and means
      // the same direction as 0.
      if (d < 0) d = d % 360 + 360;
      if (d > 360) d %= 360;
      // A shaft two pixels wide runs from the centre to 11 pixels before the tip, where the head
      // starts, eight pixels wide. The image is drawn afterwards and covers the start of the
      // shaft.
      FlaggedPoint arrow[7] = {{x - 1, y}, {x + 1, y}, {x + 1, y + length - 11}, {x + 4, y + length - 11},
                               {x, y + length}, {x - 4, y + length - 11}, {x - 1, y + length - 11}};
      RotateFlaggedPoints(x, y, d, arrow, 7);
      canvas.FillFlaggedPolygon(arrow, 7);
    }
    // The stored rectangle takes the image's present size, and the next RecheckTrafficIcons reads
    // width and height from it.
    it->icon.iconRect = Sized(x - w / 2, y - h / 2, w, h);
    canvas.DrawImageInRect(image, it->icon.iconRect);
  }
}

// ---- POI and named icons ----

void MapRenderer::RecheckIcons(bool withNames, const IntRect& mapRect, const GfxRect& area, RenderFrame& frame) {
  // One routine serves both kinds: withNames picks the list, the matching items and the text
  // header together. The named pass runs after traffic icons and POI icons have been placed.
  std::vector<PlacedIcon>& list = withNames ? scratch_->placement.namedIcons : scratch_->placement.poiIcons;
  FixedList<MapItem>& items = withNames ? *scratch_->GetAreaItemBoxes() : *scratch_->GetItemBoxes();
  if (items.GetCount() == 0 || poiTypes_ == nullptr) {
    list.clear();
    return;
  }
  // Each item's high type word becomes its type's priority (hidden and unknown types last).
  poiTypes_->Lock();
  std::uint32_t previousType = 0;
  std::uint32_t previousPriority = kUnknownPriority;
  for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
    MapItem& item = items[i];
    // Neighbouring items with the same key share one type lookup. The test for i == 0 forces the
    // first lookup, since the starting value 0 could also be an item's key.
    if (i == 0 || item.key != previousType) {
      const PoiTypeInfo* type = poiTypes_->FindByCode(item.key, item.secondKey);
      previousType = item.key;
      previousPriority = type != nullptr && type->IsVisible() ? type->GetPriority() : kUnknownPriority;
    }
    // From here on this field holds the priority, which the sort below uses as its second
    // criterion.
    item.secondKey = previousPriority;
  }
  poiTypes_->Unlock();
  // The top byte counts first, in descending order, so keys from 0xFF000000 up precede those with
  // a smaller top byte. Then the lower priority number wins, and the low 24 bits settle ties.
  SortList(items, [](const MapItem& a, const MapItem& b) {
    if ((a.key >> 24) != (b.key >> 24)) return (a.key >> 24) > (b.key >> 24);
    if (a.secondKey != b.secondKey) return a.secondKey < b.secondKey;
    return (a.key & 0xFFFFFFu) < (b.key & 0xFFFFFFu);
  });
  MapCanvas& canvas = *frame.canvas;
  const std::size_t header = withNames ? kNamedTextHeader : kItemTextHeader;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    PlacedIcon& icon = list[i];
    poiTypes_->Lock();
    const PoiTypeInfo* type = poiTypes_->FindByCode(icon.typeLow, icon.typeHigh);
    // The answer is kept as a plain bool so that the type pointer isn't used after the unlock.
    const bool shown = type != nullptr && type->IsVisible();
    poiTypes_->Unlock();
    bool delivered = false;
    for (std::uint32_t k = 0; k < items.GetCount() && !delivered; ++k) {
      // Position and key together identify the item; an icon whose item is gone from this frame's
      // data is dropped.
      delivered = items[k].x == icon.anchorX && items[k].y == icon.anchorY && items[k].key == icon.typeLow;
    }
    std::int32_t px = 0, py = 0;
    if (!shown || !delivered || !mapRect.ContainsPoint(icon.anchorX, icon.anchorY) ||
        !ProjectAnchor(frame, icon.anchorX, icon.anchorY, px, py) || !Inside(area, px, py)) {
      continue;
    }
    const int w = Width(icon.iconRect), h = Height(icon.iconRect);
    icon.iconRect = Sized(px - w / 2, py - h / 2, w, h);
    if (const char* text = TextAfter(icon.text, header)) {
      int tw = 0, th = 0;
      // The size depends on the font selected in the canvas, so the caller has to select it first;
      // PlaceLabels does so before each of its two calls.
      canvas.MeasureText(text, tw, th, 0);
      icon.textRect = Sized(px + (w >> 1) + 2, py - th / 2, tw, th);
    }
    const bool hasText = !icon.text.empty();
    bool free = true;
    // Direction arrows block only the text of an icon. Without a text, textRect isn't consulted.
    for (const ArrowRecord& arrow : arrows_) free = free && !(hasText && arrow.box.Intersects(icon.textRect));
    if (withNames) {
      for (const TrafficIcon& t : scratch_->placement.trafficIcons) {
        free = free && !t.icon.iconRect.Intersects(icon.iconRect) && !(hasText && t.icon.iconRect.Intersects(icon.textRect));
      }
    }
    // Texts and images are compared crosswise, so a text can't lie over a neighbour's image
    // either. As in the traffic recheck, the earlier entry wins.
    for (std::size_t k = 0; k < kept && free; ++k) {
      const PlacedIcon& other = list[k];
      const bool eitherText = hasText || !other.text.empty();
      free = !other.iconRect.Intersects(icon.iconRect) &&
             !(eitherText && (other.iconRect.Intersects(icon.textRect) || other.textRect.Intersects(icon.iconRect) ||
                              other.textRect.Intersects(icon.textRect)));
    }
    if (!free) continue;
    if (kept != i) list[kept] = std::move(icon);
    ++kept;
  }
  list.resize(kept);
}

void MapRenderer::AddPoiIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame) {
  if (!style_ || icons_ == nullptr || poiTypes_ == nullptr) return;
  PlacementLists& lists = scratch_->placement;
  const FixedList<MapItem>& items = *scratch_->GetItemBoxes();
  const LabelTable& texts = scratch_->GetBlockSet()->itemLabels;
  const int limit = scratch_->GetLimits().poiIcons;
  // The icon registry is locked before the type catalog, here and in AddNamedIcons. Keep that
  // order, since taking two locks in opposite orders can deadlock.
  IconRegistryLock hold(icons_);
  // The unlock after the loop is explicit, so the loop is left with break or continue; a return
  // inside it would leave the catalog locked.
  poiTypes_->Lock();
  for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
    const MapItem& item = items[i];
    // Named keys are left to AddNamedIcons, which has its own list, limit and overlap rules.
    if (!mapRect.ContainsPoint(item.x, item.y) || IsNamed(item.key)) continue;
    const PoiTypeInfo* type = poiTypes_->FindByCode(item.key, item.secondKey);
    if (type == nullptr || !type->IsVisible() || type->GetIconId() == -1) continue;
    const MapIcon* image = icons_->FindIcon(type->GetIconId());
    std::int32_t px = 0, py = 0;
    if (image == nullptr || !ProjectAnchor(frame, item.x, item.y, px, py) || !Inside(area, px, py)) continue;
    PlacedIcon icon;
    icon.imageId = type->GetIconId();
    icon.anchorX = item.x;
    icon.anchorY = item.y;
    icon.typeLow = item.key;
    icon.typeHigh = item.secondKey;
    icon.iconRect = image->ImageRectAt(px, py);
    int l = 0, t = 0, r = -1, b = -1;
    type->GetLabelOffsets(l, t, r, b);
    // Each offset is added to the icon's edge on the same side: an icon from 100 to 115 with l 20
    // and r 60 gives a text from 120 to 175. Reversed offsets, such as the starting values 0 and
    // -1, fall back to the icon's own rectangle.
    icon.textRect = r < l || b < t ? icon.iconRect
                                   : GfxRect{icon.iconRect.left + l, icon.iconRect.top + t, icon.iconRect.right + r,
                                             icon.iconRect.bottom + b};
    // This comes before the limit and overlap tests, so special items skip both. PlaceLabels
    // empties their list beforehand, so it is rebuilt from the current items rather than
    // rechecked.
    if (IsSpecial(item.key)) {
      lists.specialItems.push_back(std::move(icon));  // always shown, over anything
      continue;
    }
    // A full list ends the step: the items come by priority.
    if (static_cast<int>(lists.poiIcons.size()) >= limit) break;
    bool free = true;
    for (const PlacedIcon& listed : lists.poiIcons) free = free && !listed.iconRect.Intersects(icon.iconRect);
    if (!free) continue;
    // A negative label means no text. The signed test must come first, because the cast would turn
    // -1 into a huge index.
    if (item.label >= 0 && static_cast<std::uint32_t>(item.label) < texts.GetCapacity()) {
      icon.text = Copy(texts.Get(static_cast<std::uint32_t>(item.label)));
    }
    lists.poiIcons.push_back(std::move(icon));
  }
  poiTypes_->Unlock();
}

// Builds a new list beside the old one, because a new item may push out entries already shown. Old
// entries are marked as moved (copied ahead of a new item) or dropped (overlapped by one), and
// what is left unmarked follows at the end.
void MapRenderer::AddNamedIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame) {
  if (!style_ || icons_ == nullptr || poiTypes_ == nullptr) return;
  std::vector<PlacedIcon>& old = scratch_->placement.namedIcons;
  const FixedList<MapItem>& items = *scratch_->GetAreaItemBoxes();
  const LabelTable& texts = scratch_->GetBlockSet()->symbolLabels;
  const auto limit = static_cast<std::size_t>(scratch_->GetLimits().namedIcons);
  MapCanvas& canvas = *frame.canvas;
  std::vector<PlacedIcon> fresh;
  std::vector<bool> moved(old.size(), false);
  std::vector<bool> dropped(old.size(), false);
  bool added = false;
  IconRegistryLock hold(icons_);
  poiTypes_->Lock();
  for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
    const MapItem& item = items[i];
    if (!IsNamed(item.key) || !mapRect.ContainsPoint(item.x, item.y)) continue;
    const PoiTypeInfo* type = poiTypes_->FindByCode(item.key, item.secondKey);
    const MapIcon* image = type != nullptr && type->GetIconId() != -1 ? icons_->FindIcon(type->GetIconId()) : nullptr;
    std::int32_t px = 0, py = 0;
    if (image == nullptr || !ProjectAnchor(frame, item.x, item.y, px, py) || !Inside(area, px, py)) continue;
    if (fresh.size() >= limit) break;
    const std::uint8_t* record =
        item.label >= 0 && static_cast<std::uint32_t>(item.label) < texts.GetCapacity() ? texts.Get(static_cast<std::uint32_t>(item.label)) : nullptr;
    PlacedIcon icon;
    icon.text = Copy(record);
    const char* text = TextAfter(icon.text, kNamedTextHeader);
    // A named icon without a text is not shown at all, unlike a POI icon.
    if (text == nullptr) continue;
    icon.imageId = type->GetIconId();
    icon.orderKey = static_cast<std::int32_t>(item.key);
    icon.anchorX = item.x;
    icon.anchorY = item.y;
    icon.typeLow = item.key;
    icon.typeHigh = item.secondKey;
    icon.iconRect = image->ImageRectAt(px, py);
    int tw = 0, th = 0;
    canvas.MeasureText(text, tw, th, 0);
    // The text starts two pixels right of the icon's half width and is centred vertically: px 200
    // with a 16 pixel icon gives left 210, and a height of 11 puts the top at py - 5.
    icon.textRect = Sized(px + (Width(icon.iconRect) >> 1) + 2, py - th / 2, tw, th);
    bool blocked = false;
    for (const TrafficIcon& t : scratch_->placement.trafficIcons) blocked = blocked || t.icon.iconRect.Intersects(icon.textRect);
    for (const ArrowRecord& arrow : arrows_) blocked = blocked || arrow.box.Intersects(icon.textRect);
    if (blocked) continue;
    // Entries of a higher or equal order key stay ahead of this item.
    for (std::size_t k = 0; k < old.size(); ++k) {
      // The order key is stored signed, where 0xFF0000C9 is negative, so it is compared as
      // unsigned. An item's own entry from the last frame has an equal key and moves ahead too;
      // the new copy then overlaps it and is refused, so a shown icon keeps its entry.
      if (!moved[k] && !dropped[k] && static_cast<std::uint32_t>(old[k].orderKey) >= item.key) {
        // Copied rather than moved, because the old list must still be whole if the method returns
        // without an addition.
        fresh.push_back(old[k]);
        moved[k] = true;
      }
    }
    bool free = true;
    for (const PlacedIcon& f : fresh) {
      free = free && !f.textRect.Intersects(icon.textRect) && !f.iconRect.Intersects(icon.iconRect);
    }
    if (!free) continue;
    // It pushes out the lower entries it overlaps.
    for (std::size_t k = 0; k < old.size(); ++k) {
      // Runs only once the item has won its place, so a refused item drops nothing.
      if (!moved[k] && (old[k].textRect.Intersects(icon.textRect) || old[k].iconRect.Intersects(icon.iconRect))) {
        dropped[k] = true;
      }
    }
    fresh.push_back(std::move(icon));
    added = true;
  }
  poiTypes_->Unlock();
  // With nothing added, the old list stays as it was and the copies made in fresh are discarded.
  if (!added) return;
  // Remaining entries fill up to the limit in their old order: with a limit of 5 and 4 entries in
  // fresh, only the first one left over stays.
  for (std::size_t k = 0; k < old.size() && fresh.size() < limit; ++k) {
    if (!moved[k] && !dropped[k]) fresh.push_back(old[k]);
  }
  old = std::move(fresh);
}

// The two switches allow images and texts to be drawn in separate passes. Images are projected
// anew, while texts use the rectangle stored at placement, so placement has to match the current
// view. An entry whose image can't be found loses its text as well.
void MapRenderer::DrawNamedIcons(RenderFrame& frame, bool drawIcons, bool drawTexts) {
  if (scratch_ == nullptr || !scratch_->HasPools() || icons_ == nullptr || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  SetLabelTools(canvas, kIconTextLabel, kNamedIconFont);
  IconRegistryLock hold(icons_);
  const std::vector<PlacedIcon>& list = scratch_->placement.namedIcons;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const MapIcon* image = icons_->FindIcon(it->imageId);
    if (image == nullptr) continue;
    std::int32_t x = 0, y = 0;
    if (drawIcons && ProjectAnchor(frame, it->anchorX, it->anchorY, x, y)) canvas.DrawImage(image, x, y);
    if (drawTexts) {
      if (const char* characters = TextAfter(it->text, kNamedTextHeader)) canvas.DrawTextInRect(it->textRect, characters, 0);
    }
  }
}

void MapRenderer::DrawPoiIcons(RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || icons_ == nullptr || frame.canvas == nullptr) return;
  IconRegistryLock hold(icons_);
  const std::vector<PlacedIcon>& list = scratch_->placement.poiIcons;
  // Back to front again, so that an icon placed earlier ends up on top where images touch.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const MapIcon* image = icons_->FindIcon(it->imageId);
    std::int32_t x = 0, y = 0;
    if (image != nullptr && ProjectAnchor(frame, it->anchorX, it->anchorY, x, y)) frame.canvas->DrawImage(image, x, y);
  }
}

void MapRenderer::DrawSpecialItems(RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || icons_ == nullptr || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  Colour black;
  black.SetRgba(0, 0, 0, 255);
  canvas.SelectFont(kSpecialItemFont);
  canvas.SetPenWidth(0);
  canvas.SetPenStyle(MapCanvas::kStyleSolid);
  canvas.SetPenColor(black);
  IconRegistryLock hold(icons_);
  const std::vector<PlacedIcon>& list = scratch_->placement.specialItems;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const MapIcon* image = icons_->FindIcon(it->imageId);
    std::int32_t x = 0, y = 0;
    if (image == nullptr || !ProjectAnchor(frame, it->anchorX, it->anchorY, x, y)) continue;
    // The text depends on the image: if DrawImage reports false, no text is left standing alone.
    if (canvas.DrawImage(image, x, y)) {
      if (const char* text = TextAfter(it->text, kItemTextHeader)) canvas.DrawTextInRect(it->textRect, text, 0);
    }
  }
}

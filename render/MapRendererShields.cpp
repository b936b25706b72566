// Road number shields: candidates gathered by the road pass (one per number text of the frame),
// kept from frame to frame while their image exists, placed heaviest first without overlap, drawn
// as their image with the number in its text box.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/map/LabelPool.h"
#include "render/CandidateOrder.h"
#include "render/IconRegistry.h"
#include "render/MapCanvas.h"
#include "render/MapIcon.h"
#include "render/MapRenderer.h"
#include "render/RenderFrame.h"
#include "render/RenderScratchBuffers.h"
#include "render/RoadIconSet.h"

namespace {

constexpr int kLastShieldZoom = 1000;
constexpr int kShieldFont = 32;
constexpr std::size_t kShieldHeader = 3;  // length, shield group, shield type

// The number's characters (after the header), or null when there are none.
const char* Number(const TextRecord& text) {
  if (text.size() <= kShieldHeader || text[kShieldHeader] == 0) return nullptr;
  return reinterpret_cast<const char*>(text.data() + kShieldHeader);
}

// The first byte is the length of the whole record, header included. Comparing it first keeps
// memcmp within the table's record, and a match means that group, type and number are all equal.
bool AmongTexts(const LabelTable& texts, const TextRecord& text) {
  for (std::uint32_t t = 0; t < texts.GetCount(); ++t) {
    const std::uint8_t* record = texts.Get(t);
    if (record != nullptr && record[0] == text.size() && std::memcmp(record, text.data(), text.size()) == 0) return true;
  }
  return false;
}

// Right and bottom are inclusive: a width of 20 centred on x 100 gives 90 to 109.
GfxRect Centred(std::int32_t x, std::int32_t y, int w, int h) {
  const std::int32_t left = x - (w >> 1), top = y - (h >> 1);
  return GfxRect{left, top, left + w - 1, top + h - 1};
}

}  // namespace

const RoadIconVariant* MapRenderer::ShieldIconVariant(const TextRecord& text, const RoadIconDef** def) {
  const char* number = Number(text);
  if (roadIcons_ == nullptr || number == nullptr) return nullptr;
  // Group and type form one key, so group 2 and type 5 look up 205. The variant is then chosen by
  // the number's length: one character takes variant 0, three take variant 2.
  const RoadIconDef* found = roadIcons_->FindDefinition(text[1] * 100 + text[2]);
  if (def != nullptr) *def = found;
  return found != nullptr ? found->GetVariant(static_cast<int>(std::strlen(number)) - 1) : nullptr;
}

// width and height are written only on success, and PrepareShields relies on this to keep a
// shield's old size. The registry stays locked while the image is found and measured.
bool MapRenderer::ShieldIconSize(const TextRecord& text, int& width, int& height) {
  const RoadIconVariant* variant = ShieldIconVariant(text);
  if (variant == nullptr || icons_ == nullptr) return false;
  IconRegistryLock hold(icons_);
  const MapIcon* image = icons_->FindIcon(variant->imageId);
  if (image == nullptr) return false;
  width = image->Width();
  height = image->Height();
  return true;
}

// Carries the shields of the previous frame over into this view and returns whether there is room
// for more. On false the road pass gathers no shield candidates.
bool MapRenderer::PrepareShields(const IntRect& mapRect, RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools()) return false;
  std::vector<ShieldLabel>& shields = scratch_->placement.shields;
  const LabelTable& texts = scratch_->GetBlockSet()->numberLabels;
  const int limit = scratch_->GetLimits().shields;
  if (frame.settings.scale > kLastShieldZoom || texts.GetCount() == 0 || limit == 0) {
    shields.clear();
    return false;
  }
  if (static_cast<int>(shields.size()) > limit) shields.resize(static_cast<std::size_t>(limit));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < shields.size(); ++i) {
    ShieldLabel& shield = shields[i];
    // The old size is the fallback for a shield whose image is not there but whose text is still
    // in the frame.
    int w = shield.rect.right - shield.rect.left + 1, h = shield.rect.bottom - shield.rect.top + 1;
    const bool hasImage = ShieldIconSize(shield.text, w, h);
    std::int32_t px = 0, py = 0;
    if ((!hasImage && !AmongTexts(texts, shield.text)) || !mapRect.ContainsPoint(shield.anchorX, shield.anchorY) ||
        !ProjectAnchor(frame, shield.anchorX, shield.anchorY, px, py)) {
      continue;
    }
    shield.rect = GfxRect{px - (w >> 1), py - h / 2, px - (w >> 1) + w - 1, py - h / 2 + h - 1};
    // Packs the survivors towards the front in their old order. kept never passes i, so no unread
    // shield is overwritten, and the test avoids moving an entry onto itself.
    if (kept != i) shields[kept] = std::move(shield);
    ++kept;
  }
  shields.resize(kept);
  return static_cast<int>(shields.size()) < limit;
}

// Filters the list again without moving anything: the rectangles are those already stored, and
// this time a shield that hits an obstacle goes too.
void MapRenderer::RecheckShields(RenderFrame& frame) {
  std::vector<ShieldLabel>& shields = scratch_->placement.shields;
  const LabelTable& texts = scratch_->GetBlockSet()->numberLabels;
  const int limit = scratch_->GetLimits().shields;
  if (frame.settings.scale > kLastShieldZoom || texts.GetCount() == 0 || limit == 0) {
    shields.clear();
    return;
  }
  if (static_cast<int>(shields.size()) > limit) shields.resize(static_cast<std::size_t>(limit));
  std::erase_if(shields, [&](const ShieldLabel& shield) {
    int w = 0, h = 0;
    return (!ShieldIconSize(shield.text, w, h) && !AmongTexts(texts, shield.text)) || HitsObstacle(shield.rect);
  });
}

// Fills the free places from the gathered candidates. mapRect is compared with the anchor in map
// units, area with the projected point on the screen.
void MapRenderer::AddShields(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame) {
  std::vector<ShieldLabel>& shields = scratch_->placement.shields;
  const int limit = scratch_->GetLimits().shields;
  if (icons_ == nullptr || frame.settings.scale > kLastShieldZoom || limit == 0) return;
  const std::vector<std::size_t> order = HeaviestFirst(shieldCandidates_);
  if (order.empty() || (shieldCandidates_[order[0]].total == 0 && shields.empty())) return;
  for (const std::size_t i : order) {
    if (static_cast<int>(shields.size()) >= limit) break;
    const ShieldCandidate& c = shieldCandidates_[i];
    // The order is by falling weight, so after the first zero total nothing but zeros can follow.
    // A zero best rules out only this one candidate.
    if (c.total == 0) break;
    if (c.best == 0) continue;
    bool listed = false;
    // A text already on the list is not placed a second time, so each number appears once.
    for (const ShieldLabel& s : shields) listed = listed || s.text == c.label.text;
    int w = 0, h = 0;
    std::int32_t px = 0, py = 0;
    if (listed || !ShieldIconSize(c.label.text, w, h) || !mapRect.ContainsPoint(c.label.anchorX, c.label.anchorY) ||
        !ProjectAnchor(frame, c.label.anchorX, c.label.anchorY, px, py) || px < area.left || px > area.right ||
        py < area.top || py > area.bottom) {
      continue;
    }
    ShieldLabel shield = c.label;
    shield.rect = Centred(px, py, w, h);
    bool free = !HitsObstacle(shield.rect);
    for (const ShieldLabel& s : shields) free = free && !s.rect.Intersects(shield.rect);
    for (const PlacedIcon& named : scratch_->placement.namedIcons) free = free && !named.iconRect.Intersects(shield.rect);
    // A placed shield joins the list at once and so blocks the lighter candidates that come after
    // it.
    if (free) shields.push_back(std::move(shield));
  }
}

void MapRenderer::DrawShields(RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || icons_ == nullptr || shieldCandidates_.empty() ||
      frame.canvas == nullptr) {
    return;
  }
  MapCanvas& canvas = *frame.canvas;
  canvas.SetBrushStyle(MapCanvas::kStyleNone);
  canvas.SetPenStyle(MapCanvas::kStyleSolid);
  canvas.SetPenWidth(1);
  canvas.SelectFont(kShieldFont);
  // Held for the whole loop, because the image pointers are used for drawing after the lookup.
  IconRegistryLock hold(icons_);
  for (const ShieldLabel& shield : scratch_->placement.shields) {
    const char* number = Number(shield.text);
    const RoadIconDef* def = nullptr;
    // A variant is found only through a definition, so def is set whenever variant is not null.
    const RoadIconVariant* variant = number != nullptr ? ShieldIconVariant(shield.text, &def) : nullptr;
    const MapIcon* image = variant != nullptr ? icons_->FindIcon(variant->imageId) : nullptr;
    std::int32_t px = 0, py = 0;
    if (image == nullptr || !ProjectAnchor(frame, shield.anchorX, shield.anchorY, px, py)) continue;
    const GfxRect imageRect = Centred(px, py, image->Width(), image->Height());
    canvas.DrawImageInRect(image, imageRect);
    // Without a text box the number is written over the whole image.
    const GfxRect textRect =
        variant->hasTextBox ? Centred(px, py, variant->boxRight - variant->boxLeft + 1, variant->boxBottom - variant->boxTop + 1)
                            : imageRect;
    canvas.SelectFont(def->GetFont());
    canvas.SetPenColor(def->GetTextColour());
    canvas.DrawTextInRect(textRect, number, 0);
  }
  // Weights start from zero for the next gathering, while the entries themselves stay allocated.
  for (ShieldCandidate& c : shieldCandidates_) c.total = c.best = 0;
}

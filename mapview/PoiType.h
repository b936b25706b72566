// One POI type of the POI category file: how the map draws its POIs (icon, draw level, zoom range
// in metres per pixel, the label's box and colour), its audio file, and the POI codes that belong
// to it, singly and as ranges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/PoiTypeCatalog.h"
#include "foundation/Colour.h"
#include "foundation/HashMap.h"
#include "mapview/PoiKey.h"

class PoiType : public PoiTypeInfo {
 public:
  // The label's box relative to the icon: left, top, right, bottom.
  struct TextRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
  };

  PoiType();

  const char* GetName() const override { return name_ ? name_->c_str() : nullptr; }
  std::uint8_t GetPriority() const override { return priority_; }
  std::uint16_t GetZoomMin() const override { return zoomMin_; }
  std::uint16_t GetZoomMax() const override { return zoomMax_; }
  bool IsVisible() const override { return drawFlag_ != 0; }
  std::int32_t GetIconId() const override { return icon_; }
  void GetLabelOffsets(int& left, int& top, int& right, int& bottom) const override;

  const char* GetAudio() const { return audio_ ? audio_->c_str() : nullptr; }
  std::int32_t GetIcon() const { return icon_; }
  const TextRect* GetTextRect() const { return &textRect_; }
  // Not set (its flag clear) unless the file gave one.
  const Colour* GetTextColour() const { return &textColour_; }
  std::int8_t GetDrawFlag() const { return drawFlag_; }
  const std::optional<std::int32_t>& GetId() const { return id_; }
  const std::vector<PoiKey>& GetCodes() const { return codes_; }
  const PoiTypeRangeList& GetRanges() const { return ranges_; }

  // Copies the text; null or empty clears the field.
  void SetName(const char* name) { Assign(name_, name); }
  void SetAudio(const char* name) { Assign(audio_, name); }
  void SetIcon(std::int32_t id) { icon_ = id; }
  void SetPriority(std::uint8_t priority) { priority_ = priority; }
  void SetZoomMin(std::uint16_t zoom) { zoomMin_ = zoom; }
  void SetZoomMax(std::uint16_t zoom) { zoomMax_ = zoom; }
  void SetId(std::int32_t id) { id_ = id; }
  void SetTextRect(const TextRect& rect) { textRect_ = rect; }
  void SetTextColour(const Colour& colour) { textColour_ = colour; }
  // Nothing happens for a code (by its 32-bit value) or a range (by its two codes) held already.
  void AddCode(const PoiKey& key);
  void AddRange(const PoiTypeRange& range);
  // Both codes of a range in one number, equal exactly for ranges of the same codes.
  static std::uint64_t CodePair(const PoiTypeRange& range) {
    return (std::uint64_t{range.UpperCode()} << 32) | range.LowerCode();
  }
  // The most keys that one look-up of a code or a range compares, whatever codes the file chose.
  int GetWorstLookup() const { return std::max(heldCodes_.GetWorstLookup(), heldRanges_.GetWorstLookup()); }

 private:
  static void Assign(std::optional<std::string>& field, const char* text);

  std::int32_t icon_ = -1;
  std::optional<std::string> name_;
  std::uint8_t priority_ = 128;
  std::uint16_t zoomMin_ = 1;
  std::uint16_t zoomMax_ = 6;
  std::optional<std::string> audio_;
  std::vector<PoiKey> codes_;
  std::optional<std::int32_t> id_;
  PoiTypeRangeList ranges_;
  // The codes and the ranges' code pairs held, so that a type with many of them is read in
  // linear time (codes_ and ranges_ keep the file's order); growing maps, so that codes a file
  // chose for one bucket are still found in a few steps.
  HashMap<std::int32_t, bool, IntKeyTraits> heldCodes_;
  HashMap<std::uint64_t, bool, WideKeyTraits> heldRanges_;
  TextRect textRect_;
  Colour textColour_;
  std::int8_t drawFlag_ = 1;
};

// The scale thresholds of the map files' level table, as the layers read them: up to which scale
// the detailed roads are drawn, and which overview level takes over at a scale. A threshold slot
// is used unless it holds 0xFFFFFFFF or 0x7FFFFFFF; bit 31 of a used threshold marks a level that
// the first overview instance passes over.
#pragma once

#include <array>
#include <cstdint>

class MapFilesInfo;

class MapLevelTable {
 public:
  static constexpr std::uint32_t kSlots = 8;
  static constexpr std::uint32_t kMarked = 0x80000000u;

  MapLevelTable() = default;
  // The table of the first file (in list order) that has one; none when no file has one.
  static MapLevelTable FromFiles(const MapFilesInfo* files);
  // Decodes 32 bytes (eight little-endian words).
  static MapLevelTable FromBytes(const std::uint8_t* bytes);
  static MapLevelTable FromValues(const std::array<std::uint32_t, kSlots>& values);

  bool IsPresent() const { return present_; }
  static bool IsUsed(std::uint32_t threshold) { return threshold != 0xFFFFFFFFu && threshold != 0x7FFFFFFFu; }
  std::uint32_t Threshold(std::uint32_t i) const { return i < kSlots ? values_[i] : 0xFFFFFFFFu; }

  // The largest scale at which the detailed road layers draw: one below the threshold before the
  // last used one (the level that the overview map takes over from). 65535 without a table, and
  // when the table has a single used threshold.
  std::uint16_t RoadScaleLimit() const;
  // The overview level of a scale: the first used level whose threshold (bit 31 cleared) is at most
  // the scale; with skipMarked, levels whose threshold has bit 31 set are passed over. -1 for none.
  int OverviewLevel(std::uint32_t scale, bool skipMarked) const;
  // The scale range in which a level holds: from its threshold up to one below the previous
  // level's threshold (65535 for level 0).
  void LevelScaleRange(int level, std::uint16_t& minScale, std::uint16_t& maxScale) const;

 private:
  std::array<std::uint32_t, kSlots> values_{};
  bool present_ = false;
};

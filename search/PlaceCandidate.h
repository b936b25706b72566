// One POI hit of a place or nearby search: where its record lies (a block of the owner's block key
// list, the record's index there), its category and how well it fits (lower scores first).
#pragma once

#include <cstdint>

struct PlaceCandidate {
  static constexpr int kNoName = 0x7FFFFFFF;  // nameDistance of a place without names

  virtual ~PlaceCandidate() = default;
  PlaceCandidate() = default;
  PlaceCandidate(const PlaceCandidate&) = default;
  PlaceCandidate& operator=(const PlaceCandidate&) = default;

  // Ascending by score.
  static bool Compare(const PlaceCandidate& a, const PlaceCandidate& b) { return a.score < b.score; }

  int score = 0;
  int blockNumber = 0;  // index in the owner's block key list
  int recordIndex = 0;  // index of the record in its block
  std::uint16_t fileIndex = 0;
  std::uint8_t flag = 0;
  std::uint32_t category = 0;  // 3 << 24 | the category code of the record's group
  int nameDistance = 0;        // destination's city against the place's names
  int cityClass = 0;           // 0, 1, 10, 50 or 250
  int partFlag = 0;            // 3: the place key has a part number; 2: it has none
  // The nearby search's scaled offsets from the centre (units of 100 map units).
  int dx = 0;
  int dy = 0;
};

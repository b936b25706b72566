// The five best road candidates of a nearest-road request and how one of them is chosen with the
// vehicle's heading. Scores are distances in map units (block units times the block's step); the
// table stays sorted by score and only its candidates keep a copy of their polyline.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

// A point of a polyline in a block's own units (stored coordinates, before origin and step).
struct PolylinePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PolylinePoint&, const PolylinePoint&) = default;
};

std::ostream& operator<<(std::ostream& os, const PolylinePoint& p);

// Heading of the polyline's segment from point segment to point segment + 1: 0 to 359, 0 towards
// growing y, 90 towards growing x; 367 when the segment has no second point or no length.
int PolylineHeading(const PolylinePoint* points, std::uint32_t count, std::uint32_t segment);

// Direction class of an element from its attribute word w1 (speed bits 7-13 along the drawing
// order, bits 0-6 against it): 0 no speed given, 1 only along, 2 only against, 3 both.
std::uint8_t DirectionClass(std::uint16_t w1);

class NearestRoadCandidates {
 public:
  static constexpr std::uint32_t kCapacity = 5;
  static constexpr int kEmptyScore = 0x7FFFFFFF;
  static constexpr int kNoHeading = 367;

  struct Choice {
    std::uint32_t linkId = 0;
    std::uint8_t segmentIndex = 0;  // as the result record keeps it: the low byte of the index
    int score = kEmptyScore;
    bool reverse = false;  // travel runs against the element's drawing order
    friend bool operator==(const Choice&, const Choice&) = default;
  };

  // Inserts before the first candidate whose score is not smaller; the last one drops off a full
  // table. segmentIndex is the nearest segment's whole index: a kept polyline has up to 260
  // points, and the heading comes from that segment.
  void Insert(int score, const PolylinePoint* points, std::uint32_t count, std::uint32_t linkId,
              std::uint32_t segmentIndex, std::uint8_t directionClass);
  // The candidate for the heading (kNoHeading: the best score). False when the table is empty.
  bool Choose(int heading, Choice& choice) const;

  // kEmptyScore until the table is full, then the score of its last candidate.
  int GetThreshold() const { return threshold_; }
  std::uint32_t GetCount() const { return count_; }
  int GetScore(std::uint32_t i) const { return score_[i]; }
  std::uint32_t GetLinkId(std::uint32_t i) const { return linkId_[i]; }
  std::uint32_t GetSegmentIndex(std::uint32_t i) const { return segment_[i]; }

 private:
  std::array<int, kCapacity> score_{kEmptyScore, kEmptyScore, kEmptyScore, kEmptyScore, kEmptyScore};
  std::array<std::uint32_t, kCapacity> linkId_{};
  std::array<std::uint32_t, kCapacity> segment_{};
  std::array<std::vector<PolylinePoint>, kCapacity> polyline_{};
  std::array<std::uint8_t, kCapacity> directionClass_{};
  std::uint32_t count_ = 0;
  int threshold_ = kEmptyScore;
};

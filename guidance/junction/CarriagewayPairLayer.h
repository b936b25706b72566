// A road of two separate carriageways meets a junction as two one-way arms, one towards and one
// away from it. This layer pairs each one-way arm with the arm of the other carriageway (by a
// reference in the map data, or by direction and name) and keeps one representative arm per road:
// the pairs map has every two-way arm and every unpaired one-way arm with -1, and for each pair
// one arm (the approach when it belongs to the pair, else the arm that leaves the junction) with
// its partner.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"

// One one-way arm while the pairing runs.
class CarriagewayItem {
 public:
  // Reference kinds.
  static constexpr int kNoReference = 0;
  static constexpr int kSameBlock = 1;  // the partner's element index in the arm's own block
  static constexpr int kFullLink = 2;   // the partner's full link id

  virtual ~CarriagewayItem() = default;

  int link = 0;
  std::uint16_t direction = 0;  // from the arm shapes; 0 when the arm has none
  std::uint8_t done = 0;        // paired or dropped
  std::uint8_t leaving = 0;     // one-way away from the junction
  int farNode = 0;              // the arm's node away from the junction; 0 when unknown
  int referenceKind = kNoReference;
  int reference = 0;
  int length = 0;
};

std::ostream& operator<<(std::ostream& os, const CarriagewayItem& item);

class CarriagewayPairLayer : public GuidanceLayer {
 public:
  // Two one-way arms closer than this (degrees) may be one road.
  static constexpr int kMatchAngle = 62;

  explicit CarriagewayPairLayer(GuidanceContext* context);
  ~CarriagewayPairLayer() override;

  int Calculate();
  // Representative arm -> partner arm or -1.
  const IntMap& GetPairs() const { return pairs_; }
  const std::vector<CarriagewayItem*>& GetItems() const { return items_; }

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  // False when the pairing could not be made as asked (the map holds what was paired so far).
  bool Pair();
  void DeleteItems();
  // Enters a found pair: the approach, or else the leaving arm, is the key.
  void EnterPair(const CarriagewayItem& a, const CarriagewayItem& b);
  bool IsApproach(const CarriagewayItem& item) const;

  std::uint8_t step_ = 0;
  IntMap pairs_;
  std::vector<CarriagewayItem*> items_;
};

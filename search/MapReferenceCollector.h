// The map references of a search result: decodes the object reference of a street (reference i
// of a street entry's reference table) and keeps one map reference naming the street's first
// link, {0, 0, first link id}, as the route point's reference list carries it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/NavJob.h"
#include "engine/RoutePoint.h"

class PartTableEntry;

class MapReferenceCollector : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  void Step() override {}
  void Restart() override {
    references_.clear();
    SetStarted();
  }

  // Appends the reference of the street's first link; done. A reference that holds no link adds
  // nothing.
  void Collect(std::uint32_t streetCode, const PartTableEntry& streetEntry);
  const std::vector<MapReference>& GetReferences() const { return references_; }

 private:
  std::vector<MapReference> references_;
};

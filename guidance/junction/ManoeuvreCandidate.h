// The link information of one link while the guidance context, the manoeuvre calculator and the
// junction layers examine it, with what the arm attribute layer works out about it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/mapserver/RouteLinkInfo.h"
#include "foundation/HashMap.h"

class ManoeuvreCandidate {
 public:
  // Flow classes: how traffic may use the arm relative to the junction.
  enum FlowClass : int {
    kNotAttached = 0,  // the arm's attach node is neither of the link's nodes
    kBothWays = 1,
    kLeaving = 2,      // one-way away from the junction: usable as an exit
    kEntering = 3,     // one-way towards the junction, or closed both ways
  };

  ManoeuvreCandidate() = default;
  virtual ~ManoeuvreCandidate() { info.ReleaseItems(); }
  ManoeuvreCandidate(const ManoeuvreCandidate&) = delete;
  ManoeuvreCandidate& operator=(const ManoeuvreCandidate&) = delete;

  RouteLinkInfo info;  // filled by a type-8 request
  int failed = 0;      // written by that request
  int requestId = -1;
  int flowClass = kNotAttached;
  std::uint8_t directionSector = 0;  // sector 0-7 of the link at its attach node
};

// Link number -> candidate (owned by whoever fills the map).
using CandidateMap = HashMap<std::int32_t, ManoeuvreCandidate*, IntKeyTraits>;
// Deletes every candidate and empties the map.
void DeleteCandidates(CandidateMap& map);

std::ostream& operator<<(std::ostream& os, const ManoeuvreCandidate& c);

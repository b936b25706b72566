// Outer rings of a boundary relation from the member ways an extract holds. Extracts cut the
// boundaries of places at their edge, so a relation often lacks some of its ways; the ways that
// are there are joined end to end into chains, and a chain that does not close is a cut ring:
//
// - Open chains are joined greedily: from the end of a chain a straight line goes to the nearest
//   free end of another open chain (that chain is turned round when its last point is nearer),
//   until no open chain is left; then a straight line closes the ring.
// - A ring whose straight closing lines together are longer than a third of its whole outline is
//   dropped: the half of a round area closed by its diameter (39 %) already says too little about
//   where the area lies. A ring that closes by itself is always kept.
#pragma once

#include <vector>

#include "tools/mapc/NetworkPoint.h"

// Rings (first point not repeated at the end, at least 3 points) from the ways (polylines of at
// least 2 points, in any direction and order).
std::vector<std::vector<NetworkPoint>> AssembleBoundaryRings(std::vector<std::vector<NetworkPoint>> ways);

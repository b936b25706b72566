/*
 * Frees the candidates a map holds and prints a single one as text.
 */
#include "guidance/junction/ManoeuvreCandidate.h"

#include <ostream>

void DeleteCandidates(CandidateMap& map) {
  MapPosition position = map.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    ManoeuvreCandidate* candidate = nullptr;
    // This call moves position on before the candidate is deleted; the map keeps dangling pointers
    // until RemoveAll.
    map.GetNextAssoc(position, link, candidate);
    delete candidate;
  }
  map.RemoveAll();
}

std::ostream& operator<<(std::ostream& os, const ManoeuvreCandidate& c) {
  return os << "{flow " << c.flowClass << ", sector " << static_cast<int>(c.directionSector) << ", class "
            << static_cast<int>(c.info.roadClass) << ", nodes " << c.info.firstNode << "-" << c.info.secondNode
            << (c.failed != 0 ? ", failed}" : "}");
}

#include "engine/map/MapFeature.h"

#include <ostream>

void MapFeature::SetLabel(int index, std::uint8_t labelKind) {
  flags = static_cast<std::uint8_t>(flags & ~kKindMask);
  if (index < 0) return;
  label = static_cast<std::int16_t>(index);
  flags = static_cast<std::uint8_t>(flags | labelKind);
}

std::ostream& operator<<(std::ostream& os, const MapFeature& f) {
  return os << "MapFeature{label=" << f.label << " points=" << f.firstPoint << "," << f.secondPoint << ".."
            << f.lastPoint << " +" << int(f.appendedPoints) << " kind=" << int(f.kind) << " flags=" << int(f.flags)
            << " attr=" << int(f.lineAttribute) << "}";
}

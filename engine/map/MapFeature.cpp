/*
 * Sets the label of a line run and prints the map list items as text.
 */
#include "engine/map/MapFeature.h"

#include <ostream>

// Clearing the kind bits first leaves at most one kind set: flags 0x13 with SetKind8(5) become
// 0x0B. A negative index stops after the clearing, so LabelKind answers 0.
void MapFeature::SetLabel(int index, std::uint8_t labelKind) {
  flags = static_cast<std::uint8_t>(flags & ~kKindMask);
  if (index < 0) return;
  label = static_cast<std::int16_t>(index);
  flags = static_cast<std::uint8_t>(flags | labelKind);
}

std::ostream& operator<<(std::ostream& os, const MapFeature& f) {
  // The int conversions make the byte fields print as numbers, not characters.
  return os << "MapFeature{label=" << f.label << " points=" << f.firstPoint << "," << f.secondPoint << ".."
            << f.lastPoint << " +" << int(f.appendedPoints) << " kind=" << int(f.kind) << " flags=" << int(f.flags)
            << " attr=" << int(f.lineAttribute) << "}";
}

std::ostream& operator<<(std::ostream& os, const MapAreaItem& a) {
  return os << "MapAreaItem{points=" << a.firstPoint << "+" << a.pointCount << " style=" << int(a.style) << "}";
}

std::ostream& operator<<(std::ostream& os, const MapListPoint& p) { return os << "(" << p.x << "," << p.y << ")"; }

std::ostream& operator<<(std::ostream& os, const MapItem& item) {
  return os << "MapItem{key=0x" << std::hex << item.key << " second=0x" << item.secondKey << std::dec << " at "
            << item.x << "," << item.y << " label=" << item.label << "}";
}

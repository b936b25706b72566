/*
 * Prints a descriptor for streams, a default one as {-1, "", ""}; the texts are converted to
 * narrow copies first, and a null one prints as empty.
 */
#include "devices/position/PosEquipmentDescriptor.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const PosEquipmentDescriptor& descriptor) {
  const String name(kEncodingNarrow, descriptor.name);
  const String settings(kEncodingNarrow, descriptor.settings);
  return out << "{" << descriptor.id << ", \"" << (name.GetNarrow() ? name.GetNarrow() : "") << "\", \""
             << (settings.GetNarrow() ? settings.GetNarrow() : "") << "\"}";
}

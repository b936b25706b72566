/*
 * Compares two views field by field and prints a view as one short piece of text.
 */
#include "render/MapViewSettings.h"

#include <ostream>

// A field added to the struct must be added here by hand, or a change in it goes unnoticed.
bool MapViewSettings::Differs(const MapViewSettings& a, const MapViewSettings& b) {
  return a.reserved0 != b.reserved0 || a.heading != b.heading || a.perspective != b.perspective ||
         a.reserved5 != b.reserved5 || a.reserved8 != b.reserved8 || a.centreX != b.centreX || a.centreY != b.centreY ||
         a.anchorX != b.anchorX || a.anchorY != b.anchorY || a.reserved12 != b.reserved12 || a.width != b.width ||
         a.height != b.height || a.resolution != b.resolution || a.scale != b.scale ||
         !a.detailLayers.Equals(b.detailLayers) || !a.extraLayers.Equals(b.extraLayers);
}

// Prints no line end, and leaves out the layer sets, anchor and vehicle position.
std::ostream& operator<<(std::ostream& os, const MapViewSettings& s) {
  return os << "view " << s.width << "x" << s.height << " at (" << s.centreX << "," << s.centreY << ") heading "
            << s.heading << (s.perspective ? " 3D" : " 2D") << " resolution " << s.resolution << " zoom " << s.scale;
}

/*
 * Sets a brush's colour, flagging only real changes as dirty, and prints brushes for diagnostic
 * text.
 */
#include "graphics/render/Brush.h"

#include <ostream>

void Brush::SetColor(const Color4& newColour) {
  if (colour == newColour) return;
  colour.Assign(newColour);
  dirty = true;
}

std::ostream& operator<<(std::ostream& out, const Brush& brush) {
  return out << "Brush{" << (brush.dirty ? "dirty " : "") << brush.colour << " style " << brush.style << "}";
}

/*
 * Updates and prints pens, raising the dirty flag only for a real difference so that an unchanged
 * pen need not be realised again.
 */
#include "graphics/render/Pen.h"

#include <ostream>

void Pen::SetColor(const Color4& newColour) {
  if (colour == newColour) return;
  colour.Assign(newColour);
  dirty = true;
}

void Pen::Assign(const Pen& source) {
  if (width != source.width) {
    width = source.width;
    dirty = true;
  }
  // SetColor raises the flag itself.
  SetColor(source.colour);
  if (style != source.style) {
    style = source.style;
    dirty = true;
  }
}

std::ostream& operator<<(std::ostream& out, const Pen& pen) {
  return out << "Pen{" << (pen.dirty ? "dirty " : "") << pen.colour << " width " << pen.width << " style "
             << pen.style << "}";
}

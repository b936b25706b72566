/*
 * Prints a rectangle with its inclusive edges, such as {x 0..9, y 0..4}.
 */
#include "skin/SkinRect.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const SkinRect& rect) {
  return out << "{x " << rect.x1 << ".." << rect.x2 << ", y " << rect.y1 << ".." << rect.y2 << "}";
}

/*
 * Turns a painted surface into its horizontal runs, row by row, and prints a run in readable form.
 */
#include "support/Spans.h"

#include <ostream>

#include "support/MemorySurface.h"

std::ostream& operator<<(std::ostream& out, const Span& span) {
  return out << "row " << span.row << ": " << span.left << "-" << span.right;
}

std::vector<Span> PaintedSpans(const MemorySurface& surface) {
  std::vector<Span> spans;
  const int bytes = surface.GetBytesPerPixel();
  for (int y = 0; y < surface.GetHeight(); ++y) {
    int start = -1;
    // Goes one past the last column, where painted stays false, so that a run touching the right
    // edge is closed too.
    for (int x = 0; x <= surface.GetWidth(); ++x) {
      bool painted = false;
      if (x < surface.GetWidth()) {
        const unsigned char* p = surface.PixelAt(x, y);
        for (int i = 0; i < bytes; ++i) painted = painted || p[i] != 0;
      }
      if (painted && start < 0) start = x;
      if (!painted && start >= 0) {
        spans.push_back(Span{y, start, x - 1});
        start = -1;
      }
    }
  }
  return spans;
}

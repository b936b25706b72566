// Reading back what a fill painted: the runs of pixels per row whose bytes are not all zero.
#pragma once

#include <iosfwd>
#include <vector>

class MemorySurface;

struct Span {
  int row;
  int left;
  int right;
  bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Span& span);

std::vector<Span> PaintedSpans(const MemorySurface& surface);

// Calls f.template operator()<Fmt>() for the four direct-pixel formats.
#define FOR_EACH_DIRECT_FORMAT(f)        \
  do {                                   \
    (f).template operator()<Pixel444>(); \
    (f).template operator()<Pixel565>(); \
    (f).template operator()<Pixel24>();  \
    (f).template operator()<Pixel32>();  \
  } while (false)

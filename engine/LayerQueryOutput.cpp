#include "engine/LayerQueryOutput.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const RouteRun& r) {
  return os << "RouteRun(points " << r.firstPoint << ".." << r.lastPoint << " class=" << r.SymbolClass()
            << " value=" << r.ValueByte() << " type=" << int(r.nameType) << " flags=" << int(r.flags)
            << " manoeuvre=" << int(r.manoeuvre) << ")";
}

/*
 * Prints route runs and traffic items as text, with a run's packed attributes split into their two
 * parts: 0x0123 shows as class=3 value=18.
 */
#include "engine/LayerQueryOutput.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const RouteRun& r) {
  return os << "RouteRun(points " << r.firstPoint << ".." << r.lastPoint << " class=" << r.SymbolClass()
            << " value=" << r.ValueByte() << " type=" << int(r.nameType) << " flags=" << int(r.flags)
            << " manoeuvre=" << int(r.manoeuvre) << ")";
}

std::ostream& operator<<(std::ostream& os, const TrafficItem& t) {
  return os << "TrafficItem(event " << t.eventCode << " at " << t.x << "," << t.y << " heading " << t.heading
            << " flag " << int(t.flag) << ")";
}

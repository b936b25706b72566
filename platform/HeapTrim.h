// How the process's heap hands freed memory back to the system. The C library raises the size of
// free memory it keeps at the top of its heaps each time a large block it had mapped on its own is
// freed (a decoded picture, a map buffer), up to tens of megabytes; from then on every peak of use
// (a route being calculated, the map drawn anew after a jump) stays with the process, and a
// program that runs for hours grows by the largest peaks it meets. The device's programs keep the
// threshold at its initial size instead.
#pragma once

namespace ce {

// Fixes the heap's trim threshold; called once at the start of a program.
void FixHeapTrimThreshold();

}  // namespace ce

// Pieces of a road that the map names by the road's number alone: a link between the two
// carriageways of a divided road named "L35", a stretch that carries the number and no name. Between
// two segments of one named road that carries that number such a piece is that road: the car's road,
// the route list and the announcements would otherwise switch to the number for a few metres and
// back.
#pragma once

class Route;

// Gives the run of segments around index (the run holding it, or one ending just before or starting
// just after it) the names of the road around it when the run is such a piece. Only segments whose
// names have arrived count; call it whenever the names of segment index arrive. Returns whether a
// run took the road's names.
bool JoinNumberedRoadPieces(Route& route, int index);

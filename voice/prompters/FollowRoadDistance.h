// The distance a "follow the road" notice (kind 32) names by its sub-code, as every language's
// phrasing reads it.
#pragma once

// The kilometres of the sub-code: 1 for 14, 15 and 20, 2 for 25 and 26, 3 to 9 for 27 to 33; 0 for
// the others (a shorter or a longer stretch, or none named).
int FollowRoadKilometres(int subCode);

// Test helper: runs the track round trip over the lines and checks it: the device's records come
// back from the track to the printed precision, one empty record, then again; the first track
// holds one line per record, and the second manager records the replay as real records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

void ExpectTrackRoundTrip(const std::vector<std::string>& lines, std::size_t fixes);

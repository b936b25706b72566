// What the tests of the prompters that speak only from recordings share: expectations written as
// row lists ("27 0 10 13 23 | 67": "|" ends an announcement) turned into what the sound manager
// must be handed, in the logging sound service's form.
#pragma once

#include <string>
#include <vector>

class WavPhraseRows;

namespace prompttest {

// "wav <path>" per row, " (last)" after the last row of each announcement.
std::vector<std::string> ExpectedWavs(const WavPhraseRows& rows, const std::string& phrases);

}  // namespace prompttest

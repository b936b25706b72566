// What the tests of the prompters that speak only from recordings share: expectations written as
// row lists ("27 0 10 13 23 | 67": "|" ends an announcement) turned into what the sound manager
// must be handed, in the logging sound service's form.
#pragma once

#include <string>
#include <vector>

#include "voice/prompters/WavPhraseRows.h"

namespace prompttest {

// "wav <path>" per row that names a recording (rows holding the bare folder are passed over),
// " (last)" after the last of each announcement.
std::vector<std::string> ExpectedWavs(const WavPhraseRows& rows, const std::string& phrases);

}  // namespace prompttest

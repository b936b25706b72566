// voicegen: the phrase recordings of the voice prompters, spoken by espeak-ng.
//   voicegen [--compressed] OUT_FOLDER PHRASE_LIST...
// writes OUT_FOLDER/<code>/Audio/... for every phrase list data/voice/<code>.tsv.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/voicegen/VoiceGenerator.h"

int main(int argc, char** argv) {
  VoiceGeneratorOptions options;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--compressed") == 0) {
      options.compressed = true;
    } else {
      arguments.emplace_back(argv[i]);
    }
  }
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: voicegen [--compressed] OUT_FOLDER PHRASE_LIST...\n");
    return 2;
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const VoiceGeneratorResult result = GenerateVoice(arguments[i], arguments[0], options);
    if (!result.ok) {
      std::fprintf(stderr, "voicegen: %s\n", result.error.c_str());
      return 1;
    }
    std::printf("%s: %zu files\n", arguments[i].c_str(), result.files.size());
  }
  return 0;
}

// speak [--voice NAME] [--lingware DIR] LOCALE TEXT OUT.wav: speaks the text (UTF-8) in the
// locale's voice through the speech library, the speech queue, the sound manager and its
// wave-out player into the headless sink of a private device root, and writes what the sink
// received as a 22050 Hz 16-bit mono WAV file. Prints the voice, the duration and the level.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/WaveOutFileSink.h"
#include "support/SpeechRun.h"
#include "tools/wavgen/WavWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: speak [--voice NAME] [--lingware DIR] LOCALE TEXT OUT.wav\n"
                       "  LOCALE: de-DE, en-GB, fr-FR, it-IT, es-ES or nl-NL\n");
  return 2;
}

// The prompters hand the sound service 8-bit text in the ANSI code page.
std::string ToAnsi(const std::string& utf8) {
  const std::u16string wide = ce::FromUtf8(utf8);
  std::string out(wide.size() * 2 + 1, '\0');
  const int n = ce::WideCharToMultiByte(ce::CP_ACP, 0, reinterpret_cast<const ce::WCHAR*>(wide.c_str()), -1,
                                        out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return out;
}

// A private device root for the run, removed at the end.
class TemporaryRoot {
 public:
  TemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "speak-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    if (!folder_.empty()) ce::SetDeviceRoot(folder_);
  }
  ~TemporaryRoot() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool Made() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string voice, lingware = VELOMAR_LINGWARE_DIR;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--voice") == 0 && i + 1 < argc) {
      voice = argv[++i];
    } else if (std::strcmp(argv[i], "--lingware") == 0 && i + 1 < argc) {
      lingware = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return Usage();
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.size() != 3) return Usage();
  const std::string& locale = words[0];
  if (!std::filesystem::is_directory(lingware)) {
    std::fprintf(stderr, "speak: no lingware folder %s\n", lingware.c_str());
    return 1;
  }
  TemporaryRoot root;
  if (!root.Made()) {
    std::fprintf(stderr, "speak: cannot make a device root\n");
    return 1;
  }
  soundtest::SpeechRun run(lingware);
  if (!run.LoadLingware()) {
    std::fprintf(stderr, "speak: the speech library did not take the lingware of %s\n", lingware.c_str());
    return 1;
  }
  if (!run.SelectVoice(locale, voice)) {
    std::fprintf(stderr, "speak: no voice %s%s%s; the voices are:\n", locale.c_str(), voice.empty() ? "" : " ",
                 voice.c_str());
    for (const TtsVoice& v : run.Voices()) {
      std::fprintf(stderr, "  %s %s\n", soundtest::Utf8(v.language).c_str(), soundtest::Utf8(v.name).c_str());
    }
    return 1;
  }
  const std::vector<std::int16_t> samples = run.Say(ToAnsi(words[1]));
  if (samples.empty()) {
    std::fprintf(stderr, "speak: nothing reached the sound output\n");
    return 1;
  }
  if (!WriteWavFile(words[2], EncodeWav16(ce::kWaveSinkRate, samples))) {
    std::fprintf(stderr, "speak: cannot write %s\n", words[2].c_str());
    return 1;
  }
  const soundtest::SpeechLevel level = soundtest::MeasureSpeech(samples);
  std::printf("%s: %.2f s at 22050 Hz, peak %d, rms %.0f, voiced %.0f %%\n", words[2].c_str(),
              static_cast<double>(samples.size()) / 22050.0, level.peak, level.rms, 100 * level.voicedShare);
  return 0;
}

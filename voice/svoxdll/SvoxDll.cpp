/*
 * Speaks text through libespeak-ng behind C-style entry points that deal in numeric handles. A
 * caller opens a system, loads lingware files into it, makes an engine and a channel for a named
 * voice, sets callbacks and synthesizes; the samples arrive through the audio callback while that
 * call runs. Handles index tables in one shared module object: lingwares and engines carry their
 * system's number, channels their engine's, and closing an owner removes what depends on it. The
 * two info calls need only an open system, since they read the lingware file afresh.
 */
#include "voice/svoxdll/SvoxDll.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "voice/svoxdll/SvoxApi.h"

namespace {

constexpr SvoxResult kOk = 0;
constexpr SvoxResult kBadHandle = -1;
constexpr SvoxResult kBadArgument = -2;
// Also the answer when a file holds no usable voice line, or when NewChannel finds no loaded voice
// of the wanted name.
constexpr SvoxResult kNoFile = -3;
constexpr SvoxResult kEngineFailed = -4;
constexpr SvoxResult kAborted = -5;

struct Voice {
  std::string name;
  std::string espeakVoice;
};

struct Lingware {
  std::string language;
  std::vector<Voice> voices;
};

struct System {
  std::string voiceFolder;  // device path, as the initialisation text gave it
};
struct LoadedLingware {
  SvoxHandle system = 0;
  Lingware lingware;
};
struct Engine {
  SvoxHandle system = 0;
};
struct Channel {
  SvoxHandle engine = 0;
  // A copy of the voice's text, not a reference into the lingware, so a channel goes on speaking
  // after UnloadLingware.
  std::string espeakVoice;
  SvoxAudioCallback audio = nullptr;
  SvoxMarkerCallback marker = nullptr;
  bool aborted = false;
};

// libespeak-ng keeps process-wide state and is initialised once; the SVOX handles map to the
// module's own tables. One lock serialises every call, so two channels never mix in libespeak-ng.
struct Module {
  // Not recursive: the entry points take it, while FindChannel and EnsureEspeak expect it to be
  // held already. An entry point must not call another one while holding it.
  std::mutex lock;
  bool espeakReady = false;
  int sampleRate = 0;
  // One counter numbers all four tables. It starts at 1, which leaves 0 to mean no handle, as
  // Terminate writes it back.
  SvoxHandle nextHandle = 1;
  std::map<SvoxHandle, System> systems;
  std::map<SvoxHandle, LoadedLingware> lingwares;
  std::map<SvoxHandle, Engine> engines;
  std::map<SvoxHandle, Channel> channels;
  Channel* synthesizing = nullptr;  // the channel whose synthesis is running
};

Module& TheModule() {
  static Module module;
  return module;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // A blank text has no first character to keep, and substr would throw with npos as its start.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Example: "\Voice" and "de.txt" give "\Voice\de.txt", and "\Voice\" gives the same. An empty
// folder leaves the name as it stands, so a system without a voice folder can still load by full
// path.
std::string JoinDevicePath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

// Parses into a local object and hands it over at the end, so a failed read leaves *out as it was.
// Unknown keys are skipped; of several language lines the last one counts.
bool ReadLingware(const std::string& devicePath, Lingware* out) {
  std::ifstream in(ce::MapDevicePath(ce::FromUtf8(devicePath)));
  if (!in) return false;
  Lingware lingware;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "language") {
      lingware.language = value;
    } else if (key == "voice") {
      // Only the first comma splits: "Anna, de" gives the name "Anna" and the voice "de". A line
      // without a comma is passed over and the rest of the file still read.
      const auto comma = value.find(',');
      if (comma == std::string::npos) continue;
      lingware.voices.push_back(Voice{Trim(value.substr(0, comma)), Trim(value.substr(comma + 1))});
    }
  }
  if (lingware.voices.empty()) return false;
  *out = std::move(lingware);
  return true;
}

// Writes at most kSvoxTextBytes: a text of 250 bytes arrives as its first 199 and a zero. A null
// target means the caller does not want this output.
void CopyText(char* to, const std::string& text) {
  if (!to) return;
  const std::size_t n = std::min<std::size_t>(text.size(), kSvoxTextBytes - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

// Called by libespeak-ng from within espeak_Synth, while SynthStr holds the lock; it therefore
// takes no lock and finds its channel through synthesizing. Returning 1 tells the library to stop,
// 0 to go on.
int OnEspeakAudio(short* samples, int count, espeak_EVENT*) {
  Channel* channel = TheModule().synthesizing;
  if (!channel || channel->aborted) return 1;
  // The library marks the end of a synthesis by a call with null samples, which is not passed on
  // as audio.
  if (samples && count > 0 && channel->audio) {
    channel->audio(0, 0, reinterpret_cast<const std::int16_t*>(samples), static_cast<std::uint32_t>(count));
  }
  return channel->aborted ? 1 : 0;
}

// A failed start leaves espeakReady false, so the next Initialize tries again. On success the
// library returns its sample rate, kept for NewChannel. Synchronous mode makes espeak_Synth return
// only after the samples were delivered; SynthFinish and PutPosMarker rely on that.
bool EnsureEspeak(Module& m) {
  if (m.espeakReady) return true;
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  if (rate <= 0) return false;
  espeak_SetSynthCallback(&OnEspeakAudio);
  m.sampleRate = rate;
  m.espeakReady = true;
  return true;
}

std::u32string ToWide(const char16_t* text) {
  std::u32string out;
  for (; *text; ++text) {
    char32_t c = *text;
    // A surrogate pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. Looking at text[1] stays inside the text, as it is at worst the closing zero, which
    // fails the range test.
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Half a pair on its own is no character; the replacement character takes its place.
      c = 0xFFFD;
    }
    out.push_back(c);
  }
  return out;
}

// A voice file name ("de") or, failing that, a language ("en-gb").
bool SelectEspeakVoice(const std::string& voice) {
  if (espeak_SetVoiceByName(voice.c_str()) == EE_OK) return true;
  espeak_VOICE wanted{};
  wanted.languages = voice.c_str();
  return espeak_SetVoiceByProperties(&wanted) == EE_OK;
}

// Demands that the channel belongs to the given engine, not just that it exists. The pointer goes
// into the map and holds until that channel is erased, so use it only under the lock.
Channel* FindChannel(Module& m, SvoxHandle engine, SvoxHandle channel) {
  auto it = m.channels.find(channel);
  if (it == m.channels.end() || it->second.engine != engine) return nullptr;
  return &it->second;
}

SvoxResult Initialize(const char* init, SvoxHandle* system) {
  if (!init || !system) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!EnsureEspeak(m)) return kEngineFailed;
  // "program folder\nvoice folder"
  const std::string text(init);
  // Only what follows the first line feed is kept; without one the voice folder stays empty.
  const auto lf = text.find('\n');
  System s;
  s.voiceFolder = lf == std::string::npos ? std::string() : text.substr(lf + 1);
  *system = m.nextHandle++;
  m.systems[*system] = s;
  return kOk;
}

SvoxResult Terminate(SvoxHandle* system) {
  if (!system) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (m.systems.erase(*system) == 0) return kBadHandle;
  // Everything the system opened goes with it.
  const SvoxHandle gone = *system;
  std::erase_if(m.lingwares, [&](const auto& entry) { return entry.second.system == gone; });
  // Channels know their engine but not their system, so they have to be found through each engine
  // before that engine is erased.
  for (auto it = m.engines.begin(); it != m.engines.end();) {
    if (it->second.system == gone) {
      const SvoxHandle engine = it->first;
      std::erase_if(m.channels, [&](const auto& entry) { return entry.second.engine == engine; });
      it = m.engines.erase(it);
    } else {
      ++it;
    }
  }
  *system = 0;
  return kOk;
}

SvoxResult LoadLingwareFile(SvoxHandle system, const char*, const char* fileName, SvoxHandle* lingware) {
  if (!fileName || !lingware) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.systems.find(system);
  if (it == m.systems.end()) return kBadHandle;
  LoadedLingware loaded;
  loaded.system = system;
  if (!ReadLingware(JoinDevicePath(it->second.voiceFolder, fileName), &loaded.lingware)) return kNoFile;
  *lingware = m.nextHandle++;
  m.lingwares[*lingware] = std::move(loaded);
  return kOk;
}

// Affects new channels only. The caller's variable is not zeroed here, nor by CloseEngine and
// CloseChannel; using the old number again gives kBadHandle.
SvoxResult UnloadLingware(SvoxHandle system, SvoxHandle* lingware) {
  if (!lingware) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.lingwares.find(*lingware);
  if (it == m.lingwares.end() || it->second.system != system) return kBadHandle;
  m.lingwares.erase(it);
  return kOk;
}

SvoxResult NewEngine(SvoxHandle system, const char*, SvoxHandle* engine) {
  if (!engine) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!m.systems.contains(system)) return kBadHandle;
  *engine = m.nextHandle++;
  m.engines[*engine] = Engine{system};
  return kOk;
}

SvoxResult CloseEngine(SvoxHandle system, SvoxHandle* engine) {
  if (!engine) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.engines.find(*engine);
  if (it == m.engines.end() || it->second.system != system) return kBadHandle;
  const SvoxHandle gone = *engine;
  std::erase_if(m.channels, [&](const auto& entry) { return entry.second.engine == gone; });
  m.engines.erase(it);
  return kOk;
}

SvoxResult NewChannel(SvoxHandle engine, const char* voiceName, SvoxHandle* channel, std::uint32_t* sampleRate) {
  if (!voiceName || !channel) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = m.engines.find(engine);
  if (it == m.engines.end()) return kBadHandle;
  // The voice must come from a lingware the engine's system has loaded.
  for (const auto& [handle, loaded] : m.lingwares) {
    if (loaded.system != it->second.system) continue;
    for (const auto& voice : loaded.lingware.voices) {
      // The name must match exactly. The map runs in handle order, so if two lingwares offer the
      // same name, the one loaded first wins.
      if (voice.name != voiceName) continue;
      Channel c;
      c.engine = engine;
      c.espeakVoice = voice.espeakVoice;
      *channel = m.nextHandle++;
      m.channels[*channel] = c;
      // Already known here: an engine needs a system, and Initialize makes none before
      // libespeak-ng has reported its rate.
      if (sampleRate) *sampleRate = static_cast<std::uint32_t>(m.sampleRate);
      return kOk;
    }
  }
  return kNoFile;
}

SvoxResult CloseChannel(SvoxHandle engine, SvoxHandle* channel) {
  if (!channel) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!FindChannel(m, engine, *channel)) return kBadHandle;
  m.channels.erase(*channel);
  return kOk;
}

// Replaces both callbacks together. Null is allowed for either: the samples are then discarded or
// the marker goes unreported.
SvoxResult SetOutputCallbacks(SvoxHandle engine, SvoxHandle channel, SvoxAudioCallback audio,
                              SvoxMarkerCallback marker, std::uint32_t, std::uint32_t) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  Channel* c = FindChannel(m, engine, channel);
  if (!c) return kBadHandle;
  c->audio = audio;
  c->marker = marker;
  return kOk;
}

// Synthesises on the calling thread: the audio callback has run for the whole text on return.
SvoxResult SynthStr(SvoxHandle engine, SvoxHandle channel, const char16_t* text, std::uint32_t) {
  if (!text) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  Channel* c = FindChannel(m, engine, channel);
  if (!c) return kBadHandle;
  // The flag outlives the call that met it: the channel refuses text and markers until ResetAbort.
  if (c->aborted) return kAborted;
  // The library has one current voice for the whole process, and another channel may have changed
  // it since, so it is chosen anew for each text.
  if (!SelectEspeakVoice(c->espeakVoice)) return kEngineFailed;
  const std::u32string wide = ToWide(text);
  // The characters are copied one to one into wchar_t for espeakCHARS_WCHAR; a 16-bit wchar_t
  // would cut those above 0xFFFF.
  static_assert(sizeof(wchar_t) == sizeof(char32_t));
  std::vector<wchar_t> buffer(wide.begin(), wide.end());
  buffer.push_back(L'\0');
  m.synthesizing = c;
  const espeak_ERROR result =
      espeak_Synth(buffer.data(), buffer.size() * sizeof(wchar_t), 0, POS_CHARACTER, 0, espeakCHARS_WCHAR, nullptr,
                   nullptr);
  m.synthesizing = nullptr;
  if (c->aborted) return kAborted;
  return result == EE_OK ? kOk : kEngineFailed;
}

SvoxResult SynthFinish(SvoxHandle engine, SvoxHandle channel) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  // Synthesis is synchronous: nothing is left to flush.
  return FindChannel(m, engine, channel) ? kOk : kBadHandle;
}

SvoxResult Abort(SvoxHandle engine, SvoxHandle channel) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  Channel* c = FindChannel(m, engine, channel);
  if (!c) return kBadHandle;
  c->aborted = true;
  return kOk;
}

SvoxResult ResetAbort(SvoxHandle engine, SvoxHandle channel) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  Channel* c = FindChannel(m, engine, channel);
  if (!c) return kBadHandle;
  c->aborted = false;
  return kOk;
}

// Everything synthesised before has already reached the audio callback, so the marker follows
// its audio at once.
SvoxResult PutPosMarker(SvoxHandle engine, SvoxHandle channel, const char* name, std::uint32_t value) {
  Module& m = TheModule();
  SvoxMarkerCallback marker = nullptr;
  {
    // Held only while the callback is fetched. The marker callback runs after release, so unlike
    // the audio callback it may call SVOX functions without blocking on the lock.
    std::lock_guard<std::mutex> hold(m.lock);
    Channel* c = FindChannel(m, engine, channel);
    if (!c) return kBadHandle;
    if (c->aborted) return kAborted;
    marker = c->marker;
  }
  if (marker) marker(0, 0, name ? name : "", value);
  return kOk;
}

SvoxResult GetLingwareInfo(SvoxHandle system, const char* folder, const char* fileName, char* lingwareId,
                           char* description, std::uint32_t* version, std::uint32_t* revision, char* language,
                           char* country, std::uint32_t* flags, std::uint32_t* voiceCount) {
  if (!folder || !fileName) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!m.systems.contains(system)) return kBadHandle;
  const std::string path = JoinDevicePath(folder, fileName);
  Lingware lingware;
  if (!ReadLingware(path, &lingware)) return kNoFile;
  // The id is the file's path, so the voice call can read it again.
  CopyText(lingwareId, path);
  CopyText(description, "espeak-ng " + lingware.language);
  if (version) *version = 1;
  if (revision) *revision = 0;
  // "de-DE" gives language "de" and country "DE". Without a dash, substr(0, npos) keeps the whole
  // text and the country is empty.
  const auto dash = lingware.language.find('-');
  CopyText(language, lingware.language.substr(0, dash));
  CopyText(country, dash == std::string::npos ? std::string() : lingware.language.substr(dash + 1));
  if (flags) *flags = 0;
  if (voiceCount) *voiceCount = static_cast<std::uint32_t>(lingware.voices.size());
  return kOk;
}

SvoxResult GetLingwareVoiceInfo(SvoxHandle system, const char* lingwareId, std::uint32_t index, char* voiceName,
                                char* detail, std::uint32_t* gender, std::uint32_t* age, std::uint32_t* reserved1,
                                std::uint32_t* reserved2) {
  if (!lingwareId) return kBadArgument;
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!m.systems.contains(system)) return kBadHandle;
  Lingware lingware;
  if (!ReadLingware(lingwareId, &lingware)) return kNoFile;
  // Valid indexes run from 0 to the voiceCount of GetLingwareInfo less one.
  if (index >= lingware.voices.size()) return kBadArgument;
  const Voice& voice = lingware.voices[index];
  CopyText(voiceName, voice.name);
  CopyText(detail, voice.espeakVoice);
  // Goes by the espeak-ng variant suffix: "de+f2" gives 2, plain "de" gives 1.
  if (gender) *gender = voice.espeakVoice.find("+f") != std::string::npos ? 2 : 1;
  if (age) *age = 0;
  if (reserved1) *reserved1 = 0;
  if (reserved2) *reserved2 = 0;
  return kOk;
}

// libespeak-ng stays initialised for the process; unloading drops the handles.
void Unload() {
  // nextHandle is not reset, so a handle kept from before the unload does not match one issued
  // later.
  Module& m = TheModule();
  std::lock_guard<std::mutex> hold(m.lock);
  m.systems.clear();
  m.lingwares.clear();
  m.engines.clear();
  m.channels.clear();
}

// The cast hides the signature from the compiler. Each function must match its type in SvoxApi.h,
// to which the caller has to cast back before calling.
template <typename F>
ce::FARPROC Export(F f) {
  return reinterpret_cast<ce::FARPROC>(f);
}

}  // namespace

void RegisterSvoxDll() {
  ce::LibraryModule module;
  module.exports = {
      {u"SVOX_Initialize", Export(&Initialize)},
      {u"SVOX_Terminate", Export(&Terminate)},
      {u"SVOX_LoadLingware", Export(&LoadLingwareFile)},
      {u"SVOX_UnloadLingware", Export(&UnloadLingware)},
      {u"SVOX_NewEngine", Export(&NewEngine)},
      {u"SVOX_CloseEngine", Export(&CloseEngine)},
      {u"SVOX_NewChannel", Export(&NewChannel)},
      {u"SVOX_CloseChannel", Export(&CloseChannel)},
      {u"SVOX_SetOutputCallbacks", Export(&SetOutputCallbacks)},
      {u"SVOX_SynthStr", Export(&SynthStr)},
      {u"SVOX_SynthString", Export(&SynthStr)},
      {u"SVOX_SynthFinish", Export(&SynthFinish)},
      {u"SVOX_Abort", Export(&Abort)},
      {u"SVOX_ResetAbort", Export(&ResetAbort)},
      {u"SVOX_PutPosMarker", Export(&PutPosMarker)},
      {u"SVOX_GetLingwareInfo", Export(&GetLingwareInfo)},
      {u"SVOX_GetLingwareVoiceInfo", Export(&GetLingwareVoiceInfo)},
  };
  module.unload = &Unload;
  ce::RegisterLibraryModule(u"svoxdll.dll", std::move(module));
}

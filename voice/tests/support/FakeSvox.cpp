/*
 * Replaces the speech library's entry points with functions that log their name, fail on request
 * and turn text into predictable samples. Install publishes them under the library's name and
 * points the file's global state at one FakeSvox, whose settings and call log they all share.
 * Every entry point goes through Log, which decides between success and failure.
 * SetOutputCallbacks has to succeed before a text or a marker is sent, because these are delivered
 * through the stored callbacks on the caller's own thread, before the call returns.
 */
#include "support/FakeSvox.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Utf8.h"
#include "voice/svoxdll/SvoxApi.h"
#include "voice/svoxdll/SvoxDll.h"

namespace {

FakeSvox* g_fake = nullptr;
std::mutex g_lock;
// One pair of callbacks serves every engine and channel, as the handles are ignored: the last
// successful registration receives everything.
SvoxAudioCallback g_audio = nullptr;
SvoxMarkerCallback g_marker = nullptr;
// A single counter for all kinds of handle, so no two successful calls share a value. It starts at
// 100, never yields the 0 that Terminate writes, and is not reset by Install.
SvoxHandle g_next = 100;

// Records the call before looking for its name in the failing set, so failed calls appear in the
// log too. Names in that set must be spelt as they are here, without the prefix. The lock covers
// calls from several threads and is released on return.
SvoxResult Log(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_fake->calls.push_back(name);
  return g_fake->failing.contains(name) ? -1 : 0;
}

SvoxResult Initialize(const char*, SvoxHandle* h) {
  const SvoxResult r = Log("Initialize");
  if (r == 0) *h = g_next++;
  return r;
}
SvoxResult Terminate(SvoxHandle* h) {
  *h = 0;
  return Log("Terminate");
}
SvoxResult LoadLingware(SvoxHandle, const char*, const char*, SvoxHandle* h) {
  const SvoxResult r = Log("LoadLingware");
  if (r == 0) *h = g_next++;
  return r;
}
SvoxResult UnloadLingware(SvoxHandle, SvoxHandle*) { return Log("UnloadLingware"); }
SvoxResult NewEngine(SvoxHandle, const char*, SvoxHandle* h) {
  const SvoxResult r = Log("NewEngine");
  if (r == 0) *h = g_next++;
  return r;
}
SvoxResult CloseEngine(SvoxHandle, SvoxHandle*) { return Log("CloseEngine"); }
// The sample rate is read at this moment and handed out only on success. A test that wants another
// rate must set it before the channel is created.
SvoxResult NewChannel(SvoxHandle, const char*, SvoxHandle* h, std::uint32_t* rate) {
  const SvoxResult r = Log("NewChannel");
  if (r == 0) {
    *h = g_next++;
    *rate = g_fake->sampleRate;
  }
  return r;
}
SvoxResult CloseChannel(SvoxHandle, SvoxHandle*) { return Log("CloseChannel"); }
SvoxResult SetOutputCallbacks(SvoxHandle, SvoxHandle, SvoxAudioCallback audio, SvoxMarkerCallback marker,
                              std::uint32_t, std::uint32_t) {
  const SvoxResult r = Log("SetOutputCallbacks");
  if (r == 0) {
    g_audio = audio;
    g_marker = marker;
  }
  return r;
}
// Shared by both synthesis entry points, which differ only in the logged name. A failing call
// returns before the delay and gives no audio, and an empty text succeeds without a callback.
SvoxResult Synth(const char* name, const char16_t* text) {
  const SvoxResult r = Log(name);
  if (r != 0) return r;
  // The sleep holds no lock, so another thread can log an Abort meanwhile. Abort is only logged:
  // the samples still follow in full.
  if (g_fake->synthDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(g_fake->synthDelayMs));
  std::vector<std::int16_t> samples;
  for (; *text; ++text) samples.insert(samples.end(), g_fake->samplesPerChar, static_cast<std::int16_t>(*text));
  // With the defaults, 11 characters give 1100 samples, delivered as one callback of 1000 and one
  // of 100. The chunk size must be above zero, or the loop would never advance. The samples live
  // only until this function returns, so the callback must copy what it wants to keep.
  for (std::size_t at = 0; at < samples.size(); at += g_fake->chunk) {
    const std::size_t n = std::min<std::size_t>(g_fake->chunk, samples.size() - at);
    g_audio(0, 0, samples.data() + at, static_cast<std::uint32_t>(n));
  }
  return 0;
}
SvoxResult SynthStr(SvoxHandle, SvoxHandle, const char16_t* text, std::uint32_t) { return Synth("SynthStr", text); }
SvoxResult SynthString(SvoxHandle, SvoxHandle, const char16_t* text, std::uint32_t) {
  return Synth("SynthString", text);
}
SvoxResult SynthFinish(SvoxHandle, SvoxHandle) { return Log("SynthFinish"); }
SvoxResult Abort(SvoxHandle, SvoxHandle) { return Log("Abort"); }
SvoxResult ResetAbort(SvoxHandle, SvoxHandle) { return Log("ResetAbort"); }
// The marker is delivered at once. Since Synth hands over all its audio before returning, a marker
// put after a text arrives behind that text's samples.
SvoxResult PutPosMarker(SvoxHandle, SvoxHandle, const char* name, std::uint32_t value) {
  const SvoxResult r = Log("PutPosMarker");
  g_marker(0, 0, name, value);
  return r;
}
SvoxResult GetLingwareInfo(SvoxHandle, const char*, const char* file, char* id, char*, std::uint32_t*,
                           std::uint32_t*, char*, char*, std::uint32_t*, std::uint32_t* count) {
  const SvoxResult r = Log("GetLingwareInfo");
  // The file name itself serves as the lingware's id.
  std::strncpy(id, file, kSvoxTextBytes - 1);
  *count = 2;
  return r;
}
SvoxResult GetLingwareVoiceInfo(SvoxHandle, const char* id, std::uint32_t index, char* name, char*,
                                std::uint32_t* a, std::uint32_t* b, std::uint32_t*, std::uint32_t*) {
  const SvoxResult r = Log("GetLingwareVoiceInfo");
  // Takes five characters of the id from the fifth on: "abcdefghij" with index 0 gives "efghi A".
  // An id shorter than four characters makes substr throw.
  const std::string voice = std::string(id).substr(4, 5) + (index == 0 ? " A" : " B");
  std::strncpy(name, voice.c_str(), kSvoxTextBytes - 1);
  *a = 6;
  *b = 7;
  return r;
}

// A template because each entry point has its own signature. The cast drops that type, so the
// caller must cast back to exactly the same signature for the call to be valid.
template <typename F>
ce::FARPROC Export(F f) {
  return reinterpret_cast<ce::FARPROC>(f);
}

}  // namespace

void FakeSvox::Install() {
  // Set before the module is registered, since each entry point reaches its state through this
  // pointer. The object must stay alive until Uninstall.
  g_fake = this;
  ce::RegisterLibraryModule(
      u"svoxdll.dll",
      ce::LibraryModule{{{u"SVOX_Initialize", Export(&Initialize)},
                         {u"SVOX_Terminate", Export(&Terminate)},
                         {u"SVOX_LoadLingware", Export(&LoadLingware)},
                         {u"SVOX_UnloadLingware", Export(&UnloadLingware)},
                         {u"SVOX_NewEngine", Export(&NewEngine)},
                         {u"SVOX_CloseEngine", Export(&CloseEngine)},
                         {u"SVOX_NewChannel", Export(&NewChannel)},
                         {u"SVOX_CloseChannel", Export(&CloseChannel)},
                         {u"SVOX_SetOutputCallbacks", Export(&SetOutputCallbacks)},
                         {u"SVOX_SynthStr", Export(&SynthStr)},
                         {u"SVOX_SynthString", Export(&SynthString)},
                         {u"SVOX_SynthFinish", Export(&SynthFinish)},
                         {u"SVOX_Abort", Export(&Abort)},
                         {u"SVOX_ResetAbort", Export(&ResetAbort)},
                         {u"SVOX_PutPosMarker", Export(&PutPosMarker)},
                         {u"SVOX_GetLingwareInfo", Export(&GetLingwareInfo)},
                         {u"SVOX_GetLingwareVoiceInfo", Export(&GetLingwareVoiceInfo)}},
                        nullptr});
}

// The real library goes back behind the name.
void FakeSvox::Uninstall() {
  // Registered first, so new look-ups find the real library before the state goes away. Entry
  // points fetched earlier still lead to Log, which needs that state, so clients must have
  // finished calling them by now.
  RegisterSvoxDll();
  g_fake = nullptr;
}

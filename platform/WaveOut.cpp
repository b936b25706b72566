/*
 * Checks the wave-out calls, keeps the open streams with their volumes and headers, and passes the
 * playing itself to a back end picked at open. A header goes through prepare, write, done and
 * unprepare, and its flags word records where it stands. One mutex guards the stream table and the
 * device volume, while the flags are changed atomically because a back end marks headers done from
 * its own thread. Write, Reset and SetVolume of a back end run under that mutex, so they must not
 * call the waveOut functions that lock it.
 */
#include "platform/WaveOut.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/WaveOutFileSink.h"
#include "platform/WaveOutTestDevice.h"

namespace ce {

namespace {

constexpr DWORD kFullVolume = 0xFFFFFFFFu;

struct StreamState {
  std::unique_ptr<WaveOutBackend> backend;
  DWORD volume = kFullVolume;
  // The headers belong to the program; only their addresses are kept here, so each must stay alive
  // until it is unprepared or the stream is closed.
  std::vector<WAVEHDR*> held;  // written and not unprepared
};

struct WaveOutState {
  std::mutex mutex;
  std::map<HWAVEOUT, StreamState> streams;
  DWORD deviceVolume = kFullVolume;
  std::uintptr_t nextHandle = 0x57A0000;
  // Atomic because MakeBackend and FallBackToSoundLog read it without taking the mutex.
  std::atomic<WaveOutBackendMaker> windowMaker{nullptr};
};

WaveOutState& State() {
  static WaveOutState* state = new WaveOutState;  // used by streams closed during exit
  return *state;
}

// The acquire load pairs with the release in OrFlags: a thread that sees the done bit also sees
// what the marking thread wrote before it.
DWORD LoadFlags(const WAVEHDR* header) { return __atomic_load_n(&header->dwFlags, __ATOMIC_ACQUIRE); }
void OrFlags(WAVEHDR* header, DWORD flags) { __atomic_fetch_or(&header->dwFlags, flags, __ATOMIC_ACQ_REL); }
void ClearFlags(WAVEHDR* header, DWORD flags) { __atomic_fetch_and(&header->dwFlags, ~flags, __ATOMIC_ACQ_REL); }

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// One channel of the stream's volume scaled by the device volume.
DWORD Effective(DWORD stream, DWORD device) { return (stream & 0xFFFF) * (device & 0xFFFF) / 0xFFFF; }

bool ValidFormat(const WAVEFORMATEX& f) {
  // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1000 &&
         f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

std::unique_ptr<WaveOutBackend> MakeBackend() {
  if (WaveOutTestDevice* test = WaveOutTestDevice::Current()) return test->MakeBackend();
  const std::string choice = GetDeviceConfig().waveOut;
  const WaveOutBackendMaker window = State().windowMaker.load();
  // Any choice other than "file" takes the window's back end when one is installed; without one,
  // "sdl" fails and the rest reach the file sink.
  if (choice != "file" && window != nullptr) return window();
  if (choice == "sdl") return nullptr;  // asked for a window's sound where there is none
  return MakeWaveOutFileSink();
}

// A window's sound that cannot open (no sound device) plays into the device's sound log instead,
// as a headless run does, so that nothing is lost without a word; the first time says so.
bool FallBackToSoundLog(std::unique_ptr<WaveOutBackend>& backend) {
  const std::string& choice = GetDeviceConfig().waveOut;
  // With a test device or an explicit choice the failure must reach the caller. Without a window
  // maker the file sink was already the one that failed, so trying it again would gain nothing.
  if (WaveOutTestDevice::Current() != nullptr || choice == "sdl" || choice == "file" ||
      State().windowMaker.load() == nullptr) {
    return false;
  }
  static std::once_flag told;
  std::call_once(told, [] {
    std::fprintf(stderr, "sound: no sound device; the sound goes to %s and %s\n", WaveOutSinkPath().c_str(),
                 WaveOutSinkLogPath().c_str());
  });
  backend = MakeWaveOutFileSink();
  return true;
}

void Record(const std::string& call) {
  if (WaveOutTestDevice* test = WaveOutTestDevice::Current()) test->Record(call);
}

bool TestFails(int WaveOutTestDevice::Failures::*which) {
  WaveOutTestDevice* test = WaveOutTestDevice::Current();
  return test != nullptr && test->Fail(which);
}

// The caller must hold the mutex for as long as it uses the result, since a close on another
// thread erases the entry.
StreamState* Find(HWAVEOUT stream) {
  auto it = State().streams.find(stream);
  return it == State().streams.end() ? nullptr : &it->second;
}

bool HeaderArgumentsOk(const WAVEHDR* header, UINT size) {
  return header != nullptr && size >= sizeof(WAVEHDR) && (header->lpData != nullptr || header->dwBufferLength == 0);
}

}  // namespace

bool WaveHeaderDone(const WAVEHDR* header) { return (LoadFlags(header) & WHDR_DONE) != 0; }

void SetWaveHeaderDone(WAVEHDR* header) { OrFlags(header, WHDR_DONE); }

MMRESULT waveOutOpen(HWAVEOUT* stream, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (stream == nullptr || format == nullptr || callback != 0 || flags != CALLBACK_NULL) return MMSYSERR_INVALPARAM;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (!ValidFormat(*format)) return WAVERR_BADFORMAT;
  std::unique_ptr<WaveOutBackend> backend = MakeBackend();
  if (!backend) return MMSYSERR_NODRIVER;
  if (!backend->Open(*format, instance)) {
    if (!FallBackToSoundLog(backend)) return MMSYSERR_ALLOCATED;
    if (!backend->Open(*format, instance)) return MMSYSERR_ALLOCATED;
  }
  WaveOutState& state = State();
  std::lock_guard<std::mutex> guard(state.mutex);
  // Handles come from a counter and are not reused after a close, so a stale handle is not
  // mistaken for a newer stream.
  const HWAVEOUT handle = reinterpret_cast<HWAVEOUT>(state.nextHandle++);
  StreamState& opened = state.streams[handle];
  opened.backend = std::move(backend);
  // The back end learns its volume before the caller gets the handle. Stream and device both at
  // 0x8000 in the low half give 0x8000 * 0x8000 / 0xFFFF = 0x4000; even two full volumes multiply
  // without overflowing 32 bits.
  opened.backend->SetVolume(Effective(opened.volume, state.deviceVolume), opened.volume, state.deviceVolume);
  *stream = handle;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT stream, WAVEHDR* header, UINT size) {
  if (!HeaderArgumentsOk(header, size)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(State().mutex);
  if (Find(stream) == nullptr) return MMSYSERR_INVALHANDLE;
  if (TestFails(&WaveOutTestDevice::Failures::prepare)) {
    Record("prepare failed");
    return MMSYSERR_ERROR;
  }
  OrFlags(header, WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT stream, WAVEHDR* header, UINT size) {
  if (!HeaderArgumentsOk(header, size)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(State().mutex);
  StreamState* state = Find(stream);
  if (state == nullptr) return MMSYSERR_INVALHANDLE;
  if ((LoadFlags(header) & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if (TestFails(&WaveOutTestDevice::Failures::write)) {
    Record("write failed");
    return MMSYSERR_ERROR;
  }
  // The flags and the held list are settled before the back end sees the header, which it may
  // finish at once on its own thread. Clearing the done bit after Write could wipe out that mark,
  // and the header would look unplayed.
  ClearFlags(header, WHDR_DONE);
  OrFlags(header, WHDR_INQUEUE);
  state->held.push_back(header);
  if (!state->backend->Write(header)) {
    // The header stays prepared, so the program can write it again. The mutex is still held, so
    // the last entry is the one just added.
    ClearFlags(header, WHDR_INQUEUE);
    state->held.pop_back();
    return MMSYSERR_ERROR;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT stream, WAVEHDR* header, UINT size) {
  if (!HeaderArgumentsOk(header, size)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(State().mutex);
  StreamState* state = Find(stream);
  if (state == nullptr) return MMSYSERR_INVALHANDLE;
  const DWORD flags = LoadFlags(header);
  // Being marked done does not clear WHDR_INQUEUE, so both bits are needed: 0x12 is still playing,
  // while 0x13 may be unprepared and becomes 0x1. A header that was never written passes as well.
  if ((flags & WHDR_INQUEUE) != 0 && (flags & WHDR_DONE) == 0) return WAVERR_STILLPLAYING;
  ClearFlags(header, WHDR_PREPARED | WHDR_INQUEUE);
  std::erase(state->held, header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT stream) {
  std::lock_guard<std::mutex> guard(State().mutex);
  StreamState* state = Find(stream);
  if (state == nullptr) return MMSYSERR_INVALHANDLE;
  if (TestFails(&WaveOutTestDevice::Failures::reset)) {
    Record("reset failed");
    return MMSYSERR_ERROR;
  }
  Record("reset");
  if (!state->backend->Reset()) return MMSYSERR_ERROR;
  // The headers stay in the list, now done, until they are unprepared or the stream is closed.
  for (WAVEHDR* header : state->held) SetWaveHeaderDone(header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT stream) {
  std::unique_ptr<WaveOutBackend> closing;
  {
    std::lock_guard<std::mutex> guard(State().mutex);
    StreamState* state = Find(stream);
    if (state == nullptr) return MMSYSERR_INVALHANDLE;
    // Headers that are done but still prepared do not block the close. A refusal leaves the stream
    // open and unchanged.
    for (const WAVEHDR* header : state->held) {
      if (!WaveHeaderDone(header)) return WAVERR_STILLPLAYING;
    }
    closing = std::move(state->backend);
    State().streams.erase(stream);
  }
  // The back end may wait for its own thread: outside the lock, which that thread never takes.
  closing->Close();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT stream, DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(State().mutex);
  if (TestFails(&WaveOutTestDevice::Failures::volumeQuery)) {
    Record("volume query failed");
    return MMSYSERR_ERROR;
  }
  if (stream == nullptr) {
    *volume = State().deviceVolume;
    return MMSYSERR_NOERROR;
  }
  StreamState* state = Find(stream);
  if (state == nullptr) return MMSYSERR_INVALHANDLE;
  *volume = state->volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT stream, DWORD volume) {
  std::lock_guard<std::mutex> guard(State().mutex);
  WaveOutState& all = State();
  if (stream == nullptr) {
    Record("device volume " + Hex(volume));
    all.deviceVolume = volume;
    // Each stream keeps its own volume; only the scaled result changes.
    for (auto& [handle, state] : all.streams) {
      state.backend->SetVolume(Effective(state.volume, volume), state.volume, volume);
    }
    return MMSYSERR_NOERROR;
  }
  StreamState* state = Find(stream);
  if (state == nullptr) return MMSYSERR_INVALHANDLE;
  Record("stream volume " + Hex(volume));
  state->volume = volume;
  state->backend->SetVolume(Effective(volume, all.deviceVolume), volume, all.deviceVolume);
  return MMSYSERR_NOERROR;
}

void SetWaveOutWindowBackend(WaveOutBackendMaker maker) { State().windowMaker.store(maker); }

void ResetWaveOut() {
  std::map<HWAVEOUT, StreamState> closing;
  {
    std::lock_guard<std::mutex> guard(State().mutex);
    // Taking the whole table under the lock makes the old handles invalid at once and lets the
    // back ends close outside it. Unlike waveOutClose, this does not stop for unplayed headers.
    // The handle counter and the window maker are kept.
    closing.swap(State().streams);
    State().deviceVolume = kFullVolume;
  }
  for (auto& [handle, state] : closing) state.backend->Close();
}

}  // namespace ce

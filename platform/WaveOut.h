// Wave output of the device: PCM streams opened through the wave mapper, headers that the program
// prepares and writes and that the device marks done (bit 0 of the flags word) once it has played
// them, reset and close of a stream, and the volume of the device and of each stream.
//
// The program polls: streams are opened without a callback, and the device sets a header's done
// bit from a thread of its own (read it with WaveHeaderDone, which is safe against that thread).
//
// Behind the calls is one of three back ends, chosen when a stream is opened:
//   - a test's WaveOutTestDevice (platform/WaveOutTestDevice.h) while it exists;
//   - the SDL2 audio back end, which the display installs for windowed programs
//     (platform/display/SdlWaveOut.h), unless the device configuration says "wave out = file";
//   - otherwise, and with "wave out = file", the file sink (platform/WaveOutFileSink.h): every run
//     appended to one WAV file of the device root, with a log of runs and volumes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Types.h"

namespace ce {

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_NULL = 0;
constexpr WORD WAVE_FORMAT_PCM = 1;

// Header flags.
constexpr DWORD WHDR_DONE = 0x1;
constexpr DWORD WHDR_PREPARED = 0x2;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

// Opens a stream of the format. `instance` is free for the caller when there is no callback; the
// file sink names each run in its log by it. Only CALLBACK_NULL is supported.
MMRESULT waveOutOpen(HWAVEOUT* stream, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT stream, WAVEHDR* header, UINT size);
// Hands a prepared header to the device, which plays the headers of a stream in writing order.
MMRESULT waveOutWrite(HWAVEOUT stream, WAVEHDR* header, UINT size);
// WAVERR_STILLPLAYING while the device holds the header (written and not done).
MMRESULT waveOutUnprepareHeader(HWAVEOUT stream, WAVEHDR* header, UINT size);
// Stops the stream and marks every header it holds done.
MMRESULT waveOutReset(HWAVEOUT stream);
// WAVERR_STILLPLAYING while the stream holds headers.
MMRESULT waveOutClose(HWAVEOUT stream);
// A null stream (device 0) reads and sets the device volume; a stream its own. The low 16 bits
// are the left channel, the high 16 bits the right one; a stream plays at its volume scaled by
// the device volume.
MMRESULT waveOutGetVolume(HWAVEOUT stream, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT stream, DWORD volume);

// The done bit of a header, read without racing the device's thread that sets it.
bool WaveHeaderDone(const WAVEHDR* header);

// What a back end does with the streams; the wave-out calls keep the handles, the prepared
// flags and the volumes, and check the arguments, before they get here.
class WaveOutBackend {
 public:
  virtual ~WaveOutBackend() = default;
  // False when the device cannot take this format now.
  virtual bool Open(const WAVEFORMATEX& format, DWORD_PTR instance) = 0;
  // Plays the header after the ones written before; sets its done bit (SetWaveHeaderDone) when
  // it has been played. The header stays valid until it is done.
  virtual bool Write(WAVEHDR* header) = 0;
  // Drops what is not played yet and marks every header held done; false when it cannot.
  virtual bool Reset() = 0;
  virtual void Close() = 0;
  // The volume the stream plays at now, in 0 to 0xFFFF (one channel): its own volume scaled by
  // the device volume. Called at open and at each volume change.
  virtual void SetVolume(DWORD effective, DWORD streamVolume, DWORD deviceVolume) = 0;
};
// For back ends: marks a header done.
void SetWaveHeaderDone(WAVEHDR* header);

// The windowed programs' back end: a maker that the display installs (null removes it). The
// device configuration's "wave out" chooses between it and the file sink.
using WaveOutBackendMaker = std::unique_ptr<WaveOutBackend> (*)();
void SetWaveOutWindowBackend(WaveOutBackendMaker maker);

// Back to the device's first state: no stream open, device volume full (0xFFFFFFFF). Tests.
void ResetWaveOut();

}  // namespace ce

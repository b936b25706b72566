// The headless wave-out back end: every stream's samples are appended, as they are written, to one
// WAV file of the device root (22050 Hz, 16-bit mono; other formats are converted, scaled by the
// stream's volume), and each header is done once its playing time has passed on the platform clock
// (the test clock of a script run included). The file keeps what earlier starts and the device's
// other programs wrote: each run goes behind it (a file of another format is started anew; delete it
// to start afresh). Beside it a text log, appended to in the same way, gets one line per run and per
// volume applied:
//   run <tick> category <instance> format <rate>/<bits>/<channels> at <sample offset in the file>
//   volume <tick> category <instance> value <0 to 65535>
#pragma once

#include <memory>
#include <string>

#include "platform/WaveOut.h"

namespace ce {

constexpr DWORD kWaveSinkRate = 22050;

std::unique_ptr<WaveOutBackend> MakeWaveOutFileSink();

// Host paths of the sink's WAV file and log in the current device root.
std::string WaveOutSinkPath();
std::string WaveOutSinkLogPath();

}  // namespace ce

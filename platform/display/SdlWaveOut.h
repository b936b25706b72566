// The wave-out back end of a windowed program: each stream is an SDL2 audio device opened in the
// stream's own format (SDL converts for the machine's sound card), fed from the written headers
// by SDL's audio thread, which marks each header done once its last byte went out. The audio
// subsystem is opened on its own, beside the display's video and events.
#pragma once

#include <memory>

#include "platform/WaveOut.h"

namespace ce::display {

std::unique_ptr<WaveOutBackend> MakeSdlWaveOut();

}  // namespace ce::display

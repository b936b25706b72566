// The device's text outputs for diagnostics. Both go to the host's standard error as UTF-8; a test
// can capture them instead.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace ce {

// The debugger output of the device.
void OutputDebugStringW(const WCHAR* text);
// The kernel's retail debug output, a second text output. It takes plain text: nothing in the text
// is read as a format.
void KernelDebugOutputW(const WCHAR* text);

// While it exists, the texts of both outputs are recorded here instead of being written to
// standard error (one capture at a time).
class DebugOutputCapture {
 public:
  enum Output { kDebugger = 0, kKernel = 1 };

  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  // Every text written to the output so far, one entry per call.
  std::vector<std::u16string> Texts(Output output) const;
  void Clear();
};

}  // namespace ce

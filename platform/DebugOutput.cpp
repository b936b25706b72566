/*
 * Routes diagnostic text from two outputs through one function, which either stores it in the
 * shared capture state or writes it to standard error as UTF-8. A capture object switches that
 * state on when built and off when destroyed, and one mutex guards both the switch and the two
 * lists.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>

#include "platform/Utf8.h"

namespace ce {
namespace {

struct CaptureState {
  std::mutex lock;
  bool active = false;
  std::vector<std::u16string> texts[2];
};

CaptureState& State() {
  static CaptureState state;
  return state;
}

// `output` indexes the two lists, so it must be 0 or 1. The lock stays held during the write, so
// texts from several threads do not mix.
void Write(int output, const WCHAR* text) {
  if (!text) return;
  const std::u16string_view view(text);
  CaptureState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.active) {
    state.texts[output].emplace_back(view);
    return;
  }
  const std::string utf8 = ToUtf8(view);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

}  // namespace

void OutputDebugStringW(const WCHAR* text) { Write(DebugOutputCapture::kDebugger, text); }

void KernelDebugOutputW(const WCHAR* text) { Write(DebugOutputCapture::kKernel, text); }

DebugOutputCapture::DebugOutputCapture() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().active = true;
  State().texts[0].clear();
  State().texts[1].clear();
}

DebugOutputCapture::~DebugOutputCapture() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().active = false;
}

std::vector<std::u16string> DebugOutputCapture::Texts(Output output) const {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().texts[output];
}

void DebugOutputCapture::Clear() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().texts[0].clear();
  State().texts[1].clear();
}

}  // namespace ce

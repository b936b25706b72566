// A stand-in for the Bluetooth dialer program, for runs of the navigator next to it. It owns a
// hidden top-level window of class "IVTDIALOR" and logs what reaches it, one line each, to
// "dialer.log" in the device root:
//   greeting NAME NAME BYTES | farewell NAME NAME BYTES   (WM_COPYDATA 1043 and 1044)
//   number TEXT BYTES                                     (WM_COPYDATA 1034)
//   copydata CODE BYTES                                   (any other block)
//   keydown VK | keyup VK                                 (posted keys, in decimal)
// Its scripts (platform/Script.h, headless) know three commands of its own:
//   await WORD [COUNT [SECONDS]]  waits, in real time, until the log holds COUNT lines (default 1)
//                                 that begin with WORD (default at most 60 s; fails after)
//   report N                      posts the state message 1037 with lParam N to the wrapper's
//                                 window "IVTDialerWrapper", then logs "reported N"
//   notready                      posts 1039 to the wrapper's window, then logs "notready"
// A report is logged only once the navigator has it in its queue (see Deliver), so that a run of
// the navigator may wait for the line and then act on the report.
//   FakeDialer [--root DIR] --headless --script FILE
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/ProgramOptions.h"
#include "platform/Script.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"
#include "platform/display/Display.h"

using namespace ce;

namespace {

constexpr UINT kStateMessage = 1037;  // WM_USER + 13
constexpr UINT kGoneMessage = 1039;   // WM_USER + 15
constexpr ULONG_PTR kGreeting = 1043, kNumber = 1034, kFarewell = 1044;
constexpr std::size_t kFieldChars = 100;
constexpr int kDefaultAwaitSeconds = 60;

// The log: the lines written so far, kept in memory too so that "await" need not read the file.
class DialerLog {
 public:
  void Open(const std::string& path) { out_.open(path, std::ios::trunc); }
  void Add(const std::string& line) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      lines_.push_back(line);
      out_ << line << '\n';
      out_.flush();
    }
    changed_.notify_all();
  }
  bool Await(const std::string& word, int count, int seconds) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(seconds), [&] { return Count(word) >= count; });
  }

 private:
  int Count(const std::string& word) const {
    int count = 0;
    for (const std::string& line : lines_) {
      if (line == word || line.rfind(word + " ", 0) == 0) ++count;
    }
    return count;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::ofstream out_;
};

DialerLog& Log() {
  static DialerLog* log = new DialerLog;  // used by the script thread until the process ends
  return *log;
}

// A zero-terminated text of at most `chars` UTF-16 characters from a block.
std::string FieldText(const void* data, std::size_t bytes, std::size_t first, std::size_t chars) {
  const auto* at = static_cast<const unsigned char*>(data);
  std::u16string text;
  for (std::size_t i = first; i < first + chars && (i + 1) * 2 <= bytes; ++i) {
    const char16_t c = static_cast<char16_t>(at[i * 2] | (at[i * 2 + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return ToUtf8(text);
}

LRESULT DialerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const std::string bytes = std::to_string(block->cbData);
      if (block->dwData == kGreeting || block->dwData == kFarewell) {
        Log().Add(std::string(block->dwData == kGreeting ? "greeting " : "farewell ") +
                  FieldText(block->lpData, block->cbData, 0, kFieldChars) + " " +
                  FieldText(block->lpData, block->cbData, kFieldChars, kFieldChars) + " " + bytes);
      } else if (block->dwData == kNumber) {
        Log().Add("number " + FieldText(block->lpData, block->cbData, 0, block->cbData / 2) + " " + bytes);
      } else {
        Log().Add("copydata " + std::to_string(block->dwData) + " " + bytes);
      }
      return 1;
    }
    case WM_KEYDOWN: Log().Add("keydown " + std::to_string(wParam)); return 0;
    case WM_KEYUP: Log().Add("keyup " + std::to_string(wParam)); return 0;
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

// Posts a report to the wrapper's window. Posts to another program travel on the device programs'
// channel in order, and a sent block is answered only after the receiver took everything sent
// before it: an empty block after the post (the wrapper's window passes it to the default
// procedure) makes the report wait in the navigator's queue when this returns.
bool Deliver(UINT message, LPARAM lParam, std::string& why) {
  const HWND wrapper = FindWindow(u"IVTDialerWrapper", nullptr);
  if (wrapper == nullptr) {
    why = "no window of the dialer wrapper";
    return false;
  }
  if (!PostMessage(wrapper, message, 0, lParam)) {
    why = "the report could not be posted";
    return false;
  }
  std::uint32_t nothing = 0;
  COPYDATASTRUCT block{0, sizeof nothing, &nothing};
  DWORD_PTR answer = 0;
  if (SendMessageTimeout(wrapper, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_NORMAL, 5000, &answer) == 0) {
    why = "the navigator did not take the report";
    return false;
  }
  return true;
}

bool ReadNumber(const std::string& word, int& value) {
  std::istringstream in(word);
  return static_cast<bool>(in >> value) && in.eof();
}

void RegisterCommands() {
  RegisterScriptCommand("await", [](const std::vector<std::string>& words, int, std::string& why) {
    int count = 1, seconds = kDefaultAwaitSeconds;
    if (words.size() < 2 || words.size() > 4 || (words.size() > 2 && !ReadNumber(words[2], count)) ||
        (words.size() > 3 && !ReadNumber(words[3], seconds))) {
      why = "wants a word, and a count and seconds";
      return false;
    }
    if (!Log().Await(words[1], count, seconds)) {
      why = "no " + std::to_string(count) + " line(s) \"" + words[1] + "\" within " + std::to_string(seconds) + " s";
      return false;
    }
    return true;
  });
  RegisterScriptCommand("report", [](const std::vector<std::string>& words, int, std::string& why) {
    int state = 0;
    if (words.size() != 2 || !ReadNumber(words[1], state)) {
      why = "wants the report's number";
      return false;
    }
    if (!Deliver(kStateMessage, state, why)) return false;
    Log().Add("reported " + words[1]);
    return true;
  });
  RegisterScriptCommand("notready", [](const std::vector<std::string>& words, int, std::string& why) {
    if (words.size() != 1) {
      why = "takes no words";
      return false;
    }
    if (!Deliver(kGoneMessage, 0, why)) return false;
    Log().Add("notready");
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions options;
  std::string error;
  if (!ParseProgramOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ApplyProgramOptions(options);
  RegisterCommands();

  WNDCLASS wc{};
  wc.lpfnWndProc = DialerProc;
  wc.lpszClassName = u"IVTDIALOR";
  RegisterClass(&wc);
  if (CreateWindowEx(0, u"IVTDIALOR", u"Dialer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr) == nullptr) {
    std::fprintf(stderr, "cannot make the dialer's window\n");
    return 2;
  }
  // The log appears once the window exists: who waits for the file may rely on the window. The
  // window logs nothing before the loop below runs.
  Log().Open(GetDeviceRoot() + "/dialer.log");
  if (!display::Start(options)) return 2;
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  display::Stop();
  return static_cast<int>(msg.wParam);
}

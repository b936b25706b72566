/*
 * Keeps one process-wide module object through which the host's calls and the controlling
 * functions at the end meet. A paint posts a request and sleeps; CommandHandler hands it out as
 * command 9, and the host's answer arrives with the following CommandHandler call, which settles
 * the earlier command before it looks for a new one. The changing state is read and written under
 * the module's lock, and changes are announced through Changed. The lock is given up during waits
 * and drawing, so the poll thread can work while a paint is under way.
 */
#include "devices/addon/dstcomdll/DstComDll.h"

#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Sync.h"
#include "platform/Utf8.h"

namespace {

struct Command {
  std::int32_t code = 0;
  double longitude = 0.0;
  double latitude = 0.0;
};

struct Pixel {
  int x = 0;
  int y = 0;
};

// Who asked the command 9 that the host's last answer belongs to.
enum class Asker { kNone, kPaint, kScript };

// Paints and log waiters sleep on changed, the poll thread on commandReady; lock guards the other
// fields.
struct Module {
  std::mutex lock;
  std::condition_variable changed;
  // The host's poll thread waits for its next command on this event (a device wait, so that a
  // script sees the thread blocked while nothing is queued); set with every change.
  ce::HANDLE commandReady = ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, nullptr);
  DstComScript script;
  std::deque<Command> queue;
  std::vector<std::string> log;
  bool exitRequested = false;
  bool hold = false;
  bool painting = false;
  bool paintRequest = false;  // a paint waits for its command 9 to be handed out
  bool paintAnswerReady = false;
  std::optional<Pixel> paintAnswer;
  // Set when a command 9 is handed out, cleared when the next CommandHandler call has looked at
  // its answer.
  Asker pending = Asker::kNone;
  int served = 0;
};

Module& TheModule() {
  static Module* module = new Module;  // the host may call it until the process ends
  return *module;
}

// Tells every waiter that the module's state changed.
void Changed(Module& m) {
  m.changed.notify_all();
  // The event stays set until one wait takes it, so a change made between the poll thread's unlock
  // and its wait is not lost.
  ce::SetEvent(m.commandReady);
}

// The caller holds the lock. A new line counts as a change, so log waiters look again.
void Log(Module& m, std::string line) {
  m.log.push_back(std::move(line));
  Changed(m);
}

// Little-endian fields of the host's records, read one by one.
std::uint32_t ReadU32(const void* record, int offset) {
  const auto* at = static_cast<const std::uint8_t*>(record) + offset;
  // Each byte is widened before its shift, so a high top byte cannot run into a sign bit. Bytes 34
  // 12 00 00 give 0x1234.
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::int32_t ReadI32(const void* record, int offset) { return static_cast<std::int32_t>(ReadU32(record, offset)); }
void WriteU32(void* record, int offset, std::uint32_t value) {
  auto* at = static_cast<std::uint8_t*>(record) + offset;
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void WriteDouble(void* record, int offset, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // The low half goes first: 1.0 has the bits 0x3FF0000000000000, so 0 lands at offset and
  // 0x3FF00000 at offset + 4.
  WriteU32(record, offset, static_cast<std::uint32_t>(bits));
  WriteU32(record, offset + 4, static_cast<std::uint32_t>(bits >> 32));
}

std::string Format(const char* format, auto... values) {
  char text[160];
  // Longer text is cut to 159 characters and still gets its terminator.
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A magenta dot with a black ring, centred on the pixel.
void DrawMarker(ce::HDC dc, Pixel at) {
  ce::HBRUSH brush = ce::CreateSolidBrush(ce::RGB(255, 0, 255));
  ce::HPEN pen = ce::CreatePen(ce::PS_SOLID, 1, ce::RGB(0, 0, 0));
  ce::HGDIOBJ oldBrush = ce::SelectObject(dc, brush);
  ce::HGDIOBJ oldPen = ce::SelectObject(dc, pen);
  // Ellipse leaves out the right and bottom edges of its box, so +7 balances -6: a centre x of 100
  // covers 94 to 106.
  ce::Ellipse(dc, at.x - 6, at.y - 6, at.x + 7, at.y + 7);
  // The old objects go back first, because a brush or pen must not be deleted while it is selected
  // into a device context.
  if (oldBrush != nullptr) ce::SelectObject(dc, oldBrush);
  if (oldPen != nullptr) ce::SelectObject(dc, oldPen);
  ce::DeleteObject(brush);
  ce::DeleteObject(pen);
}

// ---- The entry points.

void StartExternalPaintNow(void* record) {
  Module& m = TheModule();
  // The device context comes as the 32-bit handle value of the host's table.
  const auto dc = reinterpret_cast<ce::HDC>(static_cast<std::uintptr_t>(ReadU32(record, 0)));
  const int height = ReadI32(record, 72);
  const int width = ReadI32(record, 76);
  const int perspective = static_cast<const std::uint8_t*>(record)[80];
  std::optional<Pixel> marker;
  {
    std::unique_lock<std::mutex> lock(m.lock);
    m.painting = true;
    // Logged before the hold, so a waiter can see that a paint has begun while it is still held.
    Log(m, Format("paint %d %d %d", width, height, perspective));
    m.changed.wait(lock, [&] { return !m.hold; });
    if (m.script.marker) {
      m.paintRequest = true;
      m.paintAnswerReady = false;
      m.paintAnswer.reset();
      Changed(m);
      // The wait gives up the lock, which CommandHandler needs both to take the request and to
      // deliver the pixel.
      m.changed.wait_for(lock, std::chrono::milliseconds(m.script.answerWaitMs), [&] { return m.paintAnswerReady; });
      // After a timeout the request may still be untaken; withdrawing it keeps CommandHandler from
      // asking for a paint that has moved on.
      m.paintRequest = false;
      // A timeout and an answer without a pixel both leave marker empty and end in "no marker".
      if (m.paintAnswerReady) marker = m.paintAnswer;
    }
  }
  // Drawn without the lock; painting stays true until the result is logged.
  if (marker) DrawMarker(dc, *marker);
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, marker ? Format("marker %d %d", marker->x, marker->y) : std::string("no marker"));
  m.painting = false;
  Changed(m);
}

int Init() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.exitRequested = false;
  // A command 9 left over from before must not make the first CommandHandler call look for its
  // answer.
  m.pending = Asker::kNone;
  Log(m, "init");
  return 1;
}

int Exit() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  // Stays set until Init or Unload clears it, so further CommandHandler calls get command 10 as
  // well.
  m.exitRequested = true;
  Log(m, "exit");
  return 1;
}

void NotifyClick(void* record, std::int32_t* longitude, std::int32_t* latitude) {
  Module& m = TheModule();
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  const unsigned second = bytes[4] | bytes[5] << 8;
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, Format("click %u %u %d %d", ReadU32(record, 0), second, *longitude, *latitude));
}

void SetTargetWindowHandle(ce::HWND* window) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, window != nullptr && *window != nullptr ? "window" : "no window");
}

void SetVersion(std::uint32_t* version) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, Format("version %u", *version));
}

void SetPathToExecuteable(const char16_t* path) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, "path " + ce::ToUtf8(path));
}

void SetPosition(std::int32_t longitude, std::int32_t latitude, std::int32_t course, std::int32_t speed,
                 float satellites) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  Log(m, Format("position %d %d %d %d %.1f", longitude, latitude, course, speed, static_cast<double>(satellites)));
}

void CommandHandler(void* command, std::uint8_t* answered, void* answer) {
  Module& m = TheModule();
  std::unique_lock<std::mutex> lock(m.lock);
  // The flag tells whether the host answered the command 9 of the previous call.
  if (m.pending != Asker::kNone) {
    std::optional<Pixel> pixel;
    // The answer record is read only when the flag is 1; otherwise pixel stays empty, which means
    // unanswered to either asker.
    if (*answered == 1) pixel = Pixel{ReadI32(answer, 464), ReadI32(answer, 468)};
    if (m.pending == Asker::kPaint) {
      m.paintAnswer = pixel;
      m.paintAnswerReady = true;
    } else {
      Log(m, pixel ? Format("answer %d %d", pixel->x, pixel->y) : std::string("unanswered"));
    }
    m.pending = Asker::kNone;
    Changed(m);
  }
  // Tested again after each wake, because the event is also set by changes that bring no command,
  // such as a log line or the end of the previous call.
  while (!m.exitRequested && !m.paintRequest && m.queue.empty()) {
    // The event wait does not release the mutex by itself; holding it here would keep everyone
    // from queuing a command or asking for exit.
    lock.unlock();
    ce::WaitForSingleObject(m.commandReady, ce::INFINITE);
    lock.lock();
  }
  Command next;
  // Exit goes before a paint's request, and that before the queue, so a long script cannot hold up
  // a waiting paint.
  if (m.exitRequested) {
    next.code = 10;
  } else if (m.paintRequest) {
    next = Command{9, m.script.markerLongitude, m.script.markerLatitude};
    m.paintRequest = false;
    m.pending = Asker::kPaint;
  } else {
    next = m.queue.front();
    m.queue.pop_front();
    if (next.code == 9) m.pending = Asker::kScript;
  }
  // The code is at offset 0, longitude at 8 and latitude at 16; bytes 4 to 7 keep what the caller
  // had there.
  WriteU32(command, 0, static_cast<std::uint32_t>(next.code));
  WriteDouble(command, 8, next.longitude);
  WriteDouble(command, 16, next.latitude);
  // Counts paint requests and command 10 too, not just queued commands.
  ++m.served;
  Changed(m);
}

void Unload() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.exitRequested = false;
  Log(m, "unload");
}

template <typename F>
ce::FARPROC Export(F f) {
  // The pointer loses its signature here, so a caller must cast it back to the function's real
  // type before calling.
  return reinterpret_cast<ce::FARPROC>(f);
}

}  // namespace

void RegisterDstComDll() {
  ce::LibraryModule module;
  module.exports = {
      {u"MN_StartExternalPaintNow_V01", Export(&StartExternalPaintNow)},
      {u"MN_Init_V01", Export(&Init)},
      {u"MN_Exit_V01", Export(&Exit)},
      {u"MN_Notify_Click_V02", Export(&NotifyClick)},
      {u"MN_SetTargetWindowHandle", Export(&SetTargetWindowHandle)},
      {u"MN_SetVersion", Export(&SetVersion)},
      {u"MN_SetPathToExecuteable", Export(&SetPathToExecuteable)},
      {u"MN_SetPosition", Export(&SetPosition)},
      {u"MN_CommandHandler", Export(&CommandHandler)},
  };
  module.unload = &Unload;
  ce::RegisterLibraryModule(u"dstcom02.dll", std::move(module));
}

void ResetDstCom(const DstComScript& script) {
  // exitRequested and painting are left alone, since they follow the host's calls and not the
  // script.
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.script = script;
  m.queue.clear();
  m.log.clear();
  m.hold = false;
  m.paintRequest = false;
  m.paintAnswerReady = false;
  m.paintAnswer.reset();
  m.pending = Asker::kNone;
  m.served = 0;
  Changed(m);
}

void QueueDstComCommand(std::int32_t code, double longitude, double latitude) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.queue.push_back(Command{code, longitude, latitude});
  Changed(m);
}

void HoldDstComPaint(bool hold) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.hold = hold;
  Changed(m);
}

bool IsDstComPainting() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  return m.painting;
}

std::vector<std::string> GetDstComLog() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  return m.log;
}

bool WaitForDstComLog(const std::string& prefix, int timeoutMs) {
  Module& m = TheModule();
  std::unique_lock<std::mutex> lock(m.lock);
  // The log is searched before the first sleep, so a line logged earlier and not yet cleared by
  // ResetDstCom returns true at once. An empty prefix matches any line.
  return m.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (const std::string& line : m.log) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  });
}

int GetDstComCommandsServed() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  return m.served;
}

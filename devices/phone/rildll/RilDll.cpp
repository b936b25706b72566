/*
 * Plays the part of a radio layer: a request is turned at once into a finished answer, queued with
 * a due time, and handed to the client's callback by a single worker thread. Initialize registers
 * the callback under a new handle and starts the worker, the request functions build their data
 * from the script and pass it to Answer_, and Work delivers. The script, log, handles and queues
 * live in one Module behind one non-recursive mutex, so a function lets go of it before calling
 * another that takes it. Unload stops the worker, and a later Initialize can start a fresh one.
 */
#include "devices/phone/rildll/RilDll.h"

#include <chrono>
#include <condition_variable>
#include <charconv>
#include <cstring>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <mutex>
#include <thread>

#include "platform/Device.h"
#include "platform/Paths.h"

namespace {

// Carries its own copy of the callback and data, so delivery needs neither the handle map nor the
// script.
struct Answer {
  // On the steady clock, so that setting the system time neither hurries nor delays an answer.
  std::chrono::steady_clock::time_point due;
  RilResultCallback callback;
  std::uint32_t code;
  RilCommandId id;
  std::vector<unsigned char> data;
};

struct Module {
  std::mutex lock;
  std::condition_variable wake;
  RilScript script;
  RilLog log;
  // A handle is valid exactly while it has an entry here; Deinitialize and Unload remove entries.
  std::map<HRIL, RilResultCallback> callbacks;
  HRIL nextHandle = 1;
  RilCommandId nextId = 1;
  std::deque<Answer> queue;
  // Answers made in silent mode, oldest first, until ReleaseOldestHeldRilAnswer moves them to the
  // queue or Unload drops them.
  std::vector<Answer> held;
  std::thread worker;
  bool stopping = false;
};

// Built on first use, so nothing depends on the order in which global objects are constructed.
Module& TheModule() {
  static Module module;
  return module;
}

// The worker's loop. After any wait it starts over and tests everything again, because a wake may
// be spurious, announce a new answer, or come from Unload, which has emptied the queue. Only the
// front is looked at: an answer with an earlier due time still waits behind the ones queued before
// it.
void Work() {
  Module& m = TheModule();
  std::unique_lock<std::mutex> lock(m.lock);
  while (!m.stopping) {
    if (m.queue.empty()) {
      m.wake.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < m.queue.front().due) {
      m.wake.wait_until(lock, m.queue.front().due);
      continue;
    }
    // Moved out before the lock is released, so that Unload can clear the queue while the callback
    // runs.
    Answer answer = std::move(m.queue.front());
    m.queue.pop_front();
    // The callback runs without the lock, since it may issue the next request, and Answer_ would
    // then block on a mutex this thread already holds.
    lock.unlock();
    answer.callback(answer.code, answer.id, answer.data.empty() ? nullptr : answer.data.data(),
                    static_cast<std::uint32_t>(answer.data.size()), 0);
    lock.lock();
  }
}

// The raw memory of a value as answer data, so T must be trivially copyable. A std::uint32_t
// status becomes four bytes in the machine's own byte order.
template <typename T>
std::vector<unsigned char> Bytes(const T& value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Cuts the text to size - 1 characters and does not write the last byte, so the field must be
// zeroed beforehand, as the callers do with {}. A field of 4 given "abcdef" holds "abc" and the
// terminator.
void Copy(char* field, std::size_t size, const std::string& text) {
  std::strncpy(field, text.c_str(), size - 1);
}

// Queues the answer of one request and returns its command id.
RilCommandId Answer_(HRIL handle, const char* name, std::vector<unsigned char> data) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  // Logged before the checks below, so requests that are turned down show up in the log too.
  m.log.calls.push_back(name);
  auto callback = m.callbacks.find(handle);
  // An unknown handle gives -1 and refuse mode -2; neither uses up a command id or leads to a
  // callback.
  if (callback == m.callbacks.end()) return -1;
  if (m.script.mode == RilScript::Mode::kRefuse) return -2;
  const RilCommandId id = m.nextId++;
  // The delay and callback are fixed here; a script set later does not change answers already
  // queued.
  Answer answer{std::chrono::steady_clock::now() + std::chrono::milliseconds(m.script.delayMs), callback->second,
                RIL_RESULT_OK, id, std::move(data)};
  switch (m.script.mode) {
    case RilScript::Mode::kError:
      answer.code = RIL_RESULT_ERROR;
      // Without data the worker passes a null pointer and a length of 0.
      answer.data.clear();
      break;
    // The caller still gets the real id: a request that returned 7 is answered for 1007.
    case RilScript::Mode::kWrongId: answer.id = id + 1000; break;
    // Returns before the queue is touched; the caller sees an ordinary accepted request.
    case RilScript::Mode::kSilent: m.held.push_back(std::move(answer)); return id;
    default: break;
  }
  m.queue.push_back(std::move(answer));
  m.wake.notify_all();
  return id;
}

// A copy taken under the lock, which is free again on return, so callers can go on to Answer_.
RilScript Script() {
  std::lock_guard<std::mutex> lock(TheModule().lock);
  return TheModule().script;
}

// The device's script file, applied onto the module's script; its bad lines are skipped.
void ApplyScriptFile(RilScript& script) {
  // The caller holds the module's lock. Keys named in the file override what SetRilScript set; the
  // others keep their values.
  const std::string file = ce::GetDeviceConfig().rilScript;
  if (file.empty()) return;
  std::ifstream in(ce::GetDeviceRoot() + "/" + file);
  std::string line;
  while (std::getline(in, line)) ApplyRilScriptLine(line, script);
}

RilCommandId Initialize(std::uint32_t, RilResultCallback result, RilNotifyCallback, std::uint32_t, std::uint32_t,
                        HRIL* handle) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  // Applied before the check below, so a file saying "initialize fails" already fails this call.
  ApplyScriptFile(m.script);
  m.log.calls.push_back("RIL_Initialize");
  if (m.script.initializeFails || handle == nullptr || result == nullptr) return -1;
  // One worker serves all handles. After Unload the thread object is empty and stopping is still
  // true; it must be reset first or the new worker would leave its loop at once.
  if (!m.worker.joinable()) {
    m.stopping = false;
    m.worker = std::thread(&Work);
  }
  *handle = m.nextHandle++;
  m.callbacks[*handle] = result;
  return 0;
}

// Gives 0 once per handle and -1 for an unknown or already closed one. The worker keeps running,
// even with no handle left; Unload ends it.
RilCommandId Deinitialize(HRIL handle) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  m.log.calls.push_back("RIL_Deinitialize");
  return m.callbacks.erase(handle) == 1 ? 0 : -1;
}

RilCommandId GetEquipmentInfo(HRIL handle) {
  const RilScript s = Script();
  RilEquipmentInfo info{};
  // The size member holds the whole structure's size; the braces above zeroed the rest, which Copy
  // relies on.
  info.size = sizeof info;
  info.params = 15;
  Copy(info.manufacturer, sizeof info.manufacturer, s.manufacturer);
  Copy(info.model, sizeof info.model, s.model);
  Copy(info.revision, sizeof info.revision, "1.0");
  Copy(info.serialNumber, sizeof info.serialNumber, s.serialNumber);
  return Answer_(handle, "RIL_GetEquipmentInfo", Bytes(info));
}

RilCommandId GetCurrentOperator(HRIL handle, std::uint32_t) {
  const RilScript s = Script();
  RilOperatorNames names{};
  names.size = sizeof names;
  names.params = 4;
  // Only the numeric name is filled; the other names stay zeroed.
  Copy(names.numName, sizeof names.numName, s.operatorNumeric);
  return Answer_(handle, "RIL_GetCurrentOperator", Bytes(names));
}

RilCommandId GetLineStatus(HRIL handle) { return Answer_(handle, "RIL_GetLineStatus", Bytes(Script().lineStatus)); }
RilCommandId GetRegistrationStatus(HRIL handle) {
  return Answer_(handle, "RIL_GetRegistrationStatus", Bytes(Script().registration));
}
RilCommandId GetPhoneLockedState(HRIL handle) {
  return Answer_(handle, "RIL_GetPhoneLockedState", Bytes(Script().lockedState));
}
RilCommandId GetGprsRegistrationStatus(HRIL handle) {
  return Answer_(handle, "RIL_GetGPRSRegistrationStatus", Bytes(Script().registration));
}
RilCommandId GetUserIdentity(HRIL handle) { return Answer_(handle, "RIL_GetUserIdentity", {}); }

// Records the context before the request is judged, so the log has it even when Answer_ refuses. A
// null context leaves the last one in place and is still answered.
RilCommandId SetGprsContext(HRIL handle, const RilGprsContext* context) {
  {
    // The inner scope frees the mutex before Answer_ locks it again; without it the call would
    // deadlock.
    std::lock_guard<std::mutex> lock(TheModule().lock);
    if (context != nullptr) TheModule().log.lastContext = *context;
  }
  return Answer_(handle, "RIL_SetGPRSContext", {});
}

// As with the context, the value is recorded whatever becomes of the request.
RilCommandId SetGprsAttached(HRIL handle, int attached) {
  {
    std::lock_guard<std::mutex> lock(TheModule().lock);
    TheModule().log.lastAttached = attached;
  }
  return Answer_(handle, "RIL_SetGPRSAttached", {});
}

RilCommandId Hangup(HRIL handle, std::uint32_t) { return Answer_(handle, "RIL_Hangup", {}); }
RilCommandId DeleteGprsContext(HRIL handle, std::uint32_t) { return Answer_(handle, "RIL_DeleteGPRSContext", {}); }
RilCommandId SetPhonebookOptions(HRIL handle, std::uint32_t) {
  return Answer_(handle, "RIL_SetPhonebookOptions", {});
}
RilCommandId ReadPhonebookEntries(HRIL handle, std::uint32_t) {
  return Answer_(handle, "RIL_ReadPhonebookEntries", {});
}

// Drops the pending answers and handles, then ends the worker. It must not run inside a result
// callback, because the worker would then be joining itself.
void Unload() {
  Module& m = TheModule();
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(m.lock);
    m.stopping = true;
    m.queue.clear();
    m.held.clear();
    m.callbacks.clear();
    // Taken out under the lock but joined after it: the worker needs the mutex to wake and see
    // stopping, so joining while holding it would never finish.
    worker = std::move(m.worker);
  }
  m.wake.notify_all();
  if (worker.joinable()) worker.join();
}

// Erases the signature so that differing entry points fit one table; a caller must cast back to
// the exact type before calling.
template <typename F>
ce::FARPROC Export(F f) {
  return reinterpret_cast<ce::FARPROC>(f);
}

}  // namespace

// The names given here are the ones clients look up, and each function logs itself under the same
// name.
void RegisterRilDll() {
  ce::LibraryModule module;
  module.exports = {
      {u"RIL_Initialize", Export(&Initialize)},
      {u"RIL_Deinitialize", Export(&Deinitialize)},
      {u"RIL_GetEquipmentInfo", Export(&GetEquipmentInfo)},
      {u"RIL_GetCurrentOperator", Export(&GetCurrentOperator)},
      {u"RIL_GetUserIdentity", Export(&GetUserIdentity)},
      {u"RIL_GetLineStatus", Export(&GetLineStatus)},
      {u"RIL_GetRegistrationStatus", Export(&GetRegistrationStatus)},
      {u"RIL_GetPhoneLockedState", Export(&GetPhoneLockedState)},
      {u"RIL_GetGPRSRegistrationStatus", Export(&GetGprsRegistrationStatus)},
      {u"RIL_SetGPRSContext", Export(&SetGprsContext)},
      {u"RIL_Hangup", Export(&Hangup)},
      {u"RIL_SetGPRSAttached", Export(&SetGprsAttached)},
      {u"RIL_DeleteGPRSContext", Export(&DeleteGprsContext)},
      {u"RIL_SetPhonebookOptions", Export(&SetPhonebookOptions)},
      {u"RIL_ReadPhonebookEntries", Export(&ReadPhonebookEntries)},
  };
  module.unload = &Unload;
  ce::RegisterLibraryModule(u"ril.dll", std::move(module));
}

namespace {

// Accepts a whole decimal number and nothing else: "12x" stops early, "-1" and an empty text do
// not parse, and 4294967296 overflows, so all of them give false.
bool ReadNumber(const std::string& text, std::uint32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// The word's index in the list plus `first`; false when it is not there.
bool ReadWord(const std::string& word, std::initializer_list<const char*> words, std::uint32_t first,
              std::uint32_t& value) {
  std::uint32_t index = first;
  for (const char* candidate : words) {
    if (word == candidate) {
      value = index;
      return true;
    }
    ++index;
  }
  return false;
}

}  // namespace

// Splits the line into a key and the rest, so texts may contain blanks. "delay 20 # slow" is cut
// to "delay 20 ", giving the key "delay" and the value "20". A "#" inside a text cuts it as well.
bool ApplyRilScriptLine(const std::string& text, RilScript& script) {
  const std::string line = text.substr(0, text.find('#'));
  std::istringstream words(line);
  std::string key;
  if (!(words >> key)) return true;  // blank or comment
  std::string rest;
  std::getline(words >> std::ws, rest);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t')) rest.pop_back();
  // A key without a value is malformed.
  if (rest.empty()) return false;
  // Changes go to a copy, so a value that fails halfway never reaches the caller's script.
  RilScript next = script;
  std::uint32_t value = 0;
  bool ok = true;
  if (key == "mode") {
    // The words must stay in the order of RilScript::Mode, since the index is cast to it: "silent"
    // is at index 2, which is kSilent.
    ok = ReadWord(rest, {"answer", "error", "silent", "wrongid", "refuse"}, 0, value);
    next.mode = static_cast<RilScript::Mode>(value);
  } else if (key == "delay") {
    ok = ReadNumber(rest, next.delayMs);
  } else if (key == "initialize") {
    ok = ReadWord(rest, {"ok", "fails"}, 0, value);
    next.initializeFails = value == 1;
  } else if (key == "operator") {
    // Digits only and at most six of them: "26201" passes, "262-01" does not.
    ok = rest.find_first_not_of("0123456789") == std::string::npos && rest.size() <= 6;
    next.operatorNumeric = rest;
  } else if (key == "registration") {
    // The list relies on consecutive status values counted up from the first: "searching" is the
    // first plus 2.
    ok = ReadWord(rest, {"unregistered", "home", "searching", "denied", "roaming"}, RIL_REGSTAT_UNREGISTERED,
                  next.registration);
  } else if (key == "locked") {
    ok = ReadNumber(rest, next.lockedState);
  } else if (key == "line") {
    ok = ReadWord(rest, {"ready", "unavailable", "ringing", "call", "asleep"}, RIL_LINESTAT_READY, next.lineStatus);
  } else if (key == "manufacturer") {
    next.manufacturer = rest;
  } else if (key == "model") {
    next.model = rest;
  } else if (key == "serial") {
    next.serialNumber = rest;
  } else {
    ok = false;
  }
  if (ok) script = next;
  return ok;
}

// Replaces the whole script, but the next RIL_Initialize applies the device's file on top of it.
void SetRilScript(const RilScript& script) {
  std::lock_guard<std::mutex> lock(TheModule().lock);
  TheModule().script = script;
}

// Returns a copy, which later requests do not change.
RilLog GetRilLog() {
  std::lock_guard<std::mutex> lock(TheModule().lock);
  return TheModule().log;
}

// Also resets the last context and sets the last attached value back to -1.
void ClearRilLog() {
  std::lock_guard<std::mutex> lock(TheModule().lock);
  TheModule().log = {};
}

// Does nothing when no answer is held. The answer joins the end of the queue, due at once, so
// those already waiting go first. It works in any script mode.
void ReleaseOldestHeldRilAnswer() {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.lock);
  if (m.held.empty()) return;
  m.held.front().due = std::chrono::steady_clock::now();
  m.queue.push_back(std::move(m.held.front()));
  m.held.erase(m.held.begin());
  m.wake.notify_all();
}

/*
 * Simulates dial-up connections: a dial gets its handle at once, and its progress arrives later as
 * window messages. One RasState holds the connections, the queue of future events, the scripted
 * outcomes and the dial log, with lock_ guarding them for callers and worker thread alike. RasDial
 * turns an outcome into timed events; the thread takes the due ones, stores their state in the
 * connection and then posts them to the dialling window. A connection stays listed, even after a
 * failed dial, until it is hung up or everything is reset.
 */
#include "platform/RasConnections.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Sync.h"
#include "platform/Windows.h"

namespace ce {
namespace {

struct Connection {
  std::u16string entryName;
  DWORD state = RASCS_OpenPort;
  DWORD error = 0;
};

struct PendingEvent {
  std::uint64_t due;
  HRASCONN connection;
  HWND window;
  DWORD state;
  DWORD error;
};

// The service's state. Its thread posts the due events; it waits on the platform clock, so a
// test clock governs when they come.
class RasState {
 public:
  // The flag is set under lock_ before the event is signalled, so a waiting thread wakes up to see
  // it. The handle is closed only after the join, because Run waits on it.
  ~RasState() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    if (wake_) SetEvent(wake_);
    if (thread_.joinable()) thread_.join();
    if (wake_) CloseHandle(wake_);
  }

  std::mutex lock_;
  std::map<HRASCONN, Connection> connections;
  std::deque<PendingEvent> pending;  // in due order
  std::deque<RasDialOutcome> script;
  std::vector<RasDialRecord> log;
  HRASCONN nextHandle = 1;

  // Under lock_.
  void Schedule(HRASCONN connection, HWND window, const std::vector<RasDialStep>& steps) {
    // Delays add up: steps of 100 and 900 ms scheduled at tick 5000 fall due at 5100 and 6000.
    std::uint64_t due = GetTickCount64();
    for (const RasDialStep& step : steps) {
      due += step.delayMs;
      PendingEvent event{due, connection, window, step.state, step.error};
      // An event goes behind those with the same due time, so steps with no delay between them
      // keep their order. Run looks only at the front and relies on this sorting.
      auto at = std::upper_bound(pending.begin(), pending.end(), due,
                                 [](std::uint64_t d, const PendingEvent& e) { return d < e.due; });
      pending.insert(at, event);
    }
    // The first scheduled dial starts the thread, and the event must exist before it does. The
    // event stays set until a wait takes it, so a signal sent while the thread is busy is not
    // lost.
    if (!thread_.joinable()) {
      wake_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
      thread_ = std::thread([this] { Run(); });
    }
    SetEvent(wake_);
  }
  void Wake() {
    if (wake_) SetEvent(wake_);
  }

 private:
  void Run() {
    for (;;) {
      DWORD timeout = INFINITE;
      std::vector<PendingEvent> due;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;
        const std::uint64_t now = GetTickCount64();
        while (!pending.empty() && pending.front().due <= now) {
          PendingEvent event = pending.front();
          pending.pop_front();
          auto found = connections.find(event.connection);
          if (found == connections.end()) continue;
          found->second.state = event.state;
          found->second.error = event.error;
          due.push_back(event);
        }
        if (!pending.empty()) timeout = static_cast<DWORD>(pending.front().due - now);
      }
      // Posted without lock_ and after the states are stored, so a window that asks for the status
      // on receipt does not find an older state. When two events of one dial are due in the same
      // pass, each message carries its own state while the connection already holds the later one.
      for (const PendingEvent& event : due) {
        PostMessage(event.window, WM_RASDIALEVENT, event.state, static_cast<LPARAM>(event.error));
      }
      if (!due.empty()) continue;
      WaitForSingleObject(wake_, timeout);
    }
  }

  bool stopping_ = false;
  HANDLE wake_ = nullptr;
  std::thread thread_;
};

RasState& State() {
  static RasState state;
  return state;
}

void CopyName(WCHAR (&field)[RAS_MaxEntryName + 1], const std::u16string& name) {
  const std::size_t length = std::min<std::size_t>(name.size(), RAS_MaxEntryName);
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(name.data(), length, field);
}

std::u16string FieldText(const WCHAR* field, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return std::u16string(field, length);
}

// No device size is passed, so an entry with a stored DevCfg value does not come back as
// ERROR_BUFFER_TOO_SMALL.
bool EntryExists(const std::u16string& name) {
  RASENTRY entry{};
  entry.dwSize = sizeof entry;
  DWORD size = sizeof entry;
  return RasGetEntryProperties(nullptr, name.c_str(), &entry, &size, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

// afterMs counts from the dial, so the first step's 100 ms are taken off: 1000 gives delays of 100
// and 900. With 100 or less the second delay is 0, and both events fall due at 100 ms.
RasDialOutcome RasDialOutcome::Connected(DWORD afterMs) {
  return RasDialOutcome{0, {{100, RASCS_PortOpened}, {afterMs > 100 ? afterMs - 100 : 0, RASCS_Connected}}};
}

RasDialOutcome RasDialOutcome::Failed(DWORD error, DWORD afterMs) {
  return RasDialOutcome{0, {{100, RASCS_PortOpened}, {afterMs > 100 ? afterMs - 100 : 0, RASCS_Disconnected, error}}};
}

// RasDial still succeeds and hands out a handle; the connection stays at RASCS_OpenPort unless
// SetRasConnectionState changes it.
RasDialOutcome RasDialOutcome::Silent() { return RasDialOutcome{}; }

DWORD RasDial(const void*, const WCHAR* phoneBook, const RASDIALPARAMS* params, DWORD notifierType, void* notifier,
              HRASCONN* connection) {
  if (params == nullptr || connection == nullptr || phoneBook != nullptr) return ERROR_INVALID_PARAMETER;
  // Either size will do: the fields read below lie before the domain, where the short record ends.
  if (params->dwSize != sizeof(RASDIALPARAMS) && params->dwSize != kRasDialParamsShortSize) return ERROR_INVALID_SIZE;
  if (notifierType != kRasNotifierWindow || notifier == nullptr) return ERROR_INVALID_PARAMETER;
  const std::u16string entry = FieldText(params->szEntryName, RAS_MaxEntryName + 1);
  if (!EntryExists(entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  // Logged before the outcome is chosen, so a dial that the script refuses appears too, but not
  // one turned down by the checks above.
  state.log.push_back({entry, FieldText(params->szUserName, UNLEN + 1), FieldText(params->szPassword, PWLEN + 1),
                       GetTickCount()});
  RasDialOutcome outcome = RasDialOutcome::Connected();
  if (!state.script.empty()) {
    outcome = state.script.front();
    state.script.pop_front();
  }
  if (outcome.dialError != 0) return outcome.dialError;
  const HRASCONN handle = state.nextHandle++;
  state.connections[handle] = Connection{entry, RASCS_OpenPort, 0};
  *connection = handle;
  if (!outcome.steps.empty()) state.Schedule(handle, static_cast<HWND>(notifier), outcome.steps);
  return ERROR_SUCCESS;
}

DWORD RasHangUp(HRASCONN connection) {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  if (state.connections.erase(connection) == 0) return ERROR_INVALID_HANDLE;
  // The thread needs no wake-up: if it was waiting for a removed event, it finds nothing due and
  // works out a new timeout.
  std::erase_if(state.pending, [connection](const PendingEvent& e) { return e.connection == connection; });
  return ERROR_SUCCESS;
}

DWORD RasEnumConnections(RASCONN* connections, DWORD* bytes, DWORD* count) {
  if (bytes == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  if (connections == nullptr || connections[0].dwSize != sizeof(RASCONN)) return ERROR_INVALID_SIZE;
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  const DWORD needed = static_cast<DWORD>(state.connections.size() * sizeof(RASCONN));
  if (*bytes < needed) {
    *bytes = needed;
    *count = 0;
    return ERROR_BUFFER_TOO_SMALL;
  }
  DWORD i = 0;
  for (const auto& [handle, connection] : state.connections) {
    RASCONN record{};
    record.dwSize = sizeof(RASCONN);
    record.hrasconn = handle;
    CopyName(record.szEntryName, connection.entryName);
    std::memcpy(&connections[i++], &record, sizeof record);
  }
  *bytes = needed;
  *count = i;
  return ERROR_SUCCESS;
}

DWORD RasGetConnectStatus(HRASCONN connection, RASCONNSTATUS* status) {
  if (status == nullptr) return ERROR_INVALID_PARAMETER;
  if (status->dwSize != sizeof(RASCONNSTATUS)) return ERROR_INVALID_SIZE;
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  auto found = state.connections.find(connection);
  if (found == state.connections.end()) return ERROR_INVALID_HANDLE;
  RASCONNSTATUS record{};
  record.dwSize = sizeof record;
  record.rasconnstate = found->second.state;
  record.dwError = found->second.error;
  const std::u16string type = u"modem";
  std::copy(type.begin(), type.end(), record.szDeviceType);
  *status = record;
  return ERROR_SUCCESS;
}

void ScriptRasDials(std::vector<RasDialOutcome> outcomes) {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  state.script.assign(outcomes.begin(), outcomes.end());
}

std::vector<RasDialRecord> RasDialLog() {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  return state.log;
}

HRASCONN AddOutsideRasConnection(const std::u16string& entryName, DWORD connectionState) {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  const HRASCONN handle = state.nextHandle++;
  state.connections[handle] = Connection{entryName, connectionState, 0};
  return handle;
}

void SetRasConnectionState(HRASCONN connection, DWORD connectionState) {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  auto found = state.connections.find(connection);
  // The stored error stays and no message is posted; an event still pending for the connection
  // overwrites this state when it falls due.
  if (found != state.connections.end()) found->second.state = connectionState;
}

std::size_t RasConnectionCount() {
  RasState& state = State();
  std::lock_guard<std::mutex> guard(state.lock_);
  return state.connections.size();
}

void ResetRasConnections() {
  RasState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock_);
    state.connections.clear();
    state.pending.clear();
    state.script.clear();
    state.log.clear();
  }
  // Makes a waiting thread give up its old timeout; with the queue empty it then waits without
  // limit.
  state.Wake();
}

}  // namespace ce

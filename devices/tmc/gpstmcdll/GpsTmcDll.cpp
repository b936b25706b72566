/*
 * Simulates the gpstmc.dll tuner inside the program: the entry points are registered as that
 * library's exports and work on one shared tuner state behind a mutex. InitV4 stores the window to
 * notify and may start a thread that plays a scenario file line by line. The steps change the
 * state and post window messages, and the program answers by calling the entry points, for
 * instance ReadTmcData with the id from a message. The gpstmcdll functions let other code drive
 * the same state directly. Functions ending in Locked expect the caller to hold the mutex.
 */
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "devices/tmc/GpsTmcApi.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"

namespace {

// Shared by the callers of the entry points and the player's thread, so the fields are used under
// the lock. The mutex is not recursive: code holding it must call LogLocked, as Log would block on
// itself.
struct Tuner {
  std::mutex lock;
  std::vector<gpstmcdll::Station> stations;
  std::uint32_t frequency = 0;
  std::uint16_t tmcHealth = 0;
  std::int32_t rdsHealth = 0;
  std::u16string stationName;
  std::u16string provider;
  // Records waiting to be fetched, by the id that is posted as lParam; ReadTmcData removes what it
  // hands out.
  std::map<ce::LPARAM, std::vector<std::uint8_t>> messages;
  ce::LPARAM nextMessage = 1;
  std::vector<std::string> log;
  std::string logFile;  // host path; empty: none
  ce::HWND window = nullptr;
  // The scenario's player.
  std::thread player;
  // Set while a player is held; StartPlayer creates the event, and StopPlayer closes it after the
  // thread has ended.
  ce::HANDLE stop = nullptr;
};

// Built on first use, which the language makes safe against two threads arriving together.
Tuner& TheTuner() {
  static Tuner tuner;
  return tuner;
}

// In memory the oldest line gives way once kKeptLogLines are held. The file is opened and closed
// for each line, so what was logged is already written if the program dies.
void LogLocked(Tuner& t, const std::string& line) {
  if (t.log.size() >= gpstmcdll::kKeptLogLines) t.log.erase(t.log.begin());
  t.log.push_back(line);
  if (!t.logFile.empty()) std::ofstream(t.logFile, std::ios::app) << line << "\n";
}

void Log(const std::string& line) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  LogLocked(t, line);
}

// Under the lock: the tuner moves, and takes the station's health and name there.
void MoveLocked(Tuner& t, std::uint32_t frequency) {
  t.frequency = frequency;
  // Cleared first, so that a frequency without a station reads as zero health and no name.
  t.tmcHealth = 0;
  t.rdsHealth = 0;
  t.stationName.clear();
  // The loop runs to the end: of two entries with the same frequency the later one counts.
  for (const gpstmcdll::Station& s : t.stations) {
    if (s.frequency == frequency) {
      t.tmcHealth = s.tmcHealth;
      t.rdsHealth = s.rdsHealth;
      t.stationName = s.name;
    }
  }
}

// Under the lock: the next station above (up) or below the frequency, around the band; 0 without
// stations.
std::uint32_t NextStationLocked(const Tuner& t, std::uint32_t from, bool up) {
  // A sorted copy, because the stations are kept in the order they were added.
  std::vector<std::uint32_t> list;
  for (const gpstmcdll::Station& s : t.stations) list.push_back(s.frequency);
  if (list.empty()) return 0;
  std::sort(list.begin(), list.end());
  // With stations at 880, 950 and 1010, going up from 950 gives 1010, and from 1010 there is
  // nothing above, so it wraps to 880.
  if (up) {
    auto it = std::upper_bound(list.begin(), list.end(), from);
    return it != list.end() ? *it : list.front();
  }
  // Going down from 950, lower_bound stops at 950 itself and the entry before it is 880; from 880
  // it wraps to 1010. A single station is its own neighbour.
  auto it = std::lower_bound(list.begin(), list.end(), from);
  return it != list.begin() ? *(it - 1) : list.back();
}

// Writes no terminator and leaves the rest of the buffer alone: the caller provides room for
// kNameChars characters and clears it beforehand.
void CopyName(const std::u16string& name, char16_t* out) {
  for (int i = 0; i < gpstmc::kNameChars && i < static_cast<int>(name.size()); ++i) out[i] = name[i];
}

// ---- entry points ----

void StopPlayer();
void StartPlayer(const std::string& scenario);

std::int32_t InitV4(ce::HWND window, std::uint16_t port, std::uint32_t baud, std::uint32_t flags) {
  // The old player must be gone before the window and log file change under it. This comes before
  // the lock is taken, because StopPlayer takes it too.
  StopPlayer();
  const ce::DeviceConfig config = ce::GetDeviceConfig();
  {
    Tuner& t = TheTuner();
    std::lock_guard<std::mutex> guard(t.lock);
    t.window = window;
    t.logFile = config.gpsTmcScenario.empty() ? std::string()
                                              : ce::GetDeviceRoot() + "/" + config.gpsTmcScenario + ".log";
    char line[80];
    std::snprintf(line, sizeof(line), "InitV4 %u %u 0x%X", port, baud, flags);
    LogLocked(t, line);
  }
  // The simulation needs no serial line; of the serial ports only the one the device model puts
  // the receiver on has one behind it.
  const int line = port & 0xFF;
  if (line != gpstmc::kSimulationPort && (config.gpsTmcPort == 0 || line != config.gpsTmcPort)) return 1;
  // Started last, since a message posted before the window is stored would be lost, and outside
  // the lock, which StartPlayer takes itself.
  if (!config.gpsTmcScenario.empty()) StartPlayer(ce::GetDeviceRoot() + "/" + config.gpsTmcScenario);
  return 0;
}

// Once the player has ended and the window is cleared, Post delivers nothing more. Stations and
// unread messages stay until Reset.
void Uninit() {
  StopPlayer();
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  t.window = nullptr;
  LogLocked(t, "Uninit");
}

std::int32_t GetTunerFrequency(std::uint32_t* frequency) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  if (frequency != nullptr) *frequency = t.frequency;
  return 0;
}

// Takes any table list and does not filter by it.
std::int32_t DefineValidLtns(const std::uint16_t*, std::int32_t) { return 0; }

std::int32_t SetStationFilter(std::int32_t a, std::int32_t b) {
  Log("SetStationFilter " + std::to_string(a) + " " + std::to_string(b));
  return 0;
}

// Moves the tuner at once and returns 1, or returns 0 for an unknown command, which is logged but
// moves nothing and posts nothing.
std::int32_t ControlTuner(std::uint32_t command, std::uint32_t parameter) {
  Tuner& t = TheTuner();
  ce::HWND window = nullptr;
  bool progress = false;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    LogLocked(t, "ControlTuner " + std::to_string(command) + " " + std::to_string(parameter));
    std::uint32_t target = t.frequency;
    switch (command) {
      case gpstmc::kTune:
        target = parameter;
        break;
      case gpstmc::kStepUp:
        // Steps run round the band from 875 to 1080: 1080 goes to 875, and so does a frequency
        // outside the band, such as the 0 left by ReInit.
        target = t.frequency >= 1080 || t.frequency < 875 ? 875 : t.frequency + 1;
        break;
      case gpstmc::kStepDown:
        target = t.frequency <= 875 || t.frequency > 1080 ? 1080 : t.frequency - 1;
        break;
      case gpstmc::kSearch:
        // The search is for a station strictly above the given frequency, so starting at 874 lets
        // one at 875 be found.
        target = NextStationLocked(t, 874, true);
        progress = true;
        break;
      case gpstmc::kSeekUp:
      case gpstmc::kSeekDown:
        // Seeks start from the caller's parameter, not from the tuner's own frequency. Without
        // stations the target is 0.
        target = NextStationLocked(t, parameter, command == gpstmc::kSeekUp);
        progress = true;
        break;
      default:
        return 0;
    }
    MoveLocked(t, target);
    // Copied under the lock so that the messages can be posted after it is released.
    window = t.window;
  }
  if (window != nullptr) {
    // wParam is 1 after a search or seek and 0 after a plain tune or step. The name message
    // follows each move, because the move may have replaced or cleared the name.
    ce::PostMessage(window, gpstmc::kMsgTuning, progress ? 1 : 0, 0);
    ce::PostMessage(window, gpstmc::kMsgStationName, 0, 0);
  }
  return 1;
}

std::int32_t GetRdsStation(std::uint8_t* block, char16_t* name) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  // The block must have room for 8 bytes; either pointer may be null.
  if (block != nullptr) std::memset(block, 0, 8);
  if (name != nullptr) CopyName(t.stationName, name);
  return 0;
}

std::int32_t GetRadiotext(char16_t* text, std::int32_t capacity) {
  if (text != nullptr && capacity > 0) text[0] = 0;
  return 0;
}

// Each record can be read once: a second call with the same id returns 1. With a null buffer the
// record is kept for a later call.
std::int32_t ReadTmcData(ce::LPARAM id, std::uint8_t* record) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.messages.find(id);
  if (it == t.messages.end() || record == nullptr) return 1;
  std::memcpy(record, it->second.data(), gpstmc::kRecordBytes);
  t.messages.erase(it);
  return 0;
}

std::int32_t GetSvcProvider(std::uint8_t* a, std::uint8_t* b, char16_t* name) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  if (a != nullptr) *a = 0;
  if (b != nullptr) *b = 0;
  if (name != nullptr) CopyName(t.provider, name);
  return 0;
}

std::uint16_t GetTmcHealth() {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.tmcHealth;
}

std::int32_t GetRdsHealth() {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.rdsHealth;
}

// The tuner starts anew off any station; the scenario says when it is ready again.
std::int32_t ReInit(std::int32_t value) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  LogLocked(t, "ReInit " + std::to_string(value));
  // The station list survives, so a later seek or search finds the same stations again.
  MoveLocked(t, 0);
  return 0;
}

std::int32_t SetParam(std::int32_t name, std::int32_t value) {
  Log("SetParam " + std::to_string(name) + " " + std::to_string(value));
  return 0;
}

// ---- the scenario's player ----

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole text must be a number: "12a" fails. Base 0 accepts prefixes, so "0x1F" is 31 and "010"
// is 8. The value may be overwritten even when the result is false.
bool ToNumber(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 0);
  return end != nullptr && *end == 0;
}

// The line after its first `count` words, without the blanks around it. The words are skipped in
// order: searching for a word's text would stop early where it also occurs inside an earlier word.
std::string RestAfterWords(const std::string& line, std::size_t count) {
  constexpr const char* kBlanks = " \t\r\n";
  // For "  name Radio  Eins " and count 1, the position moves from "name" to "Radio", and the
  // result is "Radio  Eins" with its inner blanks kept.
  std::size_t at = line.find_first_not_of(kBlanks);
  for (std::size_t i = 0; i < count && at != std::string::npos; ++i) {
    at = line.find_first_of(kBlanks, at);
    if (at != std::string::npos) at = line.find_first_not_of(kBlanks, at);
  }
  // Reached when the line has no more than count words; a bare "name" step thus clears the station
  // name.
  if (at == std::string::npos) return {};
  return line.substr(at, line.find_last_not_of(kBlanks) + 1 - at);
}

// False when the player is to stop.
bool PlayLine(const std::string& raw, ce::HANDLE stop) {
  // Anything after '#' is dropped; without one, find returns npos and the whole line is kept.
  const std::string line = raw.substr(0, raw.find('#'));
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return true;
  long long a = 0;
  long long b = 0;
  const std::string& step = w[0];
  if (step == "wait" && w.size() == 2 && ToNumber(w[1], a) && a >= 0) {
    // The stop event doubles as the timer: a timeout means play on, a signal means stop. This is
    // the one place where a stop is noticed, so steps up to the next wait still run.
    return ce::WaitForSingleObject(stop, static_cast<ce::DWORD>(a)) == ce::WAIT_TIMEOUT;
  }
  if (step == "station") {
    gpstmcdll::Station station;
    if (!gpstmcdll::ParseStationLine(line, station)) {
      Log("bad scenario line: " + line);
      return true;
    }
    Tuner& t = TheTuner();
    std::lock_guard<std::mutex> guard(t.lock);
    // Adds to the list without touching the current reception: a station at the tuned frequency
    // takes effect at the next move there.
    t.stations.push_back(station);
  } else if (step == "ready") {
    gpstmcdll::Post(gpstmc::kMsgReady, 0, 0);
  } else if (step == "lost") {
    gpstmcdll::Post(gpstmc::kMsgStationLost, 0, 0);
  } else if (step == "tune" && w.size() == 2 && ToNumber(w[1], a)) {
    // The state is changed before the message is posted, so whoever reacts to it reads the new
    // frequency. The name step keeps the same order.
    gpstmcdll::SetFrequency(static_cast<std::uint32_t>(a));
    gpstmcdll::Post(gpstmc::kMsgTuning, 0, 0);
  } else if (step == "name") {
    gpstmcdll::SetStationName(ce::FromUtf8(RestAfterWords(line, 1)));
    gpstmcdll::Post(gpstmc::kMsgStationName, 0, 0);
  } else if (step == "provider") {
    gpstmcdll::SetProvider(ce::FromUtf8(RestAfterWords(line, 1)));
  } else if (step == "health" && w.size() == 3 && ToNumber(w[1], a) && ToNumber(w[2], b)) {
    // Posts nothing: the new values show when the health is next asked for, and last until the
    // tuner moves.
    gpstmcdll::SetHealth(static_cast<std::uint16_t>(a), static_cast<std::int32_t>(b));
  } else if (step == "tmc") {
    GpsTmcMessage message;
    // A line without a notice field counts as 4. Only 5 selects the other message.
    int notice = 4;
    if (gpstmcdll::ParseTmcFields(RestAfterWords(line, 1), message, notice)) {
      // Stored before the post, as the receiving side needs the id to find the record.
      const ce::LPARAM id = gpstmcdll::AddMessage(message);
      gpstmcdll::Post(notice == 5 ? gpstmc::kMsgTmcDataOther : gpstmc::kMsgTmcData, 0, id);
    } else {
      Log("bad tmc line: " + line);
    }
  } else if (step == "cancel" && w.size() == 2 && ToNumber(w[1], a)) {
    gpstmcdll::Post(gpstmc::kMsgTmcCancel, static_cast<ce::WPARAM>(a & 0xFFFF), 0);
  } else if (step == "devchange" && w.size() == 2 && ToNumber(w[1], a)) {
    gpstmcdll::Post(gpstmc::kMsgDeviceChange, static_cast<ce::WPARAM>(a), 0);
  } else {
    // Also reached by known steps with a wrong number of words or a malformed number. The line is
    // logged and the play goes on.
    Log("bad scenario line: " + line);
  }
  return true;
}

// Expects that StopPlayer has run: assigning to a thread object that is still joinable ends the
// program. A scenario that cannot be opened is logged and no thread starts.
void StartPlayer(const std::string& scenario) {
  std::ifstream in(scenario);
  if (!in) {
    Log("no scenario " + scenario);
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Tuner& t = TheTuner();
  // A manual-reset event stays signalled, so a stop that comes between two waits is seen at the
  // next one.
  ce::HANDLE stop = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
  std::lock_guard<std::mutex> guard(t.lock);
  t.stop = stop;
  // The lines and the handle are captured by value, because the thread outlives this call and
  // StopPlayer clears the shared handle. Its first step that needs the lock waits until this
  // function returns.
  t.player = std::thread([lines, stop] {
    for (const std::string& line : lines) {
      if (!PlayLine(line, stop)) return;
    }
  });
}

// Safe to repeat: a second call finds neither thread nor event. It must not run on the player's
// own thread, which would then join itself.
void StopPlayer() {
  Tuner& t = TheTuner();
  std::thread player;
  ce::HANDLE stop = nullptr;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    // Taken out under the lock but joined after it is released, since the player needs the lock to
    // finish its current step.
    player = std::move(t.player);
    stop = t.stop;
    t.stop = nullptr;
  }
  if (stop != nullptr) ce::SetEvent(stop);
  if (player.joinable()) player.join();
  // Closed after the join, because the player may wait on the handle until it ends.
  if (stop != nullptr) ce::CloseHandle(stop);
}

// Erases the signature; the caller has to cast back to the exact function type before calling.
template <typename F>
ce::FARPROC Export(F f) {
  return reinterpret_cast<ce::FARPROC>(f);
}

}  // namespace

namespace gpstmcdll {

void Reset() {
  // Stopped first, or a step still running could refill what is cleared below. The message counter
  // is not reset, so an id posted earlier cannot fetch a newer record.
  StopPlayer();
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  t.stations.clear();
  t.frequency = 0;
  t.tmcHealth = 0;
  t.rdsHealth = 0;
  t.stationName.clear();
  t.provider.clear();
  t.messages.clear();
  t.log.clear();
  t.logFile.clear();
  t.window = nullptr;
}

void SetStations(const std::vector<Station>& stations) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  // Replaces the whole list; health and name at the current frequency stay as they are until the
  // next move.
  t.stations = stations;
}

void SetFrequency(std::uint32_t frequency) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  MoveLocked(t, frequency);
}

std::uint32_t GetFrequency() {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.frequency;
}

// Overrides what the current station brought, until MoveLocked sets both values again.
void SetHealth(std::uint16_t tmcHealth, std::int32_t rdsHealth) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  t.tmcHealth = tmcHealth;
  t.rdsHealth = rdsHealth;
}

void SetStationName(const std::u16string& name) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  // Cut to the length that CopyName hands out.
  t.stationName = name.substr(0, gpstmc::kNameChars);
}

void SetProvider(const std::u16string& name) {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  t.provider = name.substr(0, gpstmc::kNameChars);
}

// The record always has kRecordBytes bytes, zero where Write leaves them, because ReadTmcData
// copies that many.
ce::LPARAM AddMessage(const GpsTmcMessage& message) {
  std::vector<std::uint8_t> bytes(gpstmc::kRecordBytes, 0);
  message.Write(bytes.data());
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  const ce::LPARAM id = t.nextMessage++;
  t.messages[id] = std::move(bytes);
  return id;
}

// Without a window the message is dropped, not queued, and the result is false.
bool Post(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  ce::HWND window = nullptr;
  {
    Tuner& t = TheTuner();
    std::lock_guard<std::mutex> guard(t.lock);
    window = t.window;
  }
  return window != nullptr && ce::PostMessage(window, message, wParam, lParam);
}

// Returns a copy, so the caller can go through it while the player keeps logging.
std::vector<std::string> GetLog() {
  Tuner& t = TheTuner();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.log;
}

// Reads for example "station 917 4 0 Radio Eins"; the name may be missing. The numbers are all
// checked before the first assignment, so a bad line leaves the station unchanged.
bool ParseStationLine(const std::string& line, Station& station) {
  const std::vector<std::string> w = Words(line);
  long long frequency = 0;
  long long tmcHealth = 0;
  long long rdsHealth = 0;
  if (w.size() < 4 || w[0] != "station" || !ToNumber(w[1], frequency) || !ToNumber(w[2], tmcHealth) ||
      !ToNumber(w[3], rdsHealth)) {
    return false;
  }
  station.frequency = static_cast<std::uint32_t>(frequency);
  station.tmcHealth = static_cast<std::uint16_t>(tmcHealth);
  station.rdsHealth = static_cast<std::int32_t>(rdsHealth);
  station.name = ce::FromUtf8(RestAfterWords(line, 4));
  return true;
}

// Reads blank-separated name=value fields in any order, for example "ltn=1 loc=500
// events=101:0,802:3". Absent fields keep what the caller put there. On false the message may be
// partly filled and should be discarded, as PlayLine does.
bool ParseTmcFields(const std::string& fields, GpsTmcMessage& m, int& notice) {
  for (const std::string& field : Words(fields)) {
    const std::size_t eq = field.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    long long v = 0;
    if (name == "events") {
      std::istringstream list(value);
      int i = 0;
      for (std::string item; std::getline(list, item, ',');) {
        long long code = 0;
        long long quantifier = 0;
        const std::size_t colon = item.find(':');
        // Each item needs its colon, even with a quantifier of 0, and one item more than kEvents
        // rejects the whole line.
        if (i >= GpsTmcMessage::kEvents || colon == std::string::npos || !ToNumber(item.substr(0, colon), code) ||
            !ToNumber(item.substr(colon + 1), quantifier)) {
          return false;
        }
        m.events[i].code = static_cast<std::uint16_t>(code);
        m.events[i].quantifier = static_cast<std::uint16_t>(quantifier);
        ++i;
      }
    } else if (name == "start" || name == "stop") {
      unsigned month = 0, day = 0, hour = 0, minute = 0;
      char end = 0;
      // The final %c catches trailing text: "3-15-8:30" converts four items and passes,
      // "3-15-8:30x" converts five and fails.
      if (std::sscanf(value.c_str(), "%u-%u-%u:%u%c", &month, &day, &hour, &minute, &end) != 4) return false;
      GpsTmcMessage::Time& t = name == "start" ? m.start : m.stop;
      t = {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(hour),
           static_cast<std::uint8_t>(minute)};
    } else {
      if (!ToNumber(value, v)) return false;
      // Keeps the low eight bits: 256 becomes 0.
      const auto byte = static_cast<std::uint8_t>(v);
      if (name == "ltc") {
        m.country = byte;
      } else if (name == "ltn") {
        m.tableNumber = byte;
      } else if (name == "loc") {
        m.location = static_cast<std::uint16_t>(v);
      } else if (name == "ext") {
        m.extent = byte;
      } else if (name == "dir") {
        m.direction = static_cast<std::int8_t>(v);
      } else if (name == "letter") {
        m.letterCode = byte;
      } else if (name == "dur") {
        m.durationCode = byte;
      } else if (name == "kind") {
        m.serviceKind = byte;
      } else if (name == "aux") {
        m.auxiliary = byte;
      } else if (name == "notice") {
        // Goes back to the caller, not into the record: it chooses the window message to post.
        notice = static_cast<int>(v);
      } else {
        // An unknown name fails the whole line, so a misspelt field ends up in the log.
        return false;
      }
    }
  }
  return true;
}

}  // namespace gpstmcdll

void RegisterGpsTmcDll() {
  ce::LibraryModule module;
  module.exports = {
      {u"GpsTmc_InitV4", Export(&InitV4)},
      {u"GpsTmc_Uninit", Export(&Uninit)},
      {u"GpsTmc_GetTunerFrequency", Export(&GetTunerFrequency)},
      {u"GpsTmc_DefineValidLtns", Export(&DefineValidLtns)},
      {u"GpsTmc_SetStationFilter", Export(&SetStationFilter)},
      {u"GpsTmc_ControlTuner", Export(&ControlTuner)},
      {u"GpsTmc_GetRdsStation", Export(&GetRdsStation)},
      {u"GpsTmc_GetRadiotext", Export(&GetRadiotext)},
      {u"GpsTmc_ReadTmcData", Export(&ReadTmcData)},
      {u"GpsTmc_GetSvcProvider", Export(&GetSvcProvider)},
      {u"GpsTmc_GetTmcHealth", Export(&GetTmcHealth)},
      {u"GpsTmc_GetRdsHealth", Export(&GetRdsHealth)},
      {u"GpsTmc_ReInit", Export(&ReInit)},
      {u"GpsTmc_SetParam", Export(&SetParam)},
  };
  // Unloading ends the player's thread and closes its event; the rest of the tuner state remains.
  module.unload = &StopPlayer;
  ce::RegisterLibraryModule(u"gpstmc.dll", std::move(module));
}

/*
 * Runs the receiver's life cycle and turns the library's window messages into work. Open creates
 * the hidden window, hands it to the library and starts the timer; messages then arrive through
 * ReceiverWindowProc and OnMessage. Traffic data is converted into heap records that collect in
 * pending_ until FlushMessages filters them and passes them on, while tuning and station changes
 * go to the listener at once through Notify. The last good frequency is kept in the settings, so
 * that RestoreLastStation can tune back to it when the library reports that it is ready.
 */
#include "devices/tmc/RdsTmcReceiver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/NavEngineHost.h"
#include "app/TmcInputAdapter.h"
#include "app/TmcNotification.h"
#include "devices/tmc/GpsTmcMessage.h"
#include "engine/DateTime.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "navengine/NavEngine.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/Windows.h"
#include "search/SearchServiceHolder.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

constexpr const ce::WCHAR* kWindowClass = u"GnsRdsTmcDevicePd";
const String kSection("CommonSettings");

// The window answers 1 to everything and hands nothing to the default procedure.
ce::LRESULT ReceiverWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  // The receiver passed to CreateWindowEx is stored in the window's user data here. Messages that
  // come earlier find null there and are only answered.
  if (message == ce::WM_CREATE) {
    const auto* create = reinterpret_cast<const ce::CREATESTRUCT*>(lParam);
    if (create != nullptr) {
      ce::SetWindowLongPtr(window, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(create->lpCreateParams));
    }
    return 1;
  }
  auto* receiver = reinterpret_cast<RdsTmcReceiver*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
  if (receiver != nullptr) receiver->OnMessage(message, wParam, lParam);
  return 1;
}

// A name of the library's fixed buffer: it may fill every unit, so the terminator is optional.
std::string NarrowName(const char16_t* units, int capacity) {
  int length = 0;
  while (length < capacity && units[length] != 0) ++length;
  if (length == 0) return {};
  // Sized at four bytes per unit for kNameChars units, 4 * 9 + 1 = 37, so `capacity` must not
  // exceed kNameChars. A failed conversion returns 0 and gives an empty name.
  char out[4 * gpstmc::kNameChars + 1] = {};
  const int written = ce::WideCharToMultiByte(ce::CP_ACP, 0, units, length, out, sizeof(out) - 1, nullptr, nullptr);
  return std::string(out, written > 0 ? static_cast<std::size_t>(written) : 0);
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // 8-bit letters above 127 can have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

RdsTmcReceiver::RdsTmcReceiver(std::vector<std::uint16_t> tables, SettingsStore* settings)
    : tables_(std::move(tables)), settings_(settings) {
  std::fill(std::begin(history_), std::end(history_), std::uint16_t{100});
  // The result is not needed: without the library the entry points stay null, the helpers answer 0
  // or empty text, and Open returns false.
  library_.Load();
}

RdsTmcReceiver::~RdsTmcReceiver() {
  // The timer and the window both hold a pointer to this object, so they go before its members do.
  // Records that were never flushed still belong to the receiver.
  if (timerRegistered_) TimerManager::Instance()->Remove(&timer_);
  if (window_ != nullptr) ce::DestroyWindow(window_);
  for (TmcMessageRecord* record : pending_) delete record;
}

std::vector<std::uint16_t> RdsTmcReceiver::CollectTables(NavEngineHost* host) {
  std::vector<std::uint16_t> tables;
  NavEngine* engine = host != nullptr ? host->GetEngine() : nullptr;
  SearchServiceHolder* search = engine != nullptr ? engine->GetSearchService() : nullptr;
  if (search == nullptr) return tables;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> entries;
  search->CollectCountrySubEntries(entries);
  // Packs country 1 and table 17 as 0x1101.
  for (const auto& [country, table] : entries) tables.push_back(static_cast<std::uint16_t>(country | (table << 8)));
  return tables;
}

// ---- settings ----

SettingsStore* RdsTmcReceiver::Settings() const {
  if (settings_ != nullptr) return settings_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

bool RdsTmcReceiver::ReadSetting(const char16_t* name, std::uint32_t& value, std::uint32_t defaultValue) {
  // Set first, so that the caller has a usable value even when there is no store and the result is
  // false.
  value = defaultValue;
  SettingsStore* store = Settings();
  return store != nullptr && store->ReadDword(kSection, String(name), value, defaultValue);
}

std::string RdsTmcReceiver::ReadText(const char16_t* name, const char* defaultValue) {
  SettingsStore* store = Settings();
  String value(defaultValue);
  if (store != nullptr) store->ReadString(kSection, String(name), value, String(defaultValue));
  // The setting is converted to 8-bit text, whatever encoding the store answered in.
  const String narrow(kEncodingNarrow, value);
  const char* text = narrow.GetNarrow();
  return text != nullptr ? text : "";
}

// Case is ignored. "COM3" gives 3 and "com3_record" gives 0x103; text that fits no form, such as
// "com9" or "com10", falls back to port 1.
std::uint16_t RdsTmcReceiver::PortFromText(const std::string& text) {
  const std::string port = Lower(text);
  if (port == "simulation") return gpstmc::kSimulationPort;
  if (port == "simulation_record") return gpstmc::kSimulationPort | gpstmc::kRecordFlag;
  if (port.size() >= 4 && port.compare(0, 3, "com") == 0 && port[3] >= '1' && port[3] <= '8') {
    const auto number = static_cast<std::uint16_t>(port[3] - '0');
    if (port.size() == 4) return number;
    if (port.compare(4, std::string::npos, "_record") == 0) return number | gpstmc::kRecordFlag;
  }
  return 1;
}

std::uint16_t RdsTmcReceiver::GetPort() { return PortFromText(ReadText(u"RdsTmcPort", "com1")); }

int RdsTmcReceiver::GetMode() {
  const std::string mode = Lower(ReadText(u"RdsTmcMode", "auto"));
  if (mode == "halfautomatic") return kHalfAutomatic;
  if (mode == "manual") return kManual;
  return kAuto;
}

int RdsTmcReceiver::GetSelection() {
  std::uint32_t selection = 2;
  ReadSetting(u"RdsTmcSelection", selection, 2);
  // Any stored value above 1 counts as 2, so callers need to handle just 0, 1 and 2.
  return selection <= 1 ? static_cast<int>(selection) : 2;
}

// ---- library ----

std::int32_t RdsTmcReceiver::TmcHealth() const {
  if (library_.GetTmcHealth == nullptr) return 0;
  const std::uint16_t h = library_.GetTmcHealth();
  // Values outside 1 to 4 become 0, the same answer as without the entry point.
  return h >= 1 && h <= 4 ? h : 0;
}

std::int16_t RdsTmcReceiver::RdsHealth() const {
  return library_.GetRdsHealth != nullptr ? static_cast<std::int16_t>(10 * library_.GetRdsHealth()) : 0;
}

std::uint32_t RdsTmcReceiver::Frequency() const {
  // Stays 0 when the entry point is missing; SaveLastStation takes 0 as no frequency.
  std::uint32_t frequency = 0;
  if (library_.GetTunerFrequency != nullptr) library_.GetTunerFrequency(&frequency);
  return frequency;
}

std::uint8_t RdsTmcReceiver::Control(std::uint32_t command, std::uint32_t parameter) {
  if (library_.ControlTuner == nullptr) return 0;
  return static_cast<std::uint8_t>(library_.ControlTuner(command, parameter));
}

// ---- open and close ----

bool RdsTmcReceiver::Open(TmcInputListener* listener) {
  lastMessage_.SetToLocalNow();
  listener_ = listener;
  if (window_ == nullptr) {
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = ReceiverWindowProc;
    wc.hInstance = ThreadBinding::ModuleInstance();
    wc.lpszClassName = kWindowClass;
    // Close destroys the window but leaves the class registered, so a reopen finds it already
    // there and must carry on.
    if (ce::RegisterClass(&wc) != 0 || ce::GetLastError() == ce::ERROR_CLASS_ALREADY_EXISTS) {
      window_ = ce::CreateWindowEx(0, kWindowClass, kWindowClass, 0, 0, 0, 0, 0, nullptr, nullptr,
                                   ThreadBinding::ModuleInstance(), this);
    }
  }
  if (library_.InitV4 == nullptr) return false;
  // The window has to exist by now, because the library posts its messages to it. Any result but 0
  // means failure, and the timer is then not started.
  if (library_.InitV4(window_, GetPort(), gpstmc::kBaud, gpstmc::kInitFlags) != 0) {
    open_ = 0;
    return false;
  }
  open_ = 1;
  if (timerRegistered_) return false;
  timerRegistered_ = TimerManager::Instance()->Add(&timer_);
  return timerRegistered_;
}

bool RdsTmcReceiver::Close() {
  // Comes first because it reads the frequency through the library, which Uninit shuts down. The
  // window goes after Uninit, so the library has its target for as long as it runs.
  SaveLastStation();
  if (timerRegistered_) TimerManager::Instance()->Remove(&timer_);
  timerRegistered_ = false;
  if (library_.Uninit != nullptr) library_.Uninit();
  if (window_ != nullptr) ce::DestroyWindow(window_);
  window_ = nullptr;
  // A closed receiver is not open any more: the screens ask, and a reopen starts from here.
  open_ = 0;
  return true;
}

void RdsTmcReceiver::ReInitIfFound() {
  if (stationFound_ != 0) ReInit();
}

void RdsTmcReceiver::ReInit() {
  // Saved before the restart, while the tuner still has its frequency; RestoreLastStation reads
  // the setting back on kMsgReady.
  SaveLastStation();
  if (library_.ReInit == nullptr) return;
  seekStart_ = 0;
  library_.ReInit(0);
}

// Handles kMsgReady. A saved frequency is tuned directly, for example 1013 for 101.3 MHz; without
// one, the tuner searches from the start of the band.
void RdsTmcReceiver::RestoreLastStation() {
  if (library_.DefineValidLtns == nullptr || library_.SetStationFilter == nullptr ||
      library_.ControlTuner == nullptr || library_.ReInit == nullptr) {
    return;
  }
  library_.SetStationFilter(0, 0);
  if (library_.SetParam != nullptr) library_.SetParam(64, 3);
  std::uint32_t last = 0;
  ReadSetting(u"LastValidRdsTmcStation", last, 0);
  if (last != 0) {
    Control(gpstmc::kTune, last);
  } else {
    Control(gpstmc::kSearch, 0);
  }
  open_ = 1;
  // The flag limits kFound to one notice until OnStationLost clears it, however often the library
  // reports ready.
  if (stationFound_ == 0) {
    stationFound_ = 1;
    Notify(TmcNotification::kFound, std::string(), 0, 0);
  }
  // Makes the next traffic message check its location table again, as the station may have
  // changed.
  tableMatched_ = 0;
}

void RdsTmcReceiver::SaveLastStation() {
  // Outside manual mode a station that is not good must not replace the last one that was. In
  // manual mode the user's choice is saved whatever its quality.
  if (!IsStationGood(GetSelection()) && GetMode() != kManual) return;
  const std::uint32_t frequency = Frequency();
  // A stored 0 would read as "no station" in RestoreLastStation and start a search.
  if (frequency == 0) return;
  if (SettingsStore* store = Settings()) store->WriteDword(kSection, String(u"LastValidRdsTmcStation"), frequency);
}

void RdsTmcReceiver::OnStationLost() {
  // Reports a loss once, and only after a station was reported as found.
  if (stationFound_ == 0) return;
  stationFound_ = 0;
  Notify(TmcNotification::kLost, std::string(), 0, 0);
}

// ---- messages of the window ----

void RdsTmcReceiver::OnMessage(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  switch (message) {
    case gpstmc::kMsgTuning:
      OnTuning(static_cast<std::uint8_t>(wParam & 0xFF));
      break;
    case gpstmc::kMsgStationLost:
      ReInit();
      OnStationLost();
      break;
    case gpstmc::kMsgReady:
      RestoreLastStation();
      break;
    case gpstmc::kMsgTmcData:
      OnTmcData(lParam, TmcNotification::kMessage);
      break;
    case gpstmc::kMsgTmcDataOther:
      OnTmcData(lParam, TmcNotification::kMessageOther);
      break;
    case gpstmc::kMsgTmcCancel:
      OnTmcCancel(static_cast<std::uint16_t>(wParam & 0xFFFF));
      break;
    case gpstmc::kMsgStationName:
      OnStationName();
      break;
    case gpstmc::kMsgDeviceChange:
      if (wParam != gpstmc::kDeviceArrival && wParam != gpstmc::kDeviceRemoveComplete) ReInit();
      break;
    default:
      break;
  }
}

std::string RdsTmcReceiver::SkinText(int id) const {
  SkinManager* skin = SkinManager::Instance();
  const char* text = skin != nullptr ? skin->GetText(id) : nullptr;
  return text != nullptr ? text : "";
}

std::string RdsTmcReceiver::FormatStationText() const {
  // The frequency is in units of 100 kHz: 1013 is shown as 101.30. A long unit text is cut to fit
  // the buffer.
  const double megahertz = Frequency() * 0.1;
  SkinManager* skin = SkinManager::Instance();
  const char* unit = skin != nullptr ? skin->GetText(20192) : nullptr;
  char buffer[96];
  if (unit != nullptr) {
    std::snprintf(buffer, sizeof(buffer), "^n^%.2f %s", megahertz, unit);
  } else {
    std::snprintf(buffer, sizeof(buffer), "^n^%.2f", megahertz);
  }
  return buffer;
}

std::string RdsTmcReceiver::StationName() const {
  if (library_.GetRdsStation == nullptr) return {};
  std::uint8_t block[8] = {};
  // Zeroed, so that a call that writes nothing yields an empty name, for which OnStationName shows
  // skin text 20193 instead.
  char16_t name[gpstmc::kNameChars] = {};
  library_.GetRdsStation(block, name);
  return NarrowName(name, gpstmc::kNameChars);
}

void RdsTmcReceiver::Notify(std::int32_t id, const std::string& text, std::int32_t tmcHealth, std::int16_t rdsHealth) {
  if (listener_ == nullptr) return;
  // Lives only for the duration of the call, so a listener must not keep its address.
  const TmcNotification notification(id, text, tmcHealth, rdsHealth);
  listener_->OnStationInfo(notification);
}

void RdsTmcReceiver::NotifyStation(const std::string& text) {
  Notify(TmcNotification::kStation, text, TmcHealth(), RdsHealth());
}

void RdsTmcReceiver::OnTuning(std::uint8_t flag) {
  NotifyStation(SkinText(20193) + FormatStationText());
  // With selection 2, a set flag moves the search on in the direction last used; the other
  // selections only get the status text.
  if (flag != 0 && GetSelection() == 2) AdvanceSearch(lastDirection_);
}

void RdsTmcReceiver::OnStationName() {
  if (library_.GetRdsStation == nullptr) return;
  const std::string name = StationName();
  NotifyStation((name.empty() ? SkinText(20193) : name) + FormatStationText());
}

// ---- messages ----

void RdsTmcReceiver::OnTmcData(ce::LPARAM id, std::int32_t notification) {
  // GetSvcProvider is tested here because ConvertTmcMessage calls it without a check. The notice
  // below is sent even when no record could be read.
  if (library_.ReadTmcData != nullptr && library_.GetSvcProvider != nullptr) {
    std::uint8_t bytes[gpstmc::kRecordBytes] = {};
    library_.ReadTmcData(id, bytes);
    auto* record = new TmcMessageRecord;
    CalendarTime now;
    now.SetToLocalNow();
    ConvertTmcMessage(GpsTmcMessage::Read(bytes), now, *record);
    pending_.push_back(record);
  }
  Notify(notification, std::string(), TmcHealth(), RdsHealth());
}

void RdsTmcReceiver::SetProviderName(TmcMessageRecord& record, const std::string& name) {
  const std::size_t length = std::min<std::size_t>(name.size(), TmcMessageRecord::kNameSize - 1);
  std::memcpy(record.name, name.data(), length);
  record.name[length] = 0;
}

// Besides filling the record, this updates lastMessage_ and may run the location table check.
// GetSvcProvider must be bound.
void RdsTmcReceiver::ConvertTmcMessage(const GpsTmcMessage& m, const CalendarTime& now, TmcMessageRecord& record) {
  record.ltc = m.country;
  record.le = m.extent;
  record.ltn = m.tableNumber;
  // Keeps the bit pattern: a direction of -1 is stored as 255.
  record.ld = static_cast<std::uint8_t>(m.direction);
  record.loc = m.location;
  for (const GpsTmcMessage::Event& e : m.events) {
    if (e.code == 0) break;
    TmcEventEntry entry;
    entry.ec = e.code;
    entry.eq = e.quantifier;
    entry.receiverValue1 = static_cast<std::int32_t>(e.extra1);
    // Labels run from 0 to 12, and -1 stands for none: 13 becomes -1.
    entry.receiverValue2 = e.label >= 0 && e.label <= 12 ? e.label : -1;
    entry.receiverValue3 = e.extra2;
    record.events.Add(entry);
  }
  lastMessage_ = now;

  // The message's times have no year, so the arrival year is used. An unusable start, such as
  // month 0, is replaced by the arrival time.
  const auto year = static_cast<std::uint16_t>(now.year);
  DateTime start(year, m.start.month, m.start.day, m.start.hour, m.start.minute, 0);
  if (!start.IsValid()) {
    start = DateTime(year, static_cast<std::uint8_t>(now.month), static_cast<std::uint8_t>(now.day),
                     static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
                     static_cast<std::uint8_t>(now.second));
  }
  record.crt = start;
  // The stop date carries no year. One that is not after the start has wrapped into the next
  // year. A stop time after the start is kept too: dropping it would make the message expire by
  // its duration code instead of at its real end.
  DateTime stop(year, m.stop.month, m.stop.day, m.stop.hour, m.stop.minute, 0);
  if (stop.IsValid()) {
    // With a start on 30 December and a stop on 2 January, the stop first falls before the start
    // and is moved to the next year. It is then validated again, since 29 February may not exist
    // there; if it fails, ext is left unset.
    if (DateTime::IsBeforeOrEqual(stop, start)) stop.year = static_cast<std::uint16_t>(year + 1);
    if (stop.IsValid() && DateTime::IsBeforeOrEqual(start, stop)) record.ext = stop;
  }

  record.bothDirections = m.auxiliary;
  record.durationCode = m.durationCode;
  static constexpr char kLetters[] = {'N', 'U', 'X'};
  // Code 1 gives 'U'; a code of 3 or more leaves the record's own default.
  if (m.letterCode < 3) record.urgency = kLetters[m.letterCode];

  char16_t provider[gpstmc::kNameChars] = {};
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  library_.GetSvcProvider(&a, &b, provider);
  SetProviderName(record, NarrowName(provider, gpstmc::kNameChars));

  // Runs for each message until a table has matched, then rests until RestoreLastStation clears
  // the flag.
  if (tableMatched_ == 0) CheckLocationTable(m.country, m.tableNumber);
  static constexpr std::int32_t kKeys[] = {1, 2, 4};
  // Kind 2 becomes level 4, the value FlushMessages filters on. Unknown kinds count as level 1.
  record.serviceLevel = m.serviceKind < 3 ? kKeys[m.serviceKind] : 1;
}

// A cancellation carries just the location and the withdrawn flag. It queues behind earlier
// messages, so the listener gets them in order of arrival.
void RdsTmcReceiver::OnTmcCancel(std::uint16_t location) {
  auto* record = new TmcMessageRecord;
  record->loc = location;
  record->withdrawn = 1;
  pending_.push_back(record);
}

void RdsTmcReceiver::FlushMessages() {
  if (pending_.empty()) return;
  const int selection = GetSelection();
  // Both rules spare withdrawn records, so a cancellation gets through under every selection.
  auto dropOthers = [](const TmcMessageRecord* r) { return r->serviceLevel != 4 && r->withdrawn == 0; };
  auto dropPremium = [](const TmcMessageRecord* r) { return r->serviceLevel == 4 && r->withdrawn == 0; };
  auto drop = [this](auto rule) {
    // The predicate frees a record as it rejects it, which works because remove_if tests each
    // element once. The pointers left past `end` must not be used, only erased.
    auto end = std::remove_if(pending_.begin(), pending_.end(), [&](TmcMessageRecord* r) {
      if (!rule(r)) return false;
      delete r;
      return true;
    });
    pending_.erase(end, pending_.end());
  };
  // Selection 0 keeps only level 4, and selection 1 keeps everything else. Selection 2 keeps all
  // levels in manual mode or while accepting_ is set, and otherwise only level 4.
  if (selection == 0 || (selection == 2 && accepting_ == 0 && GetMode() != kManual)) {
    drop(dropOthers);
  } else if (selection == 1) {
    drop(dropPremium);
  }
  if (listener_ != nullptr) {
    // The listener takes over the records, as clear() below drops just the pointers. Without a
    // listener they are deleted here. The list may be empty if the filter dropped everything.
    listener_->OnData(&pending_);
  } else {
    for (TmcMessageRecord* record : pending_) delete record;
  }
  pending_.clear();
  // Counts batches up to kShortBatches and stays there, so 5 means "5 or more". A call with
  // nothing pending returns earlier and is not counted.
  batchesDelivered_ = std::min(batchesDelivered_ + 1, kShortBatches);
}

/*
 * Keeps the connection settings and runs the worker that carries them out. Load and Save move the
 * settings between the members, the registry and the settings store. Connect, Disconnect and
 * CheckConnection mostly just set request flags and may wake the worker; Step, one pass of the
 * worker, turns the flags into events for the connection set-up. Dialer events arrive through
 * OnValue, and HandleDialerEvent decides between a quiet redial and telling the listeners.
 * Initialise must create the dialers and the worker before a connection can be made, and Release
 * takes them down in a fixed order.
 */
#include "devices/connection/DeviceCommSettings.h"

#include <algorithm>
#include <cstring>

#include "devices/connection/BearerDialer.h"
#include "devices/connection/CellularDialer.h"
#include "devices/connection/ConnRegKey.h"
#include "devices/connection/INetAutoConfig.h"
#include "devices/connection/RasDialer.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/ModemStatusListener.h"
#include "foundation/SettingsStore.h"
#include "foundation/Thread.h"
#include "platform/Clock.h"
#include "platform/RasService.h"
#include "skin/ValueListener.h"

namespace {

// In bytes: a text read by ReadCommText is cut to 512 UTF-16 characters.
constexpr std::size_t kMaxValueBytes = 1024;
constexpr ce::DWORD kMaxSubKeyName = 256;

// The platform number decides where an entry keeps its modem init string: in the phone number on
// these platforms, in the DevCfg value on those of UsesDevCfg. The two sets do not overlap, and a
// platform in neither yields no init string.
bool HasRadioLayer(int platform) { return platform == 2 || platform == 3 || platform == 9 || platform == 10; }
bool UsesDevCfg(int platform) { return platform == 1 || platform == 4 || platform == 7; }
bool AutoConfigPlatform(int platform) { return platform == 3 || platform == 9 || platform == 10; }

// The entry's device configuration, cut to the size the platform's driver keeps.
bool ReadDevCfg(const String& entryName, bool noConnMgr, std::vector<ce::BYTE>& blob) {
  const int platform = GetPlatformId();
  if (!UsesDevCfg(platform) || entryName.IsEmpty()) return false;
  const std::uint32_t size = platform == 1 && noConnMgr ? DeviceCommSettings::kShortDevCfgBytes
                                                        : DeviceCommSettings::kDevCfgBytes;
  ConnRegKey entry;
  std::vector<ce::BYTE> data;
  if (!entry.Open(ce::HKEY_CURRENT_USER, std::u16string(DeviceCommSettings::kRasBookKey) + u"\\" + entryName.GetWide()) ||
      !entry.Read(u"DevCfg", data)) {
    return false;
  }
  // The blob has the full size whatever the registry held: a shorter value is padded with zeros
  // and a longer one is cut, so the fixed offsets used by the callers stay inside it.
  blob.assign(size, 0);
  std::memcpy(blob.data(), data.data(), std::min<std::size_t>(size, data.size()));
  return true;
}

// Reads four bytes, lowest first: 00 C2 01 00 gives 0x0001C200, which is 115200. The caller must
// make sure that at + 3 lies inside the blob.
std::uint32_t Word(const std::vector<ce::BYTE>& blob, std::uint32_t at) {
  return static_cast<std::uint32_t>(blob[at]) | static_cast<std::uint32_t>(blob[at + 1]) << 8 |
         static_cast<std::uint32_t>(blob[at + 2]) << 16 | static_cast<std::uint32_t>(blob[at + 3]) << 24;
}

// An empty text may mean a missing value or an empty one; found tells them apart, which Load needs
// for AKOConnectionName.
String ReadCommText(const ConnRegKey& key, const char16_t* name, bool& found) {
  std::u16string text;
  found = key.ReadText(name, text);
  if (text.size() > kMaxValueBytes / 2) text.resize(kMaxValueBytes / 2);
  return String(text.c_str());
}

// An empty text removes the value instead of storing an empty one.
void WriteCommText(ConnRegKey& key, const char16_t* name, const String& text) {
  if (text.IsEmpty()) {
    key.DeleteValue(name);
  } else {
    key.SetText(name, text.GetWide());
  }
}

}  // namespace

DeviceCommSettings::DeviceCommSettings(SettingsStore& store, const String& settingsFolder)
    : store_(store), autoConfig_(std::make_unique<INetAutoConfig>(store, settingsFolder)) {}

DeviceCommSettings::~DeviceCommSettings() { Release(); }

// Returns null when the services or their settings store do not exist yet. The new object still
// needs Initialise before it can dial.
CommSettings* DeviceCommSettings::Create() {
  AppServices* services = AppServices::Get();
  SettingsStore* store = services ? services->GetSettingsStore() : nullptr;
  if (store == nullptr) return nullptr;
  return new DeviceCommSettings(*store, services->GetSettingsFolder());
}

// ---- storage

String DeviceCommSettings::ReadModemInitString(const String& entryName, bool noConnMgr, bool* isGprs) {
  // Set first, so that each early return below reports an entry that is not GPRS.
  if (isGprs) *isGprs = false;
  const int platform = GetPlatformId();
  if (HasRadioLayer(platform)) {
    ce::RASENTRY entry;
    if (!ReadRasEntry(entryName, entry)) return String();
    entry.szLocalPhoneNumber[ce::RAS_MaxPhoneNumber] = 0;
    const std::u16string number(entry.szLocalPhoneNumber);
    const std::u16string prefix = u"~GPRS!";
    // The prefix marks a GPRS entry and the rest is its init string: "~GPRS!internet" gives
    // "internet". A number without the prefix belongs to a dial-up entry and gives an empty
    // string.
    if (number.compare(0, prefix.size(), prefix) != 0) return String();
    if (isGprs) *isGprs = true;
    return String(number.substr(prefix.size()).c_str());
  }
  std::vector<ce::BYTE> blob;
  if (!ReadDevCfg(entryName, noConnMgr, blob)) return String();
  // The init text is 8-bit and ends at its terminator or at the end of the blob.
  std::string text;
  for (std::size_t i = kDevCfgInitText; i < blob.size() && blob[i] != 0; ++i) text.push_back(static_cast<char>(blob[i]));
  String init(kEncodingWide, text.c_str());
  String upper(init);
  upper.MakeUpper();
  // On these platforms an entry counts as GPRS when its init string holds this command in upper or
  // lower case. The search uses a copy, so the string is returned with its own case.
  if (isGprs) *isGprs = upper.Find(u"+CGDCONT") >= 0;
  return init;
}

// When the configuration cannot be read, line keeps its earlier values.
bool DeviceCommSettings::ReadRasLineSettings(const String& entryName, bool noConnMgr, SerialLineSettings& line) {
  std::vector<ce::BYTE> blob;
  if (!ReadDevCfg(entryName, noConnMgr, blob)) return false;
  line.baudRate = Word(blob, kDevCfgBaudRate);
  line.byteSize = blob[kDevCfgByteSize];
  line.parity = blob[kDevCfgParity];
  line.stopBits = blob[kDevCfgStopBits];
  const std::uint32_t flow = Word(blob, kDevCfgFlowFlags);
  // If both flags are set, hardware flow control wins.
  line.flowControl = (flow & kHardwareFlow)   ? SerialLineSettings::kHardware
                     : (flow & kSoftwareFlow) ? SerialLineSettings::kSoftware
                                              : SerialLineSettings::kNone;
  return true;
}

void DeviceCommSettings::Load() {
  LockGuard guard(&lock_);
  {
    ConnRegKey connMgr;
    // Found out first, because the reads of the entries below depend on it for the size of the
    // device configuration.
    connMgrPresent_ = connMgr.Open(ce::HKEY_LOCAL_MACHINE, kConnMgrKey) ? 1 : 0;
  }
  ConnRegKey comm;
  if (!comm.Create(ce::HKEY_CURRENT_USER, kCommKey)) return;
  bool found = false;
  const String ako = ReadCommText(comm, u"AKOConnectionName", found);
  // If this value exists, even empty, it replaces the user's choice: the SIM connection, the GPRS
  // entry and the connection manager are all switched off.
  if (found) {
    connectionName_ = ako;
    simConnection_ = 0;
    gprsConnectionName_ = String();
    gprsInitString_ = String();
    useConnMgr_ = 0;
  } else {
    connectionName_ = ReadCommText(comm, u"ConnectionName", found);
    ce::DWORD number = 0;
    simConnection_ = comm.ReadNumber(u"SimConnection", number) ? static_cast<int>(number) : 0;
    gprsConnectionName_ = ReadCommText(comm, u"GPRSConnectionName", found);
    if (!gprsConnectionName_.IsEmpty()) gprsInitString_ = ReadModemInitString(gprsConnectionName_, connMgrPresent_ == 0, nullptr);
    if (!connectionName_.IsEmpty() && simConnection_ == 0) ReadRasLineSettings(connectionName_, connMgrPresent_ == 0, lineSettings_);
    useConnMgr_ = comm.ReadNumber(u"UseConnMgr", number) ? static_cast<int>(number) : 0;
    gprsAlwaysOn_ = comm.ReadNumber(u"GPRSAlwaysOn", number) && number != 0 ? 1 : 0;
  }
  // Follows the reading of useConnMgr_. On the first load the dialers do not exist yet, so this
  // sets a null pointer and Initialise chooses again.
  ChooseActiveDialer();

  std::uint32_t value = 1;
  store_.ReadDword(String(kSection), String(u"UseAutoConfig"), value, 1);
  // Auto-configuration works only where the radio interface layer can name the network; elsewhere
  // the user's own entries stay, so that saving the settings does not lose them.
  if (value != 0 && AutoConfigPlatform(GetPlatformId())) {
    useAutoConfig_ = 1;
    connectionName_ = String(kAutoConfDialUp);
    gprsConnectionName_ = String(kAutoConfGprs);
    simConnection_ = 0;
  } else {
    useAutoConfig_ = 0;
  }
  store_.ReadDword(String(kSection), String(u"UseCSD"), value, 1);
  useCsd_ = value != 0 ? 1 : 0;
  store_.ReadDword(String(kSection), String(u"UseGPRS"), value, 1);
  useGprs_ = value != 0 ? 1 : 0;
  // With GPRS on, the name in the settings store replaces the one set above; with GPRS off the
  // name is cleared and the set-up is held to dial-up.
  if (useGprs_) {
    gprsActive_ = 1;
    setup_.SetDialUpOnly(false);
    String name;
    store_.ReadString(String(kSection), String(u"GPRSConnection"), name, String());
    gprsConnectionName_ = name;
  } else {
    gprsConnectionName_ = String();
    gprsActive_ = 0;
    setup_.SetDialUpOnly(true);
  }
}

void DeviceCommSettings::Save() {
  // The setters reach this through Restart with lock_ already held, so the lock must let the same
  // thread in twice.
  LockGuard guard(&lock_);
  {
    ConnRegKey comm;
    if (comm.Create(ce::HKEY_CURRENT_USER, kCommKey)) {
      comm.SetText(u"ConnectionName", connectionName_.GetWide());
      comm.SetNumber(u"SimConnection", static_cast<ce::DWORD>(simConnection_.load()));
      WriteCommText(comm, u"GPRSConnectionName", gprsConnectionName_);
      // Load does not read this value back; it takes the init string from the entry itself.
      WriteCommText(comm, u"GPRSInitString", gprsConnectionName_.IsEmpty() ? String() : gprsInitString_);
      comm.SetNumber(u"UseConnMgr", static_cast<ce::DWORD>(useConnMgr_.load()));
      comm.SetNumber(u"GPRSAlwaysOn", gprsAlwaysOn_);
    }
  }
  store_.WriteDword(String(kSection), String(u"UseCSD"), useCsd_);
  store_.WriteDword(String(kSection), String(u"UseAutoConfig"), useAutoConfig_);
  store_.WriteDword(String(kSection), String(u"UseGPRS"), useGprs_);
  store_.WriteString(String(kSection), String(u"GPRSConnection"), gprsConnectionName_);
}

// Sorts the entries into dial-up and GPRS; a null list leaves that kind out. The result is true as
// soon as one sub-key exists, even if it is hidden or of a kind not asked for. An index is written
// only when the chosen entry is found, so the caller must set it beforehand.
bool DeviceCommSettings::ListConnections(std::vector<String>* dialUp, std::vector<String>* gprs, int* dialUpIndex,
                                         int* gprsIndex) {
  ConnRegKey list;
  if (list.Open(ce::HKEY_LOCAL_MACHINE, kConnMgrKey)) {
    connMgrPresent_ = 1;
  } else if (list.Open(ce::HKEY_CURRENT_USER, kRasBookKey)) {
    connMgrPresent_ = 0;
  } else {
    return false;
  }
  String dialUpName;
  String gprsName;
  {
    // The names are copied so that the lock is not held during the registry reads below.
    LockGuard guard(&lock_);
    dialUpName = connectionName_;
    gprsName = gprsConnectionName_;
  }
  bool any = false;
  for (const std::u16string& name : list.SubKeys(kMaxSubKeyName)) {
    any = true;
    // Names beginning with a backquote are the platform's own hidden entries.
    if (name.empty() || name[0] == u'`') continue;
    const String entry(name.c_str());
    bool isGprs = false;
    ReadModemInitString(entry, connMgrPresent_ == 0, &isGprs);
    std::vector<String>* target = isGprs ? gprs : dialUp;
    if (target == nullptr) continue;
    // Taken before the entry is added, so the size is the position it will get: with two entries
    // already in the list, the index is 2.
    if (isGprs && gprsIndex && entry.Compare(gprsName) == 0) *gprsIndex = static_cast<int>(target->size());
    if (!isGprs && dialUpIndex && entry.Compare(dialUpName) == 0) *dialUpIndex = static_cast<int>(target->size());
    target->push_back(entry);
  }
  return any;
}

// ---- the settings operations

bool DeviceCommSettings::Initialise() {
  Load();
  // Each part is created only if it is missing, so a second call reloads the settings and keeps
  // the dialers and the worker.
  if (!rasDialer_) {
    rasDialer_ = std::make_unique<RasDialer>(String(), String(), String(), String(), String(), String());
    cellularDialer_ = std::make_unique<CellularDialer>();
  }
  if (!listening_) {
    AddDialerListener(this);
    listening_ = true;
  }
  // Needed again here: when Load made its choice on the first call, there were no dialers to point
  // to.
  ChooseActiveDialer();
  if (!worker_) worker_ = std::make_unique<Thread>(this);
  if (workerEnabled_) StartWorker();
  return true;
}

// The order matters. Dialer events are cut off first, then the abort ends a modem wait that could
// hold up stopping the worker. Only when the worker is gone does this thread hang up, and the
// dialers must live until then because the set-up calls them through a plain pointer. A second
// call finds nothing left and returns.
void DeviceCommSettings::Release() {
  if (!rasDialer_ && !worker_ && !listening_) return;
  if (listening_) {
    RemoveDialerListener(this);
    listening_ = false;
  }
  if (worker_) {
    dataCall_.Abort();
    worker_->Stop();
    worker_.reset();
  }
  setup_.HandleEvent(ConnectionSetup::kHangUp);
  activeDialer_ = nullptr;
  rasDialer_.reset();
  cellularDialer_.reset();
  setup_.HandleEvent(ConnectionSetup::kReset);
}

void DeviceCommSettings::StartWorker() {
  if (worker_ && !worker_->IsRunning()) worker_->Start();
}

bool DeviceCommSettings::IsWorkerRunning() const { return worker_ && worker_->IsRunning(); }

// The pointer does not own its dialer, so it must be set again whenever useConnMgr_ or the dialers
// change. The choice decides which dialer Connect asks for an existing connection; the set-up is
// started with rasDialer_ in either case.
void DeviceCommSettings::ChooseActiveDialer() {
  activeDialer_ = useConnMgr_ ? static_cast<BearerDialer*>(cellularDialer_.get())
                              : static_cast<BearerDialer*>(rasDialer_.get());
}

void DeviceCommSettings::SetConnectionText2(const String& text) {
  {
    LockGuard guard(&lock_);
    simConnectionText_ = text;
  }
  // Lets a later Initialise start the worker too, in case it does not exist yet at this point.
  workerEnabled_ = 1;
  Load();
  StartWorker();
}

void DeviceCommSettings::AddModemStatusListener(ModemStatusListener* listener) {
  LockGuard guard(&listenersLock_);
  modemStatusListeners_.push_back(listener);
}

void DeviceCommSettings::RemoveModemStatusListener(ModemStatusListener* listener) {
  LockGuard guard(&listenersLock_);
  std::erase(modemStatusListeners_, listener);
}

void DeviceCommSettings::AddConnectionStateListener(ValueListener* listener) {
  LockGuard guard(&listenersLock_);
  connectionStateListeners_.push_back(listener);
}

void DeviceCommSettings::RemoveConnectionStateListener(ValueListener* listener) {
  LockGuard guard(&listenersLock_);
  std::erase(connectionStateListeners_, listener);
}

void DeviceCommSettings::NotifyModemStatus(int code) {
  std::vector<ModemStatusListener*> listeners;
  {
    LockGuard guard(&listenersLock_);
    listeners = modemStatusListeners_;
  }
  // Called on a copy and outside the lock, so a listener may add or remove listeners from its
  // callback. One that is removed meanwhile can still get this call.
  for (ModemStatusListener* listener : listeners) listener->OnModemStatus(code);
}

void DeviceCommSettings::NotifyConnectionState(int state, int error) {
  std::vector<ValueListener*> listeners;
  {
    LockGuard guard(&listenersLock_);
    listeners = connectionStateListeners_;
  }
  for (ValueListener* listener : listeners) listener->OnValue(state, error);
}

// Puts a changed setting into effect. While the set-up is idle the change is just applied and
// saved; in other states the call is hung up first, and Connect then starts again with the new
// value. With sixIsIdle, kUnused counts as idle too.
template <typename Apply>
void DeviceCommSettings::Restart(bool sixIsIdle, bool requestHangUp, Apply apply) {
  const int state = setup_.GetState();
  const bool idle = state == ConnectionSetup::kIdle || (sixIsIdle && state == ConnectionSetup::kUnused);
  if (idle) {
    apply();
    Save();
    return;
  }
  // Cleared before the hang-up, so that the disconnect it causes is not taken for a lost call and
  // redialled. It also makes Connect start a new count of attempts.
  keepConnected_ = 0;
  connectRequested_ = 0;
  // Connect clears this request when it places a new dial. It stays for the worker when Connect
  // returns early, as it does for the SIM connection.
  if (requestHangUp) hangUpRequested_ = 1;
  setup_.HandleEvent(ConnectionSetup::kHangUp);
  apply();
  Save();
  Connect();
}

String DeviceCommSettings::GetConnectionName() {
  LockGuard guard(&lock_);
  return connectionName_;
}

String DeviceCommSettings::GetGprsConnectionName() {
  LockGuard guard(&lock_);
  return gprsConnectionName_;
}

void DeviceCommSettings::SetConnectionName(const String& name) {
  LockGuard guard(&lock_);
  // The SIM's own connection is offered among the entries under its display name; choosing it
  // keeps the entry chosen before.
  if (!simConnectionText_.IsEmpty() && name.Compare(simConnectionText_) == 0) {
    SetSimConnection(1);
    return;
  }
  // Must be cleared before Restart, since Connect does not dial while a SIM connection is set.
  simConnection_ = 0;
  ReadRasLineSettings(name, connMgrPresent_ == 0, lineSettings_);
  Restart(false, true, [&] { connectionName_ = name; });
}

void DeviceCommSettings::SetGprsConnectionName(const String& name, const String& initText) {
  // The given init text counts only without an entry name; a named entry supplies its own.
  const String init = name.IsEmpty() ? initText : ReadModemInitString(name, connMgrPresent_ == 0, nullptr);
  LockGuard guard(&lock_);
  Restart(true, true, [&] {
    gprsConnectionName_ = name;
    gprsInitString_ = init;
    setup_.SetDialUpOnly(false);
  });
}

void DeviceCommSettings::SetSimConnection(int value) {
  LockGuard guard(&lock_);
  Restart(false, true, [&] { simConnection_ = value; });
}

void DeviceCommSettings::SetGprsAlwaysOn(bool on) {
  gprsAlwaysOn_ = on ? 1 : 0;
  Save();
}

void DeviceCommSettings::SetUseConnMgr(bool on) {
  useConnMgr_ = on ? 1 : 0;
  ChooseActiveDialer();
  Save();
}

void DeviceCommSettings::SetUseAutoConfig(bool on) {
  if ((useAutoConfig_ != 0) == on) return;
  useAutoConfig_ = on ? 1 : 0;
  if (on) {
    simConnection_ = 0;
  } else {
    // While auto-configuration is on, Connect sets useCsd_ from its result, so the stored choice
    // is taken up again here.
    std::uint32_t value = 1;
    store_.ReadDword(String(kSection), String(u"UseCSD"), value, 1);
    useCsd_ = value != 0 ? 1 : 0;
  }
  Save();
}

void DeviceCommSettings::SetUseGprs(bool on) {
  // An unchanged value returns at once; going on would drop a running connection for nothing.
  if ((useGprs_ != 0) == on) return;
  Restart(true, false, [&] {
    useGprs_ = on ? 1 : 0;
    gprsActive_ = on ? 1 : 0;
    setup_.SetDialUpOnly(!on);
  });
}

// ---- connections

bool DeviceCommSettings::IsConnected() {
  // A dial under way counts as connected, so that Connect does not look for another connection and
  // Disconnect hangs the dial up.
  const int state = setup_.GetState();
  return state == ConnectionSetup::kDialling || state == ConnectionSetup::kConnected;
}

bool DeviceCommSettings::NoEntries() {
  LockGuard guard(&lock_);
  return connectionName_.IsEmpty() && gprsConnectionName_.IsEmpty();
}

// Returns 0 when the request is accepted, 1 when no entry is chosen and 2 when auto-configuration
// yields nothing. A 0 does not yet mean a connection: the worker dials later and the listeners
// hear the outcome.
int DeviceCommSettings::Connect() {
  if (simConnection_ && !useAutoConfig_) {
    NotifyConnectionState(BearerDialer::kConnected, 0);
    return 0;
  }
  BearerDialer* dialer = activeDialer_;
  if (!IsConnected() && dialer != nullptr && dialer->FindActiveConnection()) {
    {
      LockGuard guard(&lock_);
      // No dial follows; the set-up is started because it needs the dialer for the state polling
      // in Step.
      setup_.Start(connectionName_, gprsConnectionName_, gprsInitString_, lineSettings_, this, rasDialer_.get(),
                   &dataCall_);
    }
    setup_.SetConnected();
    // The worker follows the adopted connection, so that its end is noticed. Its state is known
    // before the worker may poll it: otherwise the worker would take it for a change.
    lastRasState_ = BearerDialer::kConnected;
    outsideConnection_ = 1;
    keepConnected_ = 1;
    NotifyModemStatus(0);
    NotifyConnectionState(BearerDialer::kConnected, 0);
    return 0;
  }
  outsideConnection_ = 0;
  if (!simConnection_) {
    if (useAutoConfig_) {
      const std::uint32_t result = autoConfig_->Run(false);
      if (result == INetAutoConfig::kGprsOnly) {
        useCsd_ = 0;
      } else if (result == INetAutoConfig::kNothing) {
        return 2;
      } else {
        useCsd_ = 1;
      }
    } else if (NoEntries()) {
      return 1;
    }
  }
  // keepConnected_ is still set during a running series of dials, whose count must go on; only a
  // new series begins at 0.
  if (!keepConnected_) setup_.SetAttempts(0);
  keepConnected_ = 1;
  // An old hang-up request must go before the dial is requested, or the worker could end the new
  // call.
  hangUpRequested_ = 0;
  connectRequested_ = 1;
  if (worker_) worker_->Wake();
  return 0;
}

// A nonzero reason hangs up without the delay in Step. A nonzero retry marks a failed connection
// that may be tried again: the first two such calls keep the wish to connect, the third gives up
// and switches GPRS off until it is enabled again. The result is 0 only when no entry is chosen.
int DeviceCommSettings::Disconnect(int reason, int retry) {
  NotifyModemStatus(0);
  if (simConnection_) {
    NotifyConnectionState(BearerDialer::kDisconnected, 0);
    return 1;
  }
  // An adopted connection belongs to another program, so it is reported as ended and forgotten by
  // the dialer, and no hang-up is requested.
  if (outsideConnection_) {
    NotifyConnectionState(BearerDialer::kDisconnected, 0);
    if (rasDialer_) rasDialer_->ForgetConnection();
    return 1;
  }
  if (NoEntries()) return 0;
  if (gprsActive_ && gprsAlwaysOn_) {
    // With GPRS kept always on, even a retry hangs up only after the usual delay.
    reason = 0;
    if (!retry) return 1;  // the connection stays up
  }
  int retries = retryCount_;
  if (!retry) {
    keepConnected_ = 0;
    connectRequested_ = 0;
    setup_.SetAttempts(0);
  } else {
    retries = ++retryCount_;
    if (retries > 2) {
      keepConnected_ = 0;
      reason = 1;
      connectRequested_ = 0;
    }
  }
  if (IsConnected()) {
    hangUpRequested_ = 1;
    if (reason) hangUpNow_ = 1;
    if (worker_) worker_->Wake();
  }
  if (retry && retries > 2) {
    gprsActive_ = 0;
  } else if (gprsActive_ && gprsAlwaysOn_) {
    keepConnected_ = 1;
  }
  // The first two retries stay silent, as a new connection may follow.
  if (!retry || retries > 2) NotifyConnectionState(BearerDialer::kDisconnected, 0);
  return 1;
}

// Asks for the state of the modem. With the SIM or an existing connection the serial number is
// queried here; otherwise the worker prepares the modem and the result reaches the status
// listeners later. Returns 0 only when there is nothing to check.
int DeviceCommSettings::CheckConnection() {
  if (simConnection_) {
    dataCall_.QuerySerialNumber(nullptr);
  } else if (IsConnected() || rasDialer_ == nullptr || !rasDialer_->FindActiveConnection()) {
    outsideConnection_ = 0;
    if (NoEntries() && !useAutoConfig_) return 0;
    if (setup_.GetState() == ConnectionSetup::kConnected) {
      prepareRequested_ = 0;
    } else {
      prepareRequested_ = 1;
      return 1;
    }
  } else {
    dataCall_.QuerySerialNumber(nullptr);
    prepareRequested_ = 0;
    outsideConnection_ = 1;
  }
  NotifyModemStatus(0);
  return 1;
}

// Besides the dialers, the set-up calls this when a dial cannot start. It then holds its own lock,
// and HandleDialerEvent sends events back to it on the same thread.
void DeviceCommSettings::OnValue(int state, int error) {
  if (worker_) worker_->Wake();
  HandleDialerEvent(state, error);
}

void DeviceCommSettings::HandleDialerEvent(int state, int error) {
  const ce::DWORD now = ce::GetTickCount();
  lastActivityTick_ = now;
  if (state == BearerDialer::kConnected) {
    setup_.HandleEvent(ConnectionSetup::kConnectedEvent);
    retryCount_ = 0;
    NotifyConnectionState(state, error);
    return;
  }
  if (state == BearerDialer::kDisconnected) {
    hangUpNow_ = 1;
    hangUpRequested_ = 1;
    if (keepConnected_) {
      // Cleared during the decision, so that a further disconnect raised by the abort below does
      // not count as another failed dial. If no redial is left, it stays cleared.
      keepConnected_ = 0;
      connectRequested_ = 0;
      if (setup_.CountAttempt()) {
        // Redial quietly: the listeners hear of the loss only when no redial is left.
        setup_.HandleEvent(ConnectionSetup::kAbort);
        keepConnected_ = 1;
        prepareRequested_ = 1;
        connectRequested_ = 1;
        return;
      }
    }
    NotifyConnectionState(state, error);
    return;
  }
  // The hang-up delay in Step is measured from here.
  if (state == 1) portOpenedTick_ = now;
  NotifyConnectionState(state, error);
}

// One pass of the worker. A new connection needs at least two: the first finds the set-up
// unprepared and prepares the modem in stage 5, the next one dials in stage 1. A request that
// fails keeps its flag and is tried again on a later pass.
void DeviceCommSettings::Step(Thread* thread) {
  ce::DWORD now = ce::GetTickCount();
  // 1. A requested dial.
  if (connectRequested_ && !outsideConnection_) {
    if (setup_.GetState() == ConnectionSetup::kPrepared) {
      if (setup_.HandleEvent(ConnectionSetup::kDial)) connectRequested_ = 0;
      lastActivityTick_ = ce::GetTickCount();
    } else {
      prepareRequested_ = 1;
    }
    if (IsConnected()) {
      connectRequested_ = 0;
      // The state just after the dial is handled like a dialer event. A dialer that cannot tell
      // its state counts as disconnected, which leads to the redial rule.
      HandleDialerEvent(setup_.GetRasState(), 0);
    }
  }
  // 2. A requested hang-up, at once or once the port has been open long enough.
  now = ce::GetTickCount();
  if (hangUpRequested_) {
    // The unsigned difference stays right when the tick count wraps: 0x10 minus 0xFFFFFFF0 is
    // 0x20, or 32 ms.
    if (now - portOpenedTick_ > kHangUpDelayMs || hangUpNow_) {
      if (setup_.HandleEvent(ConnectionSetup::kHangUp)) hangUpRequested_ = 0;
    }
  }
  // The hurry belongs to one request; left set, it would rob the next hang-up of its delay.
  if (!hangUpRequested_) hangUpNow_ = 0;
  // 3. A dial that stays silent too long is ended; an idle set-up that should be connected dials.
  int state = setup_.GetState();
  if (state == ConnectionSetup::kDialling || state == ConnectionSetup::kHangingUp || state == ConnectionSetup::kIdle) {
    now = ce::GetTickCount();
    if (keepConnected_) {
      if (now - lastActivityTick_ > kDialTimeoutMs) {
        setup_.HandleEvent(ConnectionSetup::kHangUp);
        lastActivityTick_ = now;
      }
    } else {
      // Moved along while no connection is wanted, so that the timeout starts with the wish to
      // connect and not with some older event.
      lastActivityTick_ = now;
    }
    if (setup_.GetState() == ConnectionSetup::kIdle && keepConnected_) connectRequested_ = 1;
  }
  // 4. An adopted connection is followed by polling its state.
  if (outsideConnection_ && activeDialer_ != nullptr) {
    const int polled = setup_.GetRasState();
    // Only a change is handled, so a steady state is not reported on each pass.
    if (polled != lastRasState_) {
      lastRasState_ = polled;
      if (polled == BearerDialer::kDisconnected) {
        // The other program ended it: nothing of ours to hang up.
        outsideConnection_ = 0;
        keepConnected_ = 0;
        connectRequested_ = 0;
        if (rasDialer_) rasDialer_->ForgetConnection();
        setup_.SetIdle();
        NotifyConnectionState(polled, 0);
      } else {
        HandleDialerEvent(polled, 0);
      }
    }
  }
  // 5. A requested preparation of the modem.
  if (prepareRequested_ && !outsideConnection_) {
    // Started afresh from kIdle only, so each preparation after an ended call takes up the current
    // settings and reopens the port.
    if (setup_.GetState() == ConnectionSetup::kIdle) {
      LockGuard guard(&lock_);
      if (useAutoConfig_) {
        const String gprs(kAutoConfGprs);
        // Auto-configuration uses its two fixed entries instead of the chosen names, and the init
        // string is read from the entry at each start.
        setup_.Start(String(kAutoConfDialUp), gprs, useGprs_ ? ReadModemInitString(gprs, connMgrPresent_ == 0, nullptr) : String(),
                     lineSettings_, this, rasDialer_.get(), &dataCall_);
      } else {
        setup_.Start(connectionName_, gprsConnectionName_, gprsInitString_, lineSettings_, this, rasDialer_.get(),
                     &dataCall_);
      }
      // Only a new series of dials decides the bearer anew: within one, the switch to dial-up
      // after repeated GPRS failures must hold.
      if (setup_.GetAttempts() == 0) setup_.SetDialUpOnly(!(gprsActive_ && useGprs_));
    }
    // The event is sent only when no call is up. If the preparation fails, the request stays set,
    // and the set-up has already told the listeners the modem's code.
    if (IsConnected() || setup_.HandleEvent(ConnectionSetup::kPrepare) ||
        setup_.GetState() == ConnectionSetup::kPrepared) {
      prepareRequested_ = 0;
      NotifyModemStatus(0);
    }
  }
  // 6. GPRS kept up: an idle set-up connects again.
  state = setup_.GetState();
  if (gprsActive_ && gprsAlwaysOn_ && !simConnection_ &&
      (state == ConnectionSetup::kIdle || state == ConnectionSetup::kUnused)) {
    // Only the wish is noted; for an idle set-up, stage 3 of the next pass turns it into a dial
    // request.
    keepConnected_ = 1;
  }
  // Wake ends this wait early, so requests need not wait out the full interval.
  thread->WaitForWake(kWakeMs);
}

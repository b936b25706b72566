/*
 * Takes one connection from an idle modem to a running call and back. Start stores the settings
 * and opens the modem's port; it must come first, since the later steps use the dialer and the
 * data call it was given. HandleEvent then moves the state from kIdle through kPrepared and
 * kDialling to kConnected, calling PrepareModem, StartDial or HangUpCall on the way. The owner
 * hears the results and sends the events for a redial.
 */
#include "devices/connection/ConnectionSetup.h"

#include <cstdlib>

#include "devices/connection/BearerDialer.h"
#include "devices/connection/ConnRegKey.h"
#include "devices/connection/DataCall.h"
#include "foundation/SerialPort.h"
#include "platform/Clock.h"
#include "platform/RasService.h"

namespace {

constexpr const char16_t* kExtModemsKey = u"ExtModems";
constexpr const char16_t* kRasBookKey = u"Comm\\RasBook\\";

String EntryDeviceName(const String& entryName) {
  ce::RASENTRY entry;
  if (!ReadRasEntry(entryName, entry)) return String();
  entry.szDeviceName[ce::RAS_MaxDeviceName] = 0;
  return String(entry.szDeviceName);
}

}  // namespace

ConnectionSetup::ConnectionSetup() = default;

ConnectionSetup::~ConnectionSetup() { DropPort(); }

// The data call must let go of the port before it is destroyed, or the modem would keep a pointer
// to a freed stream.
void ConnectionSetup::DropPort() {
  if (!port_) return;
  if (dataCall_ != nullptr) dataCall_->ForgetStream(port_.get());
  port_.reset();
}

bool ConnectionSetup::Start(const String& entryName, const String& gprsEntryName, const String& gprsInitString,
                            const SerialLineSettings& line, ConnectionSetupOwner* owner, BearerDialer* dialer,
                            DataCall* dataCall) {
  LockGuard guard(&lock_);
  if (owner == nullptr || dialer == nullptr || dataCall == nullptr) return false;
  const int state = state_;
  // The test relies on the enum's numbers: 3 to 6 are refused, so only kPrepared (2) and kIdle (7)
  // accept new settings.
  if (state >= kDialling && state <= kUnused) return false;
  line_ = line;
  owner_ = owner;
  entryName_ = entryName;
  gprsEntryName_ = gprsEntryName;
  gprsInitString_ = gprsInitString;
  deviceName_ = EntryDeviceName(entryName);
  dialer_ = dialer;
  // Dropped while dataCall_ still names the data call that was given the old port.
  DropPort();
  dataCall_ = dataCall;
  state_ = kIdle;
  // Within a series of redials the bearer stays as CountAttempt left it; only a new series chooses
  // it from the settings.
  if (attempts_ == 0) dialUpOnly_ = gprsEntryName.IsEmpty() || gprsInitString.IsEmpty() ? 1 : 0;
  OpenModemPort();
  ready_ = 1;
  return true;
}

bool ConnectionSetup::FindModemPort(const String& deviceName, String& prefix, int& number) {
  ConnRegKey modems;
  if (deviceName.IsEmpty() || !modems.Open(ce::HKEY_LOCAL_MACHINE, kExtModemsKey)) return false;
  // The first modem with the right friendly name decides: if its port text is missing or too
  // short, no later one is tried.
  for (const std::u16string& name : modems.SubKeys(256)) {
    ConnRegKey modem;
    if (!modem.Open(modems.Handle(), name)) continue;
    std::u16string friendly;
    std::u16string port;
    if (!modem.ReadText(u"FriendlyName", friendly) || String(friendly.c_str()).Compare(deviceName) != 0) continue;
    // "COM7:": the first three characters name the port, the number follows.
    if (!modem.ReadText(u"Port", port) || port.size() < 4) return false;
    prefix = String(port.substr(0, 3).c_str());
    number = std::atoi(String(kEncodingNarrow, port.substr(3).c_str()).GetNarrow());
    return true;
  }
  return false;
}

void ConnectionSetup::OpenModemPort() {
  String prefix;
  int number = 0;
  if (!FindModemPort(deviceName_, prefix, number)) return;
  port_ = std::make_unique<SerialPort>(number, prefix);
  ce::DCB dcb{};
  port_->GetDcb(dcb);
  dcb.BaudRate = line_.baudRate;
  dcb.ByteSize = line_.byteSize;
  dcb.Parity = line_.parity;
  dcb.StopBits = line_.stopBits;
  if (line_.flowControl == SerialLineSettings::kHardware) dcb.fRtsControl = 1;
  port_->SetLineSettings(dcb);
}

// True means that the event was carried out or its aim already holds, such as kDial while
// dialling. The lock is held during the owner's callbacks, and the owner may send an event back on
// the same thread when a dial cannot start, so the lock has to be re-entrant.
bool ConnectionSetup::HandleEvent(int event) {
  LockGuard guard(&lock_);
  switch (state_.load()) {
    case kIdle:
      if (event == kPrepare) {
        if (!ready_ || PrepareModem() != 0) return false;
        state_ = kPrepared;
        return true;
      }
      // There is no call to end, but a started set-up still accepts the event, which lets the
      // worker clear its hang-up request.
      if (event == kHangUp) return ready_ != 0;
      return false;
    case kPrepared:
      if (event == kDial) {
        dialStartTick_ = ce::GetTickCount();
        if (!StartDial()) return false;
        state_ = kDialling;
        return true;
      }
      return event == kPrepare;
    case kDialling:
      if (event == kDial) return true;
      if (event == kConnectedEvent) {
        attempts_ = 0;
        state_ = kConnected;
        return true;
      }
      // An abort ends in kIdle whatever HangUpCall returns, so that a redial can prepare the modem
      // again.
      if (event == kAbort) {
        state_ = kIdle;
        HangUpCall();
        return true;
      }
      if (event == kHangUp) {
        // If the dialer refuses to hang up, the state stays kHangingUp, which kPrepare, kAbort and
        // kReset can leave.
        state_ = kHangingUp;
        if (!HangUpCall()) return false;
        state_ = kIdle;
        return true;
      }
      return false;
    case kConnected:
      if (event == kPrepare || event == kDial || event == kConnectedEvent) return true;
      if (event == kHangUp) {
        if (!HangUpCall()) return false;
        state_ = kIdle;
        return true;
      }
      return false;
    case kHangingUp:
      if (event == kPrepare) {
        if (!ready_ || PrepareModem() != 0) return false;
        state_ = kPrepared;
        return true;
      }
      if (event == kAbort || event == kReset) {
        state_ = kIdle;
        return true;
      }
      return false;
    case kUnused:
      if (event == kReset) {
        state_ = kIdle;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void ConnectionSetup::SetConnected() { state_ = kConnected; }

// The count is compared before it is raised: calls that find 0, 1, 2 or 3 return true and the one
// that finds 4 returns false, so a first dial can be followed by four redials. A connection or
// SetAttempts(0) starts the count again.
bool ConnectionSetup::CountAttempt() {
  // The third failed GPRS dial in a row leaves the remaining dials to the dial-up entry.
  if (useGprsDial_ && attempts_ > 1) dialUpOnly_ = 1;
  return attempts_++ < kMaxAttempts;
}

int ConnectionSetup::GetRasState() {
  int state = 0;
  if (dialer_ == nullptr || !dialer_->GetState(state) || !BearerDialer::IsKnownRasState(state)) {
    return BearerDialer::kDisconnected;
  }
  return state;
}

int ConnectionSetup::PrepareModem() {
  const String init(kEncodingNarrow, gprsInitString_);
  bool gprsOk = false;
  const int result = dataCall_->Prepare(port_.get(), init.GetNarrow(), gprsOk);
  if (owner_ != nullptr) owner_->NotifyModemStatus(result);
  // RAS opens the modem's port itself for the dial, so the command stream is not kept open.
  // Closing it also makes the next preparation reset the modem again.
  dataCall_->CloseStream();
  useGprsDial_ = gprsOk && !dialUpOnly_ ? 1 : 0;
  return result;
}

bool ConnectionSetup::StartDial() {
  const String& entry = useGprsDial_ ? gprsEntryName_ : entryName_;
  userName_ = String();
  ConnRegKey book;
  std::u16string user;
  if (book.Open(ce::HKEY_CURRENT_USER, std::u16string(kRasBookKey) + entry.GetWide()) && book.ReadText(u"User", user)) {
    userName_ = String(user.c_str());
  }
  ce::RASDIALPARAMS params{};
  params.dwSize = sizeof params;
  const char16_t* name = entry.GetWide();
  // A longer name is cut; the zeroed structure supplies the terminator.
  for (std::size_t i = 0; name != nullptr && name[i] != 0 && i < ce::RAS_MaxEntryName; ++i) params.szEntryName[i] = name[i];
  ce::BOOL kept = 0;
  ce::DWORD error = 0;
  bool started = ce::RasGetEntryDialParams(nullptr, &params, &kept) == ce::ERROR_SUCCESS;
  if (started) {
    dialer_->SetEntryName(entry);
    dialer_->SetExtraText(String());
    dialer_->SetDeviceName(deviceName_);
    dialer_->SetUserName(userName_);
    dialer_->SetPassword(String(params.szPassword));
    started = dialer_->Dial(error);
  }
  // A dial that cannot start is reported as a lost connection, so that the redial rule applies.
  if (!started && owner_ != nullptr) owner_->OnValue(BearerDialer::kDisconnected, 0);
  return started;
}

// The dialer goes first, and if it fails the modem is left alone and false is returned. Start must
// have set dialer_ and dataCall_.
bool ConnectionSetup::HangUpCall() {
  if (!dialer_->HangUp()) return false;
  ce::Sleep(kHangUpPauseMs);
  dataCall_->HangUp(port_.get());
  dataCall_->CloseStream();
  if (owner_ != nullptr) owner_->NotifyModemStatus(kModemHungUp);
  return true;
}

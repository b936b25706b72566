/*
 * Drives one remote access connection, held as a handle in connection_. Dial starts a phone-book
 * entry and HangUp ends the connection, while FindActiveConnection adopts one that is already up.
 * dialled_ is set only by a successful Dial, so it tells an own connection from an adopted one.
 * GetState asks the service for the state of whichever handle is held.
 */
#include "devices/connection/RasDialer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devices/connection/ConnRegKey.h"
#include "platform/Errors.h"

namespace {

// Clears the whole field first and copies at most N - 1 characters, so the result is terminated
// even when the text is cut. A null text leaves the field empty.
template <std::size_t N>
void CopyField(ce::WCHAR (&field)[N], const String& text) {
  std::fill(std::begin(field), std::end(field), u'\0');
  const char16_t* wide = text.GetWide();
  for (std::size_t i = 0; wide != nullptr && wide[i] != 0 && i + 1 < N; ++i) field[i] = wide[i];
}

}  // namespace

RasDialer::RasDialer(const String& extraText, const String& deviceName, const String& userName,
                     const String& password, const String& domain, const String& entryName)
    : extraText_(extraText),
      deviceName_(deviceName),
      userName_(userName),
      password_(password),
      domain_(domain),
      entryName_(entryName) {}

RasDialer::~RasDialer() = default;

bool RasDialer::Dial(ce::DWORD& error) {
  // An earlier dial must be hung up before its handle is replaced. If that fails, the dial is
  // given up and error keeps the caller's value.
  if (dialled_ && !HangUp()) return false;
  // A stored entry asking to show its number before dialling would stop an unattended dial.
  ce::RASENTRY entry;
  if (ReadRasEntry(entryName_, entry)) {
    entry.dwfOptions &= ~ce::RASEO_PreviewPhoneNumber;
    ce::RasSetEntryProperties(nullptr, entryName_.GetWide(), &entry, sizeof entry, nullptr, 0);
  }
  ce::RASDIALPARAMS params{};
  params.dwSize = sizeof params;
  CopyField(params.szEntryName, entryName_);
  if (!userName_.IsEmpty()) CopyField(params.szUserName, userName_);
  if (!password_.IsEmpty()) CopyField(params.szPassword, password_);
  CopyField(params.szDomain, domain_);
  // With a notifier window RasDial returns before the connection is made. Zero means that dialling
  // has started; progress arrives as messages at GetWindow().
  error = ce::RasDial(nullptr, nullptr, &params, ce::kRasNotifierWindow, GetWindow(), &connection_);
  if (error != 0) return false;
  dialled_ = 1;
  return true;
}

// Tests the handle and not dialled_, so it ends an adopted connection too, unless ForgetConnection
// was called before. When the service refuses, both fields stay as they are and the call can be
// repeated.
bool RasDialer::HangUp() {
  if (connection_ == 0) return true;
  if (ce::RasHangUp(connection_) != ce::ERROR_SUCCESS) return false;
  connection_ = 0;
  dialled_ = 0;
  return true;
}

bool RasDialer::FindActiveConnection() {
  std::vector<ce::RASCONN> connections(kMaxConnections);
  // The service takes the record size from the first element only, so the others need no size.
  connections[0].dwSize = sizeof(ce::RASCONN);
  ce::DWORD bytes = static_cast<ce::DWORD>(connections.size() * sizeof(ce::RASCONN));
  ce::DWORD count = 0;
  if (ce::RasEnumConnections(connections.data(), &bytes, &count) != ce::ERROR_SUCCESS) return false;
  bool found = false;
  for (ce::DWORD i = 0; i < count && i < connections.size(); ++i) {
    ce::RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    if (ce::RasGetConnectStatus(connections[i].hrasconn, &status) != ce::ERROR_SUCCESS) continue;
    if (status.rasconnstate == ce::RASCS_Connected) {
      // The loop goes on after a match, so the last connected entry wins. Without a match
      // connection_ keeps its value.
      connection_ = connections[i].hrasconn;
      found = true;
    }
  }
  return found;
}

bool RasDialer::GetState(int& state) {
  if (connection_ == 0) return false;
  ce::RASCONNSTATUS status{};
  status.dwSize = sizeof status;
  if (ce::RasGetConnectStatus(connection_, &status) != ce::ERROR_SUCCESS) return false;
  state = static_cast<int>(status.rasconnstate);
  return true;
}

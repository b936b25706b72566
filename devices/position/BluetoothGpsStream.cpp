/*
 * Presents a Bluetooth connection as a byte stream. Open reads the address text from the registry,
 * parses it and connects a BluetoothSocket, which Read and Write then use until Close deletes it.
 * The reading thread swaps the socket pointer under lock_, and Cancel holds the same lock while
 * using it, so another thread can abort without meeting a deleted socket.
 */
#include "devices/position/BluetoothGpsStream.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "devices/position/BluetoothSocket.h"
#include "foundation/String.h"
#include "platform/Registry.h"

BluetoothGpsStream::BluetoothGpsStream() : timeoutMs_(BluetoothSocket::kDefaultTimeoutMs) {}

BluetoothGpsStream::~BluetoothGpsStream() { Close(); }

bool BluetoothGpsStream::ParseAddress(const char* text, std::uint8_t (&address)[6]) {
  // One slot more than an address needs, so a seventh part is counted and then rejected; an eighth
  // is refused at once.
  std::string parts[7];
  int count = 0;
  for (const char* p = text; *p != 0;) {
    while (*p == ' ') ++p;
    if (*p == 0) break;
    if (count == 7) return false;
    const char* start = p;
    while (*p != 0 && *p != ' ') ++p;
    parts[count++].assign(start, p);
  }
  if (count != 6) return false;
  for (int i = 0; i < 6; ++i) {
    const std::string& part = parts[i];
    // Checked before std::stoul, which would throw on a part without digits; two digits also keep
    // the value within a byte.
    if (part.empty() || part.size() > 2 || part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return false;
    }
    address[i] = static_cast<std::uint8_t>(std::stoul(part, nullptr, 16));
  }
  return true;
}

int BluetoothGpsStream::Open() {
  if (socket_ != nullptr) return kStreamError;
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, kSettingsKey, 0, ce::KEY_ALL_ACCESS, &key) != ce::ERROR_SUCCESS) {
    return kStreamError;
  }
  // Room for 20 characters plus a terminator that the read cannot overwrite. An address of six "1A
  // " groups takes 18 characters and its own terminator, 38 of the 40 bytes.
  char16_t stored[kMaxAddressBytes / 2 + 1] = {};
  ce::DWORD size = kMaxAddressBytes;
  ce::DWORD type = 0;
  const ce::LONG read =
      ce::RegQueryValueEx(key, kAddressValue, nullptr, &type, reinterpret_cast<ce::BYTE*>(stored), &size);
  ce::RegCloseKey(key);
  if (read != ce::ERROR_SUCCESS || type != ce::REG_SZ) return kStreamError;
  const String narrow(kEncodingNarrow, String(stored));
  std::uint8_t bytes[6] = {};
  if (!ParseAddress(narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "", bytes)) return kBadAddress;

  address_ = ce::SOCKADDR_BTH{};
  address_.addressFamily = ce::AF_BTH;
  // The first byte goes lowest: "00 1A 7D 10 22 3B" becomes 0x3B22107D1A00.
  for (int i = 0; i < 6; ++i) address_.btAddr |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  address_.port = kChannel;
  BluetoothSocket* socket = new BluetoothSocket;
  {
    LockGuard guard(&lock_);
    // Published before connecting, so that Cancel can reach the socket during the attempt. Connect
    // itself runs outside lock_, or Cancel would have to wait for it.
    socket_ = socket;
  }
  socket->SetTimeout(timeoutMs_);
  socket->SetAddress(&address_);
  if (socket->Connect()) {
    connected_ = true;
    return kStreamOk;
  }
  {
    LockGuard guard(&lock_);
    socket_ = nullptr;
  }
  // Deleted only after the pointer was cleared under the lock, when Cancel can no longer pick it
  // up.
  delete socket;
  return kStreamError;
}

int BluetoothGpsStream::Close() {
  if (socket_ == nullptr) return kStreamOk;
  socket_->Close();
  BluetoothSocket* socket = nullptr;
  {
    LockGuard guard(&lock_);
    socket = socket_;
    socket_ = nullptr;
  }
  delete socket;
  connected_ = false;
  return kStreamOk;
}

void BluetoothGpsStream::GetName(String& name) { name = String("DARERAVOD BLUETOOTH"); }

int BluetoothGpsStream::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (!connected_ || socket_ == nullptr) return kStreamError;
  // Clears any older error, so that 0 after a failed receive can only mean the time-out.
  ce::WSASetLastError(0);
  if (socket_->Receive(buffer, length, count)) return kStreamOk;
  const int error = ce::WSAGetLastError();
  // A receive that timed out leaves no error: a quiet link, not a broken one.
  if (error == 0 || error == ce::WSA_INVALID_HANDLE) return kStreamOk;
  count = 0;
  return kStreamError;
}

int BluetoothGpsStream::Cancel() {
  LockGuard guard(&lock_);
  if (socket_ != nullptr) socket_->Abort();
  return kStreamOk;
}

int BluetoothGpsStream::SetTimeout(std::uint32_t milliseconds) {
  // Kept even without a socket; the next Open passes it on.
  timeoutMs_ = milliseconds;
  LockGuard guard(&lock_);
  if (socket_ != nullptr) socket_->SetTimeout(milliseconds);
  return kStreamOk;
}

std::uint32_t BluetoothGpsStream::GetTimeout() {
  LockGuard guard(&lock_);
  return socket_ != nullptr ? socket_->GetTimeout() : timeoutMs_.load();
}

// On failure, count still tells how many bytes went out before it.
int BluetoothGpsStream::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (!connected_ || socket_ == nullptr) return kStreamError;
  return socket_->SendAll(buffer, length, count) ? kStreamOk : kStreamError;
}

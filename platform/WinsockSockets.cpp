// The Bluetooth sockets and lookup service of platform/Winsock.h.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/BluetoothTestPeer.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Kernel.h"
#include "platform/Network.h"
#include "platform/Winsock.h"

namespace ce {

extern const char kBluetoothLoopbackAccept;

namespace {

// The host's numbers of its Bluetooth RFCOMM sockets.
constexpr int kHostAfBluetooth = 31;
constexpr int kHostSockStream = 1;
constexpr int kHostRfcomm = 3;
// The host's RFCOMM address: family, the device address lowest byte first, the channel.
struct HostRfcommAddress {
  // With the 2-byte alignment of family the structure is 10 bytes, the last one padding; that size
  // goes to ConnectAddress.
  std::uint16_t family;
  std::uint8_t address[6];
  std::uint8_t channel;
};

// A connect gives up after this long: a receiver in reach answers within seconds.
constexpr DWORD kConnectTimeoutMs = 20000;

// What a SOCKET handle refers to. A stream without connected means that a connect is still in
// progress; closed is set by closesocket and never cleared. Calls hold their own shared pointers,
// so the object and the stream outlive the removal of the handle.
class SocketObject : public kernel::KernelObject {
 public:
  std::mutex mutex;  // guards the fields below
  std::shared_ptr<StreamSocket> stream;
  bool closed = false;
  bool connected = false;
  // Remembered here because the option may be set before there is a stream; connect applies it
  // later.
  bool dontLinger = false;
};

int Fail(int error) {
  WSASetLastError(error);
  return SOCKET_ERROR;
}

std::shared_ptr<SocketObject> Find(SOCKET s) {
  return kernel::Lookup<SocketObject>(reinterpret_cast<HANDLE>(s));
}

// Copies the pointer under the lock, so the caller can block on the stream without holding the
// mutex and closesocket can still get in. Null means either an unknown handle or a socket that is
// not connected; recv and send call Find again to tell these apart.
std::shared_ptr<StreamSocket> StreamOf(SOCKET s) {
  auto object = Find(s);
  if (object == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(object->mutex);
  return object->connected ? object->stream : nullptr;
}

// Makes the host socket for the address, or null with the error set.
std::shared_ptr<StreamSocket> ConnectBackEnd(const std::string& backEnd, std::uint64_t address, std::uint32_t channel,
                                             SocketObject& object) {
  std::shared_ptr<StreamSocket> stream;
  if (backEnd == "loopback") {
    bool answering = true;
    const std::uint16_t port = BluetoothTestPeer::LoopbackPortFor(address, answering);
    // An address without a peer fails here, before a stream is made or any time-out starts.
    if (port == 0) {
      WSASetLastError(WSAETIMEDOUT);
      return nullptr;
    }
    stream = StreamSocket::Create();
  } else {
    stream = StreamSocket::Create(kHostAfBluetooth, kHostSockStream, kHostRfcomm);
  }
  if (stream == nullptr) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  {
    // From here a close on another thread aborts the connect.
    std::lock_guard<std::mutex> lock(object.mutex);
    // The test and the store share one lock. Either closesocket ran first and is seen here, or it
    // finds the stream and aborts it; without this a close could slip between the two and leave
    // the connect running. connect replaces this error with WSAEINTR.
    if (object.closed) {
      WSASetLastError(WSAENOTSOCK);
      return nullptr;
    }
    object.stream = stream;
  }
  bool ok = false;
  if (backEnd == "loopback") {
    bool answering = true;
    const std::uint16_t port = BluetoothTestPeer::LoopbackPortFor(address, answering);
    ok = port != 0 && stream->Connect(kLoopbackIpv4, port, kConnectTimeoutMs);
    // The peer takes the connection with one byte before any data; one that does not answer
    // leaves the connect waiting, as a receiver out of reach does.
    char accepted = 0;
    // Each step runs only if the one before it succeeded. The host connect and the wait for the
    // byte have separate time-outs of 20 seconds, so together they may take about 40.
    ok = ok && stream->WaitReadable(static_cast<int>(kConnectTimeoutMs)) == SocketWait::kReady &&
         stream->Receive(&accepted, 1) == 1 && accepted == kBluetoothLoopbackAccept;
  } else {
    HostRfcommAddress host{};
    host.family = kHostAfBluetooth;
    // The lowest byte goes first: for 0x001122334455, address[0] is 0x55 and address[5] is 0x00.
    for (int i = 0; i < 6; ++i) host.address[i] = static_cast<std::uint8_t>(address >> (8 * i));
    host.channel = static_cast<std::uint8_t>(channel);
    ok = stream->ConnectAddress(&host, sizeof host, kConnectTimeoutMs);
  }
  if (!ok) {
    // An abort means the socket was closed during the connect; other failures count as a receiver
    // out of reach.
    WSASetLastError(stream->IsAborted() ? WSAEINTR : WSAETIMEDOUT);
    return nullptr;
  }
  return stream;
}

// The lookup service.
std::mutex gLookupMutex;
// A flag of its own, since an empty list is a valid setting: the inquiry then finds nothing
// instead of using the configuration's devices.
bool gDevicesSet = false;
std::vector<BluetoothInquiryDevice> gDevices;
std::atomic<int> gOpenLookups{0};

// One inquiry in progress. It holds its own copy of the devices, so setting or resetting the list
// does not disturb an open lookup; next is the index of the device to report.
class LookupObject : public kernel::KernelObject {
 public:
  std::vector<BluetoothInquiryDevice> devices;
  std::size_t next = 0;
};

std::vector<BluetoothInquiryDevice> InquiryDevices() {
  {
    std::lock_guard<std::mutex> lock(gLookupMutex);
    if (gDevicesSet) return gDevices;
  }
  std::vector<BluetoothInquiryDevice> devices;
  for (const DeviceConfig::BluetoothDevice& d : GetDeviceConfig().bluetoothDevices) {
    devices.push_back({d.name, d.address, d.hasAddress});
  }
  return devices;
}

}  // namespace

SOCKET socket(int addressFamily, int type, int protocol) {
  if (WinsockStartCount() <= 0) {
    WSASetLastError(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (addressFamily != AF_BTH || GetDeviceConfig().bluetooth == "none") {
    WSASetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (type != WSA_SOCK_STREAM) {
    WSASetLastError(WSAESOCKTNOSUPPORT);
    return INVALID_SOCKET;
  }
  if (protocol != BTHPROTO_RFCOMM) {
    WSASetLastError(WSAEPROTONOSUPPORT);
    return INVALID_SOCKET;
  }
  WSASetLastError(0);
  // The new object has no stream yet. connect makes the host socket, because only there is the
  // back end chosen.
  return reinterpret_cast<SOCKET>(kernel::InsertHandle(std::make_shared<SocketObject>()));
}

int closesocket(SOCKET s) {
  auto object = Find(s);
  if (object == nullptr) return Fail(WSAENOTSOCK);
  // The handle goes first, so later calls no longer find the socket; calls already running keep
  // their pointers.
  kernel::RemoveHandle(reinterpret_cast<HANDLE>(s));
  std::shared_ptr<StreamSocket> stream;
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    object->closed = true;
    object->connected = false;
    // Takes the stream out of the object so that Abort runs after the mutex is released. A connect
    // that finishes late sees closed and fails.
    stream.swap(object->stream);
  }
  // Ends the calls in progress; the descriptor closes with the last of them.
  if (stream != nullptr) stream->Abort();
  WSASetLastError(0);
  return 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  auto object = Find(s);
  if (object == nullptr) return Fail(WSAENOTSOCK);
  if (level != WSA_SOL_SOCKET || name != SO_DONTLINGER) return Fail(WSAENOPROTOOPT);
  if (value == nullptr || length < static_cast<int>(sizeof(BOOL))) return Fail(WSAEFAULT);
  BOOL on = FALSE;
  // Copied rather than cast, since a char pointer need not be aligned for a BOOL.
  std::memcpy(&on, value, sizeof on);
  std::lock_guard<std::mutex> lock(object->mutex);
  object->dontLinger = on != FALSE;
  // Without a stream the flag is only stored.
  if (object->stream != nullptr && object->dontLinger) object->stream->DisableLinger();
  WSASetLastError(0);
  return 0;
}

int connect(SOCKET s, const void* address, int length) {
  auto object = Find(s);
  if (object == nullptr) return Fail(WSAENOTSOCK);
  if (address == nullptr || length < static_cast<int>(sizeof(SOCKADDR_BTH))) return Fail(WSAEFAULT);
  SOCKADDR_BTH bth{};
  std::memcpy(&bth, address, sizeof bth);
  if (bth.addressFamily != AF_BTH) return Fail(WSAEAFNOSUPPORT);
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    // A stream that is set but not connected belongs to a connect in progress, which gets the same
    // answer.
    if (object->connected || object->stream != nullptr) return Fail(WSAEISCONN);
  }
  const std::string backEnd = GetDeviceConfig().bluetooth;
  std::shared_ptr<StreamSocket> stream =
      ConnectBackEnd(backEnd, bth.btAddr & 0xFFFFFFFFFFFFull, bth.port, *object);
  std::lock_guard<std::mutex> lock(object->mutex);
  // closed is tested again because a close may arrive after the host connection succeeded but
  // before this lock.
  if (stream == nullptr || object->closed) {
    if (object->stream != nullptr) object->stream->Abort();
    // Clearing the stream lets the program call connect again on the same socket after a failure.
    object->stream.reset();
    // For a socket that is still open, ConnectBackEnd has already set the error, so it is left as
    // it is.
    return object->closed ? Fail(WSAEINTR) : SOCKET_ERROR;
  }
  if (object->dontLinger) stream->DisableLinger();
  object->connected = true;
  WSASetLastError(0);
  return 0;
}

// Collects the sockets of both sets with their streams, then waits until one is ready or the time
// is up. The readable and writable sets stay unchanged until there is a result, so an error leaves
// them as the caller filled them.
int select(int, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout) {
  struct Entry {
    fd_set* set;
    SOCKET socket;
    std::shared_ptr<StreamSocket> stream;
    // The direction to wait for. A socket in both sets has two entries and can count twice in the
    // result.
    bool read;
  };
  std::vector<Entry> entries;
  for (auto [set, read] : {std::pair<fd_set*, bool>{readable, true}, {writable, false}}) {
    if (set == nullptr) continue;
    // Limits the caller's count to 64, the size of fd_array, so the loop can't run past its end.
    for (unsigned i = 0; i < std::min(set->fd_count, kFdSetSize); ++i) {
      std::shared_ptr<StreamSocket> stream = StreamOf(set->fd_array[i]);
      // One socket that is unknown or not connected fails the whole call.
      if (stream == nullptr) return Fail(WSAENOTSOCK);
      entries.push_back({set, set->fd_array[i], stream, read});
    }
  }
  if (failed != nullptr) failed->fd_count = 0;
  if (timeout != nullptr && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return Fail(WSAEINVAL);
  // Microseconds are rounded down to milliseconds: 1 s and 500000 us give 1500, while 0 s and 999
  // us give 0, a single look. A null time-out gives -1, no limit.
  const long long limitMs =
      timeout == nullptr ? -1 : static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
  const std::uint64_t start = kernel::HostNowMs();
  std::vector<bool> ready(entries.size(), false);
  for (;;) {
    int count = 0;
    bool aborted = false;
    // One socket waits on its own; several are looked at in turn in short slices.
    long long waitMs = 0;
    if (entries.size() == 1) {
      const long long spent = static_cast<long long>(kernel::HostNowMs() - start);
      // What is left of the limit, not the whole of it, so a repeated wait does not extend the
      // time-out. With several entries waitMs stays 0 and each is only polled.
      waitMs = limitMs < 0 ? -1 : std::max(0ll, limitMs - spent);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Keeps a long limit within an int; when the capped wait ends early, the loop waits for the
      // rest. The -1 for no limit passes through unchanged.
      const int wait = static_cast<int>(std::min<long long>(waitMs, 1 << 30));
      const SocketWait result = entries[i].read ? entries[i].stream->WaitReadable(wait) : entries[i].stream->WaitWritable(wait);
      aborted = aborted || result == SocketWait::kAborted || result == SocketWait::kError;
      ready[i] = result == SocketWait::kReady;
      count += ready[i] ? 1 : 0;
    }
    if (aborted) return Fail(WSAENOTSOCK);
    const bool timedOut = limitMs >= 0 && static_cast<long long>(kernel::HostNowMs() - start) >= limitMs;
    // Without any socket the call returns 0 at once, whatever the time-out.
    if (count > 0 || timedOut || entries.empty()) {
      if (readable != nullptr) readable->fd_count = 0;
      if (writable != nullptr) writable->fd_count = 0;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        // Rebuilds the sets in place. The socket values come from the entries, so overwriting
        // fd_array loses nothing: if only the third of three sockets is ready, it moves to index 0
        // and fd_count becomes 1.
        if (ready[i]) entries[i].set->fd_array[entries[i].set->fd_count++] = entries[i].socket;
      }
      WSASetLastError(0);
      return count;
    }
    if (entries.size() > 1) Sleep(0);
  }
}

int recv(SOCKET s, char* buffer, int length, int) {
  std::shared_ptr<StreamSocket> stream = StreamOf(s);
  if (stream == nullptr) return Fail(Find(s) == nullptr ? WSAENOTSOCK : WSAENOTCONN);
  if (buffer == nullptr || length < 0) return Fail(WSAEFAULT);
  const int n = stream->Receive(buffer, static_cast<std::size_t>(length));
  // A close on another thread gives WSAEINTR, other failures WSAECONNRESET. A result of 0 is no
  // failure and goes back to the caller.
  if (n < 0) return Fail(stream->IsAborted() ? WSAEINTR : WSAECONNRESET);
  WSASetLastError(0);
  return n;
}

int send(SOCKET s, const char* buffer, int length, int) {
  std::shared_ptr<StreamSocket> stream = StreamOf(s);
  if (stream == nullptr) return Fail(Find(s) == nullptr ? WSAENOTSOCK : WSAENOTCONN);
  if (buffer == nullptr || length < 0) return Fail(WSAEFAULT);
  const int n = stream->Send(buffer, static_cast<std::size_t>(length));
  if (n < 0) return Fail(stream->IsAborted() ? WSAEINTR : WSAECONNRESET);
  WSASetLastError(0);
  return n;
}

int WSALookupServiceBegin(const WSAQUERYSET* restrictions, DWORD flags, HANDLE* lookup) {
  if (lookup == nullptr || restrictions == nullptr) return Fail(WSAEFAULT);
  *lookup = nullptr;
  if (WinsockStartCount() <= 0) return Fail(WSANOTINITIALISED);
  // The size must match exactly, as WSALookupServiceNext places its data directly behind a
  // structure of this size.
  if (restrictions->dwSize != sizeof(WSAQUERYSET) || restrictions->dwNameSpace != NS_BTH ||
      (flags & LUP_CONTAINERS) == 0) {
    return Fail(WSAEINVAL);
  }
  if (GetDeviceConfig().bluetooth == "none") return Fail(WSASERVICE_NOT_FOUND);
  auto object = std::make_shared<LookupObject>();
  object->devices = InquiryDevices();
  *lookup = kernel::InsertHandle(object);
  ++gOpenLookups;
  WSASetLastError(0);
  return 0;
}

int WSALookupServiceNext(HANDLE lookup, DWORD flags, DWORD* length, WSAQUERYSET* results) {
  auto object = kernel::Lookup<LookupObject>(lookup);
  if (object == nullptr) return Fail(WSA_INVALID_HANDLE);
  if (length == nullptr || results == nullptr) return Fail(WSAEFAULT);
  if (object->next >= object->devices.size()) return Fail(WSA_E_NO_MORE);
  const BluetoothInquiryDevice& device = object->devices[object->next];
  const bool withName = (flags & LUP_RETURN_NAME) != 0;
  // A device without an address is still reported, but with no address record even when one is
  // asked for.
  const bool withAddress = (flags & LUP_RETURN_ADDR) != 0 && device.hasAddress;
  // The structure, then the address record and the address, then the name, each aligned.
  const std::size_t addressRecordAt = (sizeof(WSAQUERYSET) + 7) & ~std::size_t{7};
  const std::size_t addressAt = addressRecordAt + ((sizeof(CSADDR_INFO) + 7) & ~std::size_t{7});
  const std::size_t nameAt = addressAt + sizeof(SOCKADDR_BTH);
  // With 8-byte pointers, a 4-byte DWORD and a 2-byte WCHAR, the record is at 120, the address at
  // 160 and the name at 200; a name of 4 characters with its terminator then needs 210 bytes.
  // Address and name are counted even when the flags do not ask for them.
  const std::size_t needed = nameAt + (device.name.size() + 1) * sizeof(WCHAR);
  // The position does not move here, so a retry with a larger buffer gets the same device.
  if (*length < needed) {
    *length = static_cast<DWORD>(needed);
    return Fail(WSAEFAULT);
  }
  auto* base = reinterpret_cast<std::uint8_t*>(results);
  // The zeros also terminate the name and leave the pointers to parts that were not asked for
  // null.
  std::memset(base, 0, needed);
  results->dwSize = sizeof(WSAQUERYSET);
  results->dwNameSpace = NS_BTH;
  if (withAddress) {
    auto* address = reinterpret_cast<SOCKADDR_BTH*>(base + addressAt);
    address->addressFamily = AF_BTH;
    address->btAddr = device.address;
    auto* record = reinterpret_cast<CSADDR_INFO*>(base + addressRecordAt);
    record->RemoteAddr.lpSockaddr = address;
    record->RemoteAddr.iSockaddrLength = sizeof(SOCKADDR_BTH);
    record->iSocketType = WSA_SOCK_STREAM;
    record->iProtocol = BTHPROTO_RFCOMM;
    results->dwNumberOfCsAddrs = 1;
    results->lpcsaBuffer = record;
  }
  if (withName) {
    auto* name = reinterpret_cast<WCHAR*>(base + nameAt);
    std::copy(device.name.begin(), device.name.end(), name);
    results->lpszServiceInstanceName = name;
  }
  ++object->next;
  WSASetLastError(0);
  return 0;
}

int WSALookupServiceEnd(HANDLE lookup) {
  // The typed lookup comes first, so a socket's handle passed here is refused and not removed. The
  // count falls only after the removal succeeds.
  if (!kernel::Lookup<LookupObject>(lookup) || !kernel::RemoveHandle(lookup)) return Fail(WSA_INVALID_HANDLE);
  --gOpenLookups;
  WSASetLastError(0);
  return 0;
}

void SetBluetoothInquiryDevices(const std::vector<BluetoothInquiryDevice>& devices) {
  std::lock_guard<std::mutex> lock(gLookupMutex);
  gDevices = devices;
  gDevicesSet = true;
}

void ResetBluetoothInquiryDevices() {
  std::lock_guard<std::mutex> lock(gLookupMutex);
  gDevices.clear();
  gDevicesSet = false;
}

int OpenBluetoothLookups() { return gOpenLookups.load(); }

}  // namespace ce

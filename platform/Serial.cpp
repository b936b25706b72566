/*
 * Implements Windows-style serial calls on Linux terminal devices. CreateCommFile turns a port
 * name into a host device, from the registry's driver entries or as a new pseudo-terminal for
 * built-in ports, and stores the descriptor in a CommObject behind a kernel handle. The other port
 * calls find that object again through Comm. Blocking calls copy the settings they need under the
 * object's mutex and then poll in short slices without it, so that a closed handle is noticed.
 * SetCommMask and a running WaitCommEvent meet through an eventfd and a generation counter, and
 * devices without modem lines use simulated ones in gLines.
 */
#include "platform/Serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/Device.h"
#include "platform/DeviceState.h"
#include "platform/Errors.h"
#include "platform/GpsDriver.h"
#include "platform/Kernel.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"

namespace ce {
namespace {

constexpr const WCHAR* kActiveDrivers = u"Drivers\\Active";
constexpr const WCHAR* kNameValue = u"Name";
constexpr const WCHAR* kHostDeviceValue = u"HostDevice";
// How often blocked calls look whether their handle was closed, and how often simulated modem
// lines are sampled during an event wait.
constexpr int kHandleCheckMs = 100;
// Real modem lines and the GPS driver's fixes are looked at in the same rhythm, so a line that
// flips and returns within one slice can pass unseen.
constexpr int kModemSampleMs = 20;

// Milliseconds of the monotonic clock, so setting the wall clock does not shorten or stretch a
// timeout.
std::uint64_t HostNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

// "com3:" and "COM3" name the same port.
std::u16string PortKey(std::u16string_view name) {
  std::u16string key(name);
  while (!key.empty() && key.back() == u':') key.pop_back();
  for (char16_t& c : key) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return key;
}

struct SimulatedLines {
  DWORD status = 0;
  bool dtr = false;
  bool rts = false;
  bool breakOn = false;
};
std::mutex gLinesMutex;
// Keyed by host device path, not port name. Entries are made on first use with all lines off and
// outlive the handle, so a status set before the port opens is already there.
std::map<std::string, SimulatedLines> gLines;

std::mutex gOpenMutex;
std::set<std::u16string> gOpenPorts;

// The device's own ports (see Serial.h).
constexpr const char16_t* kStatusPort = u"BTU0";
// WriteComm copies what is written to this one into the device's activity record; the port above
// answers IOCTL_BTU_STATUS instead.
constexpr const char16_t* kSwitchPort = u"BTU4";

// Owns its descriptors. A call in progress holds a shared_ptr, so they stay open, and their
// numbers are not reused, until that call returns, even if the handle is closed meanwhile.
class CommObject : public kernel::KernelObject {
 public:
  CommObject(int fd, int wakeFd, std::u16string key, std::string host, bool simulated)
      : fd(fd), wakeFd(wakeFd), key(std::move(key)), host(std::move(host)), simulatedLines(simulated) {}
  // The key is erased last, so the port cannot be opened again while the old descriptors are still
  // open.
  ~CommObject() override {
    close(fd);
    close(wakeFd);
    if (peerFd >= 0) close(peerFd);
    std::lock_guard<std::mutex> lock(gOpenMutex);
    gOpenPorts.erase(key);
  }

  const int fd;
  const int wakeFd;
  bool gpsDriver = false;  // the GPS port driver's port (platform/GpsDriver.h)
  const std::u16string key;
  const std::string host;
  // Fixed at opening, when the device did not answer TIOCMGET; read without the mutex.
  const bool simulatedLines;
  // A built-in port's own pseudo-terminal side (the port itself is the other side), else -1.
  int peerFd = -1;

  std::mutex mutex;  // guards the fields below
  DWORD mask = 0;
  // Raised by each SetCommMask, so a wait notices the call even when the mask value is the same.
  std::uint64_t maskGeneration = 0;
  DCB dcb{};
  // All zero, as at opening, means no time limit: ReadComm and WriteComm then go on until the
  // requested bytes are moved, the device fails or the handle is closed.
  COMMTIMEOUTS timeouts{};
  DWORD inQueue = 0;
  DWORD outQueue = 0;
};

std::shared_ptr<CommObject> Comm(HANDLE handle) {
  auto object = kernel::Lookup<CommObject>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

struct SpeedEntry {
  DWORD baud;
  speed_t speed;
};
// Rates are matched exactly; SetCommState refuses one that is not listed, such as 14400.
constexpr SpeedEntry kSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedOf(DWORD baud, speed_t& speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

DWORD BaudOf(speed_t speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return entry.baud;
  }
  // For a host speed outside the table; 9600 is a rate SetCommState accepts back.
  return 9600;
}

// ok turns false only when a real device fails TIOCMGET; simulated lines always answer, with no
// lines on for a device not seen before.
DWORD ReadModemStatus(const CommObject& port, bool& ok) {
  ok = true;
  if (port.simulatedLines) {
    std::lock_guard<std::mutex> lock(gLinesMutex);
    return gLines[port.host].status;
  }
  int bits = 0;
  if (ioctl(port.fd, TIOCMGET, &bits) != 0) {
    ok = false;
    return 0;
  }
  DWORD status = 0;
  if (bits & TIOCM_CTS) status |= MS_CTS_ON;
  if (bits & TIOCM_DSR) status |= MS_DSR_ON;
  if (bits & TIOCM_RNG) status |= MS_RING_ON;
  if (bits & TIOCM_CAR) status |= MS_RLSD_ON;
  return status;
}

bool SetOutputLine(CommObject& port, int line, bool on) {
  if (port.simulatedLines) {
    std::lock_guard<std::mutex> lock(gLinesMutex);
    SimulatedLines& lines = gLines[port.host];
    (line == TIOCM_DTR ? lines.dtr : lines.rts) = on;
    return true;
  }
  return ioctl(port.fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

// A wait of at most `ms` for the events on the port's descriptor; false on a poll failure.
bool PollPort(int fd, short events, int ms, short& revents) {
  pollfd p{fd, events, 0};
  const int n = poll(&p, 1, ms);
  if (n < 0 && errno != EINTR) return false;
  revents = n > 0 ? p.revents : 0;
  return true;
}

int WaitSlice(std::uint64_t deadline, bool limited) {
  if (!limited) return kHandleCheckMs;
  const std::uint64_t now = HostNowMs();
  // With 250 ms left and slices of 100 the waits are 100, 100 and 50 ms; past the deadline the
  // answer is 0, a poll that does not block.
  return now >= deadline ? 0 : static_cast<int>(std::min<std::uint64_t>(deadline - now, kHandleCheckMs));
}

std::string ReadHostDevice(HKEY key) {
  WCHAR buffer[512] = {};
  // One character is held back so the zeroed buffer still ends in a null when the stored text has
  // none.
  DWORD size = sizeof buffer - sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueEx(key, kHostDeviceValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::string();
  }
  return ToUtf8(std::u16string(buffer));
}

bool NameMatches(HKEY key, const std::u16string& wanted) {
  WCHAR buffer[64] = {};
  DWORD size = sizeof buffer - sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueEx(key, kNameValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  return PortKey(buffer) == wanted;
}

// Calls visit(subkey name, open subkey) for each active driver entry whose Name is the port.
template <class Visit>
void ForEachEntryOf(const std::u16string& portName, Visit visit) {
  HKEY active = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kActiveDrivers, 0, KEY_ALL_ACCESS, &active) != ERROR_SUCCESS) return;
  const std::u16string wanted = PortKey(portName);
  // Names are collected first and visited after the enumeration, because a visit may delete its
  // subkey and that would shift the indexes RegEnumKeyEx counts by.
  std::vector<std::u16string> matches;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kRegMaxName + 1] = {};
    DWORD length = kRegMaxName + 1;
    if (RegEnumKeyEx(active, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY entry = nullptr;
    if (RegOpenKeyEx(active, name, 0, KEY_ALL_ACCESS, &entry) != ERROR_SUCCESS) continue;
    if (NameMatches(entry, wanted)) matches.emplace_back(name);
    RegCloseKey(entry);
  }
  for (const std::u16string& name : matches) visit(active, name);
  RegCloseKey(active);
}

}  // namespace

// Drops earlier entries of the port first, then writes the new one under the lowest free number:
// with 01 and 02 taken it becomes 03. The answer is false when no complete entry could be written.
bool AttachSerialDevice(const std::u16string& portName, const std::string& hostDevice) {
  DetachSerialDevice(portName);
  HKEY active = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kActiveDrivers, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &active, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool ok = false;
  for (int number = 1; number < 1000 && !ok; ++number) {
    const std::u16string subKey = FromUtf8((number < 10 ? "0" : "") + std::to_string(number));
    HKEY probe = nullptr;
    if (RegOpenKeyEx(active, subKey.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
      RegCloseKey(probe);
      continue;
    }
    HKEY entry = nullptr;
    if (RegCreateKeyEx(active, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    const std::u16string host = FromUtf8(hostDevice);
    // Registry sizes are in bytes and include the terminator: COM3 is (4 + 1) * 2 = 10.
    ok = RegSetValueEx(entry, kNameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                       static_cast<DWORD>((portName.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS &&
         RegSetValueEx(entry, kHostDeviceValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()),
                       static_cast<DWORD>((host.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    RegCloseKey(entry);
  }
  RegCloseKey(active);
  return ok;
}

bool DetachSerialDevice(const std::u16string& portName) {
  bool removed = false;
  ForEachEntryOf(portName, [&](HKEY active, const std::u16string& name) {
    // The delete stands left of || so that it runs for every match, also after one has succeeded.
    removed = RegDeleteKey(active, name.c_str()) == ERROR_SUCCESS || removed;
  });
  return removed;
}

std::string FindSerialHostDevice(const std::u16string& portName) {
  std::string host;
  ForEachEntryOf(portName, [&](HKEY active, const std::u16string& name) {
    HKEY entry = nullptr;
    if (!host.empty() || RegOpenKeyEx(active, name.c_str(), 0, KEY_READ, &entry) != ERROR_SUCCESS) return;
    host = ReadHostDevice(entry);
    RegCloseKey(entry);
  });
  return host;
}

void SetSimulatedModemStatus(const std::string& hostDevice, DWORD status) {
  std::lock_guard<std::mutex> lock(gLinesMutex);
  gLines[hostDevice].status = status & (MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON);
}

SimulatedOutputLines GetSimulatedOutputLines(const std::string& hostDevice) {
  std::lock_guard<std::mutex> lock(gLinesMutex);
  const SimulatedLines& lines = gLines[hostDevice];
  return {lines.dtr, lines.rts, lines.breakOn};
}

namespace {

// A fresh pseudo-terminal for a built-in port: answers its own side and names the port's side in
// `host`; -1 when none can be had.
int OpenBuiltInPeer(std::string& host) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  char name[128] = {};
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof(name)) != 0) {
    close(master);
    return -1;
  }
  const int flags = fcntl(master, F_GETFL);
  // Non-blocking, because CollectSwitchOutput reads until nothing is left and would otherwise hang
  // there.
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  // Raw, so the port's bytes arrive as written.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave >= 0) {
    termios raw{};
    if (tcgetattr(slave, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave, TCSANOW, &raw);
    }
    close(slave);
  }
  host = name;
  return master;
}

// Moves what the switch port wrote into the device's activity record.
void CollectSwitchOutput(CommObject& port) {
  char bytes[256];
  std::string got;
  for (;;) {
    const ssize_t n = ::read(port.peerFd, bytes, sizeof(bytes));
    if (n <= 0) break;
    got.append(bytes, static_cast<std::size_t>(n));
  }
  if (got.empty()) return;
  device::Access state;
  state->activity.btuOutput += got;
}

}  // namespace

// A registry entry for the name takes precedence over the built-in ports. From there on the steps
// acquire the pseudo-terminal, the key in gOpenPorts, the device and the eventfd in turn, and a
// failure gives back what was taken before it.
HANDLE CreateCommFile(const WCHAR* deviceName, DWORD, DWORD, DWORD) {
  if (deviceName == nullptr || *deviceName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string key = PortKey(deviceName);
  std::string host = FindSerialHostDevice(deviceName);
  int peerFd = -1;
  const bool gpsDriver = host.empty() && key == gpsdriver::kPortKey && gpsdriver::IsPresent();
  if (gpsDriver && !gpsdriver::Open()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (host.empty() && (key == kStatusPort || key == kSwitchPort || gpsDriver)) {
    peerFd = OpenBuiltInPeer(host);
    if (peerFd < 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (host.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Closes the pseudo-terminal on the early returns; it refers to peerFd itself, so setting that
  // to -1 after the hand-over disarms it.
  struct PeerCloser {
    int& fd;
    ~PeerCloser() {
      if (fd >= 0) close(fd);
    }
  } peerCloser{peerFd};
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    // The key is normalised, so com3: and COM3 collide here and the second open is denied.
    if (!gOpenPorts.insert(key).second) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // For failures before the CommObject exists; afterwards its destructor erases the key.
  auto release = [&key] {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    gOpenPorts.erase(key);
  };
  // Non-blocking, so the read and write loops can apply the port's timeouts through poll. O_NOCTTY
  // keeps the device from becoming the process's controlling terminal.
  const int fd = open(host.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    release();
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    close(fd);
    release();
    SetLastError(ERROR_FILE_NOT_FOUND);  // not a terminal device
    return INVALID_HANDLE_VALUE;
  }
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    close(fd);
    release();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  int bits = 0;
  // Pseudo-terminals have no modem lines and fail this call, which is what selects the simulated
  // ones.
  const bool simulated = ioctl(fd, TIOCMGET, &bits) != 0;
  auto object = std::make_shared<CommObject>(fd, wakeFd, key, host, simulated);
  object->peerFd = peerFd;
  object->gpsDriver = gpsDriver;
  peerFd = -1;
  DCB& dcb = object->dcb;
  dcb.DCBlength = sizeof(DCB);
  // The DCB starts from the host's current speed and 8 data bits; parity and stop bits are zero,
  // meaning none and one. Nothing is applied to the device here; that waits for SetCommState.
  dcb.BaudRate = BaudOf(cfgetospeed(&settings));
  dcb.fBinary = 1;
  dcb.ByteSize = 8;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  return kernel::InsertHandle(object);
}

BOOL GetCommState(HANDLE port, DCB* dcb) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(object->mutex);
  *dcb = object->dcb;
  return TRUE;
}

// The whole block is checked before the terminal is touched and stored only after tcsetattr
// succeeded, so GetCommState reports the last accepted settings.
BOOL SetCommState(HANDLE port, const DCB* dcb) {
  auto object = Comm(port);
  if (!object) return FALSE;
  speed_t speed = B9600;
  // The range 5 to 8 also keeps the kSizes index below within 0 to 3.
  if (dcb == nullptr || !SpeedOf(dcb->BaudRate, speed) || dcb->ByteSize < 5 || dcb->ByteSize > 8 ||
      dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  termios settings{};
  if (tcgetattr(object->fd, &settings) != 0) return Fail(ERROR_INVALID_HANDLE);
  cfmakeraw(&settings);
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  // Cleared first because the lines below only add bits; an earlier parity or stop setting would
  // otherwise remain.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  settings.c_cflag |= CLOCAL | CREAD;
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  settings.c_cflag |= kSizes[dcb->ByteSize - 5];
  switch (dcb->Parity) {
    case ODDPARITY: settings.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: settings.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit constant: 1 together with PARODD (mark), 0 without it (space).
    case MARKPARITY: settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: settings.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // One flag stands for more than one stop bit, so 1.5 is set as two.
  if (dcb->StopBits != ONESTOPBIT) settings.c_cflag |= CSTOPB;
  // CRTSCTS covers both directions, so asking for either CTS or RTS flow control turns on both.
  if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE) settings.c_cflag |= CRTSCTS;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // IXON obeys XOFF received from the other side; IXOFF sends it when the input queue fills.
  if (dcb->fOutX) settings.c_iflag |= IXON;
  if (dcb->fInX) settings.c_iflag |= IXOFF;
  // With both zero a read returns 0 at once when there is no input, which ReadComm's loop counts
  // on.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(object->fd, TCSANOW, &settings) != 0) return Fail(ERROR_INVALID_PARAMETER);
  SetOutputLine(*object, TIOCM_DTR, dcb->fDtrControl != DTR_CONTROL_DISABLE);
  // Under handshake the driver moves RTS itself, so it is left alone.
  if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE) SetOutputLine(*object, TIOCM_RTS, dcb->fRtsControl != RTS_CONTROL_DISABLE);
  std::lock_guard<std::mutex> lock(object->mutex);
  object->dcb = *dcb;
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(object->mutex);
  *timeouts = object->timeouts;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS* timeouts) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(object->mutex);
  object->timeouts = *timeouts;
  return TRUE;
}

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue) {
  auto object = Comm(port);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> lock(object->mutex);
  object->inQueue = inQueue;
  object->outQueue = outQueue;
  return TRUE;
}

BOOL PurgeComm(HANDLE port, DWORD flags) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (flags & PURGE_RXCLEAR) tcflush(object->fd, TCIFLUSH);
  if (flags & PURGE_TXCLEAR) tcflush(object->fd, TCOFLUSH);
  return TRUE;
}

// Repeats non-blocking reads until toRead bytes are in or a limit passes. Running out of time is
// success with fewer bytes; after a hang-up or a closed handle, read still tells how many arrived.
BOOL ReadComm(HANDLE port, void* buffer, DWORD toRead, DWORD* read) {
  if (read != nullptr) *read = 0;
  auto object = Comm(port);
  if (!object) return FALSE;
  if (buffer == nullptr && toRead > 0) return Fail(ERROR_INVALID_PARAMETER);
  COMMTIMEOUTS timeouts;
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    timeouts = object->timeouts;
  }
  // This combination means: take what is already there and do not wait.
  const bool immediate = timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0 &&
                         timeouts.ReadTotalTimeoutConstant == 0;
  // 20 bytes with multiplier 10 and constant 500 allow 20 * 10 + 500 = 700 ms; 64-bit arithmetic
  // keeps the product from overflowing.
  const std::uint64_t total =
      std::uint64_t{timeouts.ReadTotalTimeoutMultiplier} * toRead + timeouts.ReadTotalTimeoutConstant;
  const bool interval = timeouts.ReadIntervalTimeout != 0 && timeouts.ReadIntervalTimeout != MAXDWORD;
  const std::uint64_t start = HostNowMs();
  std::uint64_t lastByte = start;
  auto* bytes = static_cast<BYTE*>(buffer);
  DWORD got = 0;
  while (got < toRead) {
    const ssize_t n = ::read(object->fd, bytes + got, toRead - got);
    if (n > 0) {
      got += static_cast<DWORD>(n);
      lastByte = HostNowMs();
      // Reads again before looking at the clock, so bytes already queued are taken even past the
      // deadline.
      continue;
    }
    // A terminal without input reads 0 bytes; one whose other side went away also hangs up.
    short hangUp = 0;
    if (n == 0 && !PollPort(object->fd, POLLIN, 0, hangUp)) hangUp = POLLHUP;
    if ((n == 0 && (hangUp & POLLHUP)) || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      // The other side of the device went away.
      if (read != nullptr) *read = got;
      return Fail(ERROR_READ_FAULT);
    }
    if (immediate) break;
    std::uint64_t deadline = ~std::uint64_t{0};
    if (total > 0) deadline = start + total;
    // The gap limit starts with the first byte: last byte at 300 ms and an interval of 50 end the
    // read at 350, even with a total of 1000.
    if (interval && got > 0) deadline = std::min(deadline, lastByte + timeouts.ReadIntervalTimeout);
    const bool limited = deadline != ~std::uint64_t{0};
    if (limited && HostNowMs() >= deadline) break;
    short revents = 0;
    if (!PollPort(object->fd, POLLIN, WaitSlice(deadline, limited), revents)) return Fail(ERROR_READ_FAULT);
    // The lookup is made only on an idle slice; a handle closed by another thread ends the read
    // here.
    if (revents == 0 && !kernel::LookupHandle(port)) {
      if (read != nullptr) *read = got;
      return Fail(ERROR_OPERATION_ABORTED);
    }
  }
  if (read != nullptr) *read = got;
  return TRUE;
}

// Works like ReadComm without the gap limit: a full output queue is waited out with POLLOUT, and
// running out of time returns TRUE with fewer bytes in written.
BOOL WriteComm(HANDLE port, const void* buffer, DWORD toWrite, DWORD* written) {
  if (written != nullptr) *written = 0;
  auto object = Comm(port);
  if (!object) return FALSE;
  if (buffer == nullptr && toWrite > 0) return Fail(ERROR_INVALID_PARAMETER);
  COMMTIMEOUTS timeouts;
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    timeouts = object->timeouts;
  }
  const std::uint64_t total =
      std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * toWrite + timeouts.WriteTotalTimeoutConstant;
  const std::uint64_t deadline = total > 0 ? HostNowMs() + total : ~std::uint64_t{0};
  const auto* bytes = static_cast<const BYTE*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n = ::write(object->fd, bytes + done, toWrite - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      if (written != nullptr) *written = done;
      return Fail(ERROR_WRITE_FAULT);
    }
    if (total > 0 && HostNowMs() >= deadline) break;
    short revents = 0;
    if (!PollPort(object->fd, POLLOUT, WaitSlice(deadline, total > 0), revents)) return Fail(ERROR_WRITE_FAULT);
    if (revents == 0 && !kernel::LookupHandle(port)) {
      if (written != nullptr) *written = done;
      return Fail(ERROR_OPERATION_ABORTED);
    }
  }
  if (written != nullptr) *written = done;
  // Read back after each write, since no other code takes bytes from the peer side and its queue
  // would fill up.
  if (object->peerFd >= 0 && object->key == kSwitchPort) {
    // The bytes are in the terminal once written; a short wait lets them through its queue.
    tcdrain(object->fd);
    CollectSwitchOutput(*object);
  }
  return TRUE;
}

BOOL SetCommMask(HANDLE port, DWORD mask) {
  auto object = Comm(port);
  if (!object) return FALSE;
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    object->mask = mask;
    ++object->maskGeneration;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(object->wakeFd, &one, sizeof one);
  return TRUE;
}

BOOL GetCommMask(HANDLE port, DWORD* mask) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (mask == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(object->mutex);
  *mask = object->mask;
  return TRUE;
}

namespace {

// The driver's port has no bytes to read: its data event is a fix not handed out yet.
BOOL WaitDriverEvent(CommObject& object, HANDLE port, DWORD mask, std::uint64_t generation, DWORD* eventMask) {
  if (gpsdriver::WaitFails()) return Fail(ERROR_GEN_FAILURE);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(object.mutex);
      // eventMask keeps the 0 that WaitCommEvent stored, which tells the caller no event occurred.
      if (object.maskGeneration != generation) return TRUE;  // released by SetCommMask
    }
    if ((mask & EV_RXCHAR) && gpsdriver::HasNewFix()) {
      if (eventMask != nullptr) *eventMask = EV_RXCHAR;
      return TRUE;
    }
    // New fixes are looked for in short slices; SetCommMask's wake ends a slice at once.
    short revents = 0;
    if (!PollPort(object.wakeFd, POLLIN, kModemSampleMs, revents)) return Fail(ERROR_READ_FAULT);
    if (revents & POLLIN) {
      std::uint64_t drained = 0;
      // Emptied, or the next poll would return at once and the loop would spin.
      [[maybe_unused]] const ssize_t r = read(object.wakeFd, &drained, sizeof drained);
    }
    if (!kernel::LookupHandle(port)) return Fail(ERROR_OPERATION_ABORTED);
  }
}

}  // namespace

BOOL WaitCommEvent(HANDLE port, DWORD* eventMask, void*) {
  if (eventMask != nullptr) *eventMask = 0;
  auto object = Comm(port);
  if (!object) return FALSE;
  DWORD mask;
  std::uint64_t generation;
  {
    // Mask and generation are taken together; a SetCommMask right after this differs in generation
    // and ends the wait.
    std::lock_guard<std::mutex> lock(object->mutex);
    mask = object->mask;
    generation = object->maskGeneration;
  }
  if (mask == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (object->gpsDriver) return WaitDriverEvent(*object, port, mask, generation, eventMask);
  constexpr DWORD kLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
  const bool watchLines = (mask & kLineEvents) != 0;
  bool linesOk = true;
  DWORD lines = watchLines ? ReadModemStatus(*object, linesOk) : 0;
  for (;;) {
    // With events 0 poll still reports hang-ups and errors, so a lost device ends the wait without
    // EV_RXCHAR in the mask.
    pollfd fds[2] = {{object->fd, static_cast<short>((mask & EV_RXCHAR) ? POLLIN : 0), 0},
                     {object->wakeFd, POLLIN, 0}};
    const int n = poll(fds, 2, watchLines ? kModemSampleMs : kHandleCheckMs);
    if (n < 0 && errno != EINTR) return Fail(ERROR_READ_FAULT);
    if (n > 0 && (fds[1].revents & POLLIN)) {
      std::uint64_t drained = 0;
      [[maybe_unused]] const ssize_t r = read(object->wakeFd, &drained, sizeof drained);
      std::lock_guard<std::mutex> lock(object->mutex);
      // An equal generation means the wake was left from a SetCommMask before this wait, so it is
      // drained and the wait goes on.
      if (object->maskGeneration != generation) return TRUE;  // released by SetCommMask
    }
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
      return Fail(ERROR_READ_FAULT);
    }
    if (n > 0 && (fds[0].revents & POLLIN)) {
      // Input of a device whose other side went away reads as its end: the wait fails.
      int waiting = 0;
      // Bytes still queued at a hang-up are reported as input first; the wait fails once none are
      // left.
      if ((fds[0].revents & POLLHUP) && (ioctl(object->fd, FIONREAD, &waiting) != 0 || waiting == 0)) {
        return Fail(ERROR_READ_FAULT);
      }
      if (eventMask != nullptr) *eventMask = EV_RXCHAR;
      return TRUE;
    }
    if (watchLines) {
      const DWORD now = ReadModemStatus(*object, linesOk);
      // CTS before and CTS with DSR now leave just DSR in changed, giving EV_DSR; dropping a line
      // counts too.
      const DWORD changed = now ^ lines;
      DWORD events = 0;
      if (changed & MS_CTS_ON) events |= EV_CTS;
      if (changed & MS_DSR_ON) events |= EV_DSR;
      if (changed & MS_RLSD_ON) events |= EV_RLSD;
      // Ring is reported when it comes on, not when it ends.
      if ((changed & MS_RING_ON) && (now & MS_RING_ON)) events |= EV_RING;
      // Advanced before the mask is applied, so a change nobody asked for is not seen again next
      // time.
      lines = now;
      events &= mask;
      if (events != 0) {
        if (eventMask != nullptr) *eventMask = events;
        return TRUE;
      }
    }
    if (!kernel::LookupHandle(port)) return Fail(ERROR_OPERATION_ABORTED);
  }
}

BOOL GetCommModemStatus(HANDLE port, DWORD* status) {
  auto object = Comm(port);
  if (!object) return FALSE;
  if (status == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  bool ok = true;
  *status = ReadModemStatus(*object, ok);
  return ok ? TRUE : Fail(ERROR_NOT_SUPPORTED);
}

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  auto object = Comm(port);
  if (!object) return FALSE;
  switch (function) {
    case SETXOFF:
      tcflow(object->fd, TCOOFF);
      return TRUE;
    case SETXON:
      tcflow(object->fd, TCOON);
      return TRUE;
    case SETRTS:
    case CLRRTS:
      return SetOutputLine(*object, TIOCM_RTS, function == SETRTS) ? TRUE : Fail(ERROR_NOT_SUPPORTED);
    case SETDTR:
    case CLRDTR:
      return SetOutputLine(*object, TIOCM_DTR, function == SETDTR) ? TRUE : Fail(ERROR_NOT_SUPPORTED);
    case SETBREAK:
    case CLRBREAK:
      if (object->simulatedLines) {
        std::lock_guard<std::mutex> lock(gLinesMutex);
        gLines[object->host].breakOn = function == SETBREAK;
        return TRUE;
      }
      return ioctl(object->fd, function == SETBREAK ? TIOCSBRK : TIOCCBRK) == 0 ? TRUE : Fail(ERROR_NOT_SUPPORTED);
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL CommDeviceIoControl(HANDLE port, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
  if (returned != nullptr) *returned = 0;
  auto object = Comm(port);
  if (!object) return FALSE;
  if (object->gpsDriver) return gpsdriver::IoControl(code, in, inSize, out, outSize, returned);
  // peerFd is -1 when the registry maps BTU0 to a host device, so only the built-in port answers
  // the status code.
  if (object->peerFd < 0 || object->key != kStatusPort || code != IOCTL_BTU_STATUS) return Fail(ERROR_NOT_SUPPORTED);
  const DeviceConfig config = GetDeviceConfig();
  if (!config.btuStatusAnswers) return Fail(ERROR_GEN_FAILURE);
  if (out == nullptr || outSize < config.btuStatus.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, config.btuStatus.data(), config.btuStatus.size());
  if (returned != nullptr) *returned = static_cast<DWORD>(config.btuStatus.size());
  return TRUE;
}

}  // namespace ce

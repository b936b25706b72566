/*
 * Keeps a table of windows, processes and message names in shared memory and carries requests
 * between processes as datagrams. Code that uses the table goes through Access, which locks it and
 * purges it first; only the reboot counter is reached without the lock, as an atomic. Open has to
 * succeed before anything can be sent, since it binds the receiving socket, stores the sending one
 * and starts the listener thread. The listener hands requests to a handler, while a copied block
 * is served on its own thread and its result returns as a further datagram, which Answer matches
 * by id to the sender waiting in SendCopyData.
 */
#include "platform/DevicePrograms.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/NamedObject.h"

namespace ce {
namespace device_programs {
namespace {

constexpr std::size_t kMaxWindows = 256;
constexpr std::size_t kMaxProcesses = 64;
constexpr std::size_t kMaxMessages = 256;
constexpr std::size_t kNameChars = 64;      // class names and window texts, cut to fit
constexpr std::size_t kPathChars = 260;     // module paths, as the device's MAX_PATH
constexpr std::size_t kMessageChars = 128;  // registered message names
constexpr UINT kFirstMessageId = 0xC000;
constexpr UINT kLastMessageId = 0xFFFE;

// The shared structs hold fixed-width numbers and inline arrays, no pointers, because each process
// may map the segment at a different address. Plain assignment therefore copies an entry
// completely, which Purge relies on.
struct SharedWindow {
  std::uint32_t processId;
  std::uint32_t threadId;
  std::uint64_t handle;
  std::uint32_t visible;
  char16_t className[kNameChars];
  char16_t text[kNameChars];
};

struct SharedProcess {
  std::uint32_t processId;
  char16_t modulePath[kPathChars];
};

// Carries no process id, so no purge removes it: a registered id stays taken after the program
// that asked for it has ended.
struct SharedMessage {
  std::uint32_t id;
  char16_t name[kMessageChars];
};

// The directory in the shared segment; every field but the reboot counter under `lock`.
struct Directory {
  pthread_mutex_t lock;
  std::uint32_t reboots;  // atomic
  // Purging does not touch this handle, so it can still name a window whose process has ended.
  std::uint64_t foreground;
  // For each table, the first count slots are valid and without gaps; whatever lies behind them is
  // stale and must not be read.
  std::uint32_t windowCount;
  SharedWindow windows[kMaxWindows];
  std::uint32_t processCount;
  SharedProcess processes[kMaxProcesses];
  std::uint32_t messageCount;
  SharedMessage messages[kMaxMessages];
};

// Passed to CreateOrOpen as the segment's initialiser. Zeroing gives empty tables, no foreground
// window and a reboot count of 0. The lock needs both attributes: process-shared, since a default
// mutex works only within one process, and robust, so that the death of its holder is reported to
// the next locker instead of blocking it forever.
void InitDirectory(void* payload, void*) {
  std::memset(payload, 0, sizeof(Directory));
  auto* directory = static_cast<Directory*>(payload);
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&directory->lock, &attr);
  pthread_mutexattr_destroy(&attr);
}

// The directory of the current namespace, opened once per namespace and kept mapped.
Directory* OpenDirectory() {
  static std::mutex mutex;
  static std::string openedFor;
  static Directory* directory = nullptr;
  // Every segment opened stays mapped: the robust lock must stay mapped while this process may
  // hold it.
  static std::vector<std::unique_ptr<NamedSegment>> segments;
  std::lock_guard<std::mutex> guard(mutex);
  const std::string ns = NamedObjectNamespace();
  // A change of namespace leads to a new segment, while pointers handed out earlier stay valid. If
  // opening fails below, the cached values are left as they were, so the next call tries again.
  if (directory && openedFor == ns) return directory;
  auto segment = std::make_unique<NamedSegment>();
  if (!segment->CreateOrOpen('W', u"programs", sizeof(Directory), InitDirectory, nullptr, nullptr)) return nullptr;
  segment->KeepMappedForProcessLifetime();
  directory = static_cast<Directory*>(segment->Payload());
  openedFor = ns;
  segments.push_back(std::move(segment));
  return directory;
}

// A process that ended (or is only a zombie waiting to be reaped) no longer counts.
bool Alive(std::uint32_t processId) {
  if (processId == static_cast<std::uint32_t>(getpid())) return true;
  // Signal 0 only tests for existence; EPERM means that the process exists but belongs to another
  // user. Id 0 is ruled out first because kill would take it as the caller's own process group.
  if (processId == 0 || (kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The program name stands in parentheses and may itself contain spaces or parentheses, so the
  // last one counts. In "42 (a) b) Z 1" it is at index 8, and the state letter is at index 10. A
  // line without that shape counts as alive.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Each process is looked at once per purge, however many entries it has.
class LivenessCache {
 public:
  bool Alive(std::uint32_t processId) {
    for (const auto& [id, alive] : known_) {
      if (id == processId) return alive;
    }
    // The qualified name is needed: a plain Alive would find this member and not the free
    // function.
    const bool alive = device_programs::Alive(processId);
    known_.emplace_back(processId, alive);
    return alive;
  }

 private:
  std::vector<std::pair<std::uint32_t, bool>> known_;
};

// Compacts the table in place and keeps its order, on which the front-first order of windows
// depends. kept never exceeds i, so no unread entry is overwritten. With A, B, A and B ended, the
// second A moves to slot 1 and count goes from 3 to 2.
template <class Entry>
void Purge(Entry* entries, std::uint32_t& count, LivenessCache& liveness) {
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (liveness.Alive(entries[i].processId)) entries[kept++] = entries[i];
  }
  count = kept;
}

// Holds the directory's lock; entries of ended processes are gone while it is held.
class Access {
 public:
  // The directory may be null, so users test the object before going through the arrow. The lock
  // is not recursive: a thread that holds one Access must not create a second, or it would wait
  // for itself.
  Access() : directory_(OpenDirectory()) {
    if (!directory_) return;
    // With EOWNERDEAD this thread does own the lock, but unlocking it without marking it
    // consistent would make it unusable for every process from then on.
    if (pthread_mutex_lock(&directory_->lock) == EOWNERDEAD) {
      // A process died while changing the directory: its entries go with the purge below.
      pthread_mutex_consistent(&directory_->lock);
    }
    // One cache serves both tables, so a process that ends between the two purges is judged the
    // same in each.
    LivenessCache liveness;
    Purge(directory_->windows, directory_->windowCount, liveness);
    Purge(directory_->processes, directory_->processCount, liveness);
  }
  ~Access() {
    if (directory_) pthread_mutex_unlock(&directory_->lock);
  }
  // A copy would unlock the mutex a second time.
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

  explicit operator bool() const { return directory_ != nullptr; }
  Directory* operator->() const { return directory_; }

 private:
  Directory* directory_;
};

// Cuts the name so that the terminator always fits: of 100 characters, a 64-character field takes
// 63 and a zero. NameOf depends on that zero to find the end.
template <std::size_t N>
void CopyName(char16_t (&to)[N], std::u16string_view from) {
  const std::size_t count = std::min(from.size(), N - 1);
  std::copy_n(from.begin(), count, to);
  to[count] = 0;
}

// The view points into the shared segment, so it may be used only while the lock is held; ToEntry
// and ModulePathOf copy it into strings before the lock goes.
template <std::size_t N>
std::u16string_view NameOf(const char16_t (&name)[N]) {
  return std::u16string_view(name, std::char_traits<char16_t>::length(name));
}

WindowEntry ToEntry(const SharedWindow& w) {
  WindowEntry entry;
  entry.handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.handle));
  entry.processId = w.processId;
  entry.threadId = w.threadId;
  entry.visible = w.visible != 0;
  entry.className = NameOf(w.className);
  entry.text = NameOf(w.text);
  return entry;
}

// One request on the wire; both ends are processes of the same program build on one host.
struct RequestRecord {
  std::uint32_t request;
  std::uint32_t message;
  std::uint64_t handle;
  std::uint64_t wParam;
  std::int64_t lParam;
};

// The abstract socket name of a process's request socket.
sockaddr_un SocketAddress(std::uint32_t processId, socklen_t* length) {
  // Sender and receiver each work out the same name from the process id, so no address has to be
  // exchanged. Zeroing also sets the first byte of sun_path, which marks the name as abstract: no
  // file is made, and the name disappears with its socket.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = NamedObjectPath('S', u"programs") + "." + std::to_string(processId);
  // One byte goes to the leading zero. The length reported covers exactly the name and has no
  // terminator, because in an abstract name every counted byte is significant; a different length
  // would be a different address.
  const std::size_t room = sizeof(address.sun_path) - 1;
  if (name.size() > room) name = name.substr(name.size() - room);  // the pid and kind stay
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// Stays -1 until Open succeeds, and sending fails while it is. The socket is never bound, so a
// receiver cannot answer to it; CopyDataTail carries a reply address for that reason.
std::atomic<int> g_sendSocket{-1};

// What follows the record of a copy-data request, before the block's bytes.
struct CopyDataTail {
  std::uint64_t id;
  std::uint32_t bytes;
  // Where the answer goes: the sender's request socket as it was bound (a process joins once, so
  // its socket keeps the namespace it joined in).
  std::uint32_t replyLength;
  char replyAddress[sizeof(sockaddr_un)];
};

// This process's request socket address, set once when it joins.
sockaddr_un g_ownAddress{};
socklen_t g_ownAddressLength = 0;

// The copy-data requests of this process that wait for their answers, by id.
struct PendingAnswers {
  std::mutex lock;
  std::condition_variable arrived;
  std::map<std::uint64_t, std::pair<bool, LRESULT>> answers;  // done, result
  std::uint64_t next = 1;
};

PendingAnswers& Pending() {
  static PendingAnswers* pending = new PendingAnswers;  // the listener may use it until the end
  return *pending;
}

// Loaded on the serving threads, hence atomic. While it is null, copied blocks are answered with
// 0.
std::atomic<CopyDataHandler> g_copyDataHandler{nullptr};

// A datagram goes out whole or not at all, so a retry after an interrupting signal cannot send
// part of it twice. Fails when no socket is bound to the address, as after the receiver has ended.
bool SendBytesTo(const sockaddr_un& address, socklen_t length, const void* bytes, std::size_t size) {
  const int send = g_sendSocket.load();
  if (send < 0) return false;
  ssize_t sent;
  do {
    sent = sendto(send, bytes, size, 0, reinterpret_cast<const sockaddr*>(&address), length);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(size);
}

bool SendBytes(std::uint32_t processId, const void* bytes, std::size_t size) {
  socklen_t length = 0;
  const sockaddr_un address = SocketAddress(processId, &length);
  return SendBytesTo(address, length, bytes, size);
}

void Answer(const RequestRecord& record) {
  PendingAnswers& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  // Looked up with find, because operator[] would create an entry for a late answer that nobody
  // would ever erase.
  auto it = pending.answers.find(record.wParam);
  if (it == pending.answers.end()) return;  // the sender gave up waiting
  it->second = {true, static_cast<LRESULT>(record.lParam)};
  // All waiters share one condition variable, so each has to wake and check its own id; waking
  // just one could pick the wrong sender.
  pending.arrived.notify_all();
}

// Hands a copied block to the window on a thread of its own and sends the answer back.
void ServeCopyData(const RequestRecord& record, const std::uint8_t* tailBytes, std::size_t size) {
  CopyDataTail tail{};
  if (size < sizeof tail) return;
  // Copied out because the bytes come from a raw buffer with no promise of alignment.
  std::memcpy(&tail, tailBytes, sizeof tail);
  // The stated length must match what arrived exactly, so neither a cut nor an overlong block
  // reaches the handler.
  if (tail.bytes != size - sizeof tail) return;
  // The listener reuses its buffer for the next datagram, so the thread needs a copy of its own.
  std::vector<std::uint8_t> data(tailBytes + sizeof tail, tailBytes + size);
  // Were the handler run on the listener thread, one that calls SendCopyData itself would wait for
  // an answer that only the blocked listener could deliver.
  std::thread([record, tail, data = std::move(data)] {
    const CopyDataHandler handler = g_copyDataHandler.load();
    const LRESULT result =
        handler != nullptr ? handler(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.handle)),
                                     static_cast<WPARAM>(record.wParam), static_cast<ULONG_PTR>(record.lParam),
                                     data.empty() ? nullptr : data.data(), tail.bytes)
                           : 0;
    // The id goes in wParam and the result in lParam, where Answer reads them.
    const RequestRecord answer{static_cast<std::uint32_t>(Request::kAnswer), 0, 0, tail.id,
                               static_cast<std::int64_t>(result)};
    sockaddr_un address{};
    // The length comes from the datagram, so it is capped at the size of the address it is copied
    // into.
    const socklen_t length = std::min<socklen_t>(tail.replyLength, sizeof address);
    std::memcpy(&address, tail.replyAddress, length);
    SendBytesTo(address, length, &answer, sizeof answer);
  }).detach();
}

}  // namespace

bool Open(RequestHandler handler, CopyDataHandler copyData) {
  g_copyDataHandler.store(copyData);
  const int listen = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (listen < 0) return false;
  socklen_t length = 0;
  const sockaddr_un address = SocketAddress(static_cast<std::uint32_t>(getpid()), &length);
  // Binding fails if the name is already in use, so a second Open in the same namespace returns
  // false while the first socket lives.
  if (bind(listen, reinterpret_cast<const sockaddr*>(&address), length) != 0 || !OpenDirectory()) {
    close(listen);
    return false;
  }
  // Set before the listener starts, since a handler may send a copy-data request as soon as it
  // runs.
  g_ownAddress = address;
  g_ownAddressLength = length;
  const int send = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (send < 0) {
    close(listen);
    return false;
  }
  g_sendSocket.store(send);
  // Serves requests until the process ends.
  std::thread([listen, handler] {
    // Room for the largest message SendCopyData builds; recv would cut off the rest of a longer
    // datagram.
    std::vector<std::uint8_t> buffer(sizeof(RequestRecord) + sizeof(CopyDataTail) + kMaxCopyDataBytes);
    for (;;) {
      const ssize_t got = recv(listen, buffer.data(), buffer.size(), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return;
      if (got < static_cast<ssize_t>(sizeof(RequestRecord))) continue;
      RequestRecord record{};
      std::memcpy(&record, buffer.data(), sizeof record);
      if (record.request == static_cast<std::uint32_t>(Request::kAnswer)) {
        Answer(record);
        continue;
      }
      if (record.request == static_cast<std::uint32_t>(Request::kPowerOff)) {
        // Power is gone: no destructor, no saving, no flushing of half-written files. Only the
        // host's shared objects of the device go with its last program, as at any end.
        if (RebootEndsProcess()) {
          // _exit runs no cleanup of its own, so this has to come before it.
          LeaveNamedObjectNamespacesNow();
          _exit(0);
        }
        // A program that has not asked to end with a reboot ignores the request, though the sender
        // has already counted it as asked.
        continue;
      }
      if (record.request == static_cast<std::uint32_t>(Request::kCopyData)) {
        ServeCopyData(record, buffer.data() + sizeof record, static_cast<std::size_t>(got) - sizeof record);
        continue;
      }
      // The remaining kinds carry no data, so anything but a bare record is dropped.
      if (got != static_cast<ssize_t>(sizeof record)) continue;
      // Runs on the listener thread, so a slow handler holds up all later requests. It must not
      // wait for a copy-data answer, which arrives through this same loop.
      handler(static_cast<Request>(record.request), reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.handle)),
              record.message, static_cast<WPARAM>(record.wParam), static_cast<LPARAM>(record.lParam));
    }
  }).detach();
  return true;
}

// The table holds a snapshot: later changes to a window are seen by others only when this is
// called again. The process gets its entry even if it has no windows.
void PublishOwnWindows(const std::vector<WindowEntry>& windows, std::u16string_view modulePath) {
  Access directory;
  if (!directory) return;
  const auto self = static_cast<std::uint32_t>(getpid());
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < directory->windowCount; ++i) {
    // Closes the gaps left by this process's old entries while the others keep their order.
    if (directory->windows[i].processId != self) directory->windows[kept++] = directory->windows[i];
  }
  directory->windowCount = kept;
  for (const WindowEntry& w : windows) {
    // The list is front first, so a full table loses the rearmost windows: with 250 windows of
    // other processes, 6 of 10 own ones fit.
    if (directory->windowCount == kMaxWindows) break;
    SharedWindow& slot = directory->windows[directory->windowCount++];
    slot.processId = self;
    slot.threadId = w.threadId;
    slot.handle = reinterpret_cast<std::uintptr_t>(w.handle);
    slot.visible = w.visible ? 1 : 0;
    CopyName(slot.className, w.className);
    CopyName(slot.text, w.text);
  }
  SharedProcess* own = nullptr;
  for (std::uint32_t i = 0; i < directory->processCount; ++i) {
    if (directory->processes[i].processId == self) own = &directory->processes[i];
  }
  // When all 64 process slots are taken, this process stays unlisted: ModulePathOf does not find
  // it, and neither the program count nor a power-off includes it.
  if (!own && directory->processCount < kMaxProcesses) own = &directory->processes[directory->processCount++];
  if (own) {
    own->processId = self;
    CopyName(own->modulePath, modulePath);
  }
}

std::vector<WindowEntry> OtherWindows() {
  std::vector<WindowEntry> result;
  Access directory;
  if (!directory) return result;
  const auto self = static_cast<std::uint32_t>(getpid());
  for (std::uint32_t i = 0; i < directory->windowCount; ++i) {
    if (directory->windows[i].processId != self) result.push_back(ToEntry(directory->windows[i]));
  }
  return result;
}

// Own windows are skipped, so a handle of this process gives false. entry may be null when only
// existence matters.
bool FindOtherWindow(HWND window, WindowEntry* entry) {
  if (!window) return false;
  Access directory;
  if (!directory) return false;
  const auto self = static_cast<std::uint32_t>(getpid());
  const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
  for (std::uint32_t i = 0; i < directory->windowCount; ++i) {
    const SharedWindow& w = directory->windows[i];
    if (w.handle == handle && w.processId != self) {
      if (entry) *entry = ToEntry(w);
      return true;
    }
  }
  return false;
}

// True means that the request was queued at the owner's socket, not that its handler has run.
bool SendRequest(const WindowEntry& target, Request request, UINT message, WPARAM wParam, LPARAM lParam) {
  const int send = g_sendSocket.load();
  if (send < 0) return false;
  RequestRecord record{static_cast<std::uint32_t>(request), message,
                       static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target.handle)),
                       static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
  socklen_t length = 0;
  const sockaddr_un address = SocketAddress(target.processId, &length);
  ssize_t sent;
  do {
    sent = sendto(send, &record, sizeof record, 0, reinterpret_cast<const sockaddr*>(&address), length);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(sizeof record);
}

bool SendCopyData(const WindowEntry& target, WPARAM wParam, ULONG_PTR code, const void* data, DWORD bytes,
                  DWORD timeoutMs, LRESULT* result) {
  // An empty block may come with a null pointer; only a non-empty one needs data.
  if (bytes > kMaxCopyDataBytes || (bytes > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  PendingAnswers& pending = Pending();
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> hold(pending.lock);
    id = pending.next++;
    // Registered before sending, because the answer can arrive before sendto returns and would be
    // dropped without an entry.
    pending.answers[id] = {false, 0};
  }
  // The window's id goes in the record's handle; wParam carries the sender's wParam.
  const RequestRecord record{static_cast<std::uint32_t>(Request::kCopyData), 0x004A,
                             static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target.handle)),
                             static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(code)};
  CopyDataTail tail{};
  tail.id = id;
  tail.bytes = bytes;
  tail.replyLength = static_cast<std::uint32_t>(g_ownAddressLength);
  std::memcpy(tail.replyAddress, &g_ownAddress, sizeof tail.replyAddress);
  // Record, tail and block travel as one datagram, so they cannot be separated or mixed with
  // another sender's. A 300-byte block gives a message of sizeof record + sizeof tail + 300, and
  // ServeCopyData takes it only if exactly 300 bytes follow the tail.
  std::vector<std::uint8_t> message(sizeof record + sizeof tail + bytes);
  std::memcpy(message.data(), &record, sizeof record);
  std::memcpy(message.data() + sizeof record, &tail, sizeof tail);
  if (bytes > 0) std::memcpy(message.data() + sizeof record + sizeof tail, data, bytes);
  const bool sent = SendBytes(target.processId, message.data(), message.size());
  std::unique_lock<std::mutex> hold(pending.lock);
  // A failed send skips the wait. The predicate is checked before sleeping, so an answer that is
  // already there is not missed, and the lock is released during the wait so that Answer can take
  // it.
  const bool answered =
      sent && pending.arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return pending.answers[id].first; });
  const LRESULT answer = pending.answers[id].second;
  // Read and erased under the same hold of the lock, so an answer either counts or finds no entry;
  // it cannot come in between.
  pending.answers.erase(id);
  hold.unlock();
  if (!answered) {
    SetLastError(sent ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (result != nullptr) *result = answer;
  return true;
}

// Unlike the window lookups, this does not skip the calling process. path may be null.
bool ModulePathOf(DWORD processId, std::u16string* path) {
  Access directory;
  if (!directory) return false;
  for (std::uint32_t i = 0; i < directory->processCount; ++i) {
    if (directory->processes[i].processId == processId) {
      if (path) *path = NameOf(directory->processes[i].modulePath);
      return true;
    }
  }
  return false;
}

UINT RegisterMessage(std::u16string_view foldedName) {
  Access directory;
  // A name must fit with its terminator, so at most 127 characters. It is refused rather than cut,
  // since a cut name would not match on the next lookup and would be registered again.
  if (!directory || foldedName.empty() || foldedName.size() >= kMessageChars) return 0;
  for (std::uint32_t i = 0; i < directory->messageCount; ++i) {
    if (NameOf(directory->messages[i].name) == foldedName) return directory->messages[i].id;
  }
  if (directory->messageCount == kMaxMessages) return 0;
  // Derived from the name, so that the number does not depend on which program came first.
  std::uint32_t hash = 2166136261u;
  for (char16_t c : foldedName) hash = (hash ^ c) * 16777619u;
  // The range holds 16383 ids. A hash of 20000 leaves 3617, or 0xE21, which gives 0xCE21.
  UINT id = kFirstMessageId + hash % (kLastMessageId - kFirstMessageId + 1);
  // A taken id moves on to the next and wraps at the end. The search always finishes, since at
  // most 255 of the 16383 ids are in use here.
  auto used = [&](UINT candidate) {
    for (std::uint32_t i = 0; i < directory->messageCount; ++i) {
      if (directory->messages[i].id == candidate) return true;
    }
    return false;
  };
  while (used(id)) id = id == kLastMessageId ? kFirstMessageId : id + 1;
  SharedMessage& slot = directory->messages[directory->messageCount++];
  slot.id = id;
  CopyName(slot.name, foldedName);
  return id;
}

void SetForeground(HWND window) {
  Access directory;
  if (directory) directory->foreground = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

HWND Foreground() {
  Access directory;
  if (!directory) return nullptr;
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(directory->foreground));
}

// Every holder keeps a shared lock on the object of that name. The object's existence proves
// nothing, since opening creates it; only the lock counts, and it goes when the last descriptor
// for it closes.
int JoinNamePresence(char kind, std::u16string_view name, bool* existed) {
  // Joining is serialised device-wide, so that the test for other holders and taking the
  // shared hold happen as one step; leaving (closing, or the process ending) needs no guard.
  const int guard = shm_open(NamedObjectPath('g', u"presence").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard < 0) return -1;
  int rc;
  do {
    rc = flock(guard, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  const int fd = shm_open(NamedObjectPath(kind, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // An exclusive lock is granted only if nobody holds the name. The first joiner gets it and
    // reports false; the second is refused because of the first one's shared lock and reports
    // true.
    const bool others = flock(fd, LOCK_EX | LOCK_NB) != 0;
    // Turns the exclusive lock into a shared one or joins the existing holders. Without the guard,
    // another joiner could meet the short exclusive hold or slip in before the change.
    flock(fd, LOCK_SH);
    if (existed) *existed = others;
  }
  flock(guard, LOCK_UN);
  close(guard);
  // The caller owns the descriptor. If it is -1, existed has not been written.
  return fd;
}

int PowerOffOthers() {
  // Ids are gathered under the lock and the requests sent after its release, because a send can
  // block and would keep every other process out of the directory.
  std::vector<std::uint32_t> others;
  {
    Access directory;
    if (!directory) return 0;
    const auto self = static_cast<std::uint32_t>(getpid());
    for (std::uint32_t i = 0; i < directory->processCount; ++i) {
      if (directory->processes[i].processId != self) others.push_back(directory->processes[i].processId);
    }
  }
  int asked = 0;
  const RequestRecord record{static_cast<std::uint32_t>(Request::kPowerOff), 0, 0, 0, 0};
  for (std::uint32_t processId : others) {
    // Counts requests delivered, not processes that have ended.
    if (SendBytes(processId, &record, sizeof record)) ++asked;
  }
  return asked;
}

}  // namespace device_programs

namespace {
// Set by the program and read on the listener thread, hence atomic.
std::atomic<bool> g_rebootEndsProcess{false};
}

int PowerOffOtherPrograms() { return device_programs::PowerOffOthers(); }

int OtherDeviceProgramCount() {
  device_programs::Access directory;
  if (!directory) return 0;
  const auto self = static_cast<std::uint32_t>(getpid());
  int count = 0;
  for (std::uint32_t i = 0; i < directory->processCount; ++i) {
    if (directory->processes[i].processId != self) ++count;
  }
  return count;
}

void SetRebootEndsProcess(bool ends) { g_rebootEndsProcess.store(ends); }
bool RebootEndsProcess() { return g_rebootEndsProcess.load(); }

// Skips Access, so it neither waits for the lock nor purges. 0 can mean no reboots or a directory
// that could not be opened.
int DeviceRebootCount() {
  device_programs::Directory* directory = device_programs::OpenDirectory();
  if (!directory) return 0;
  return static_cast<int>(std::atomic_ref<std::uint32_t>(directory->reboots).load());
}

// Without a directory the reboot goes uncounted, and the caller is not told.
void CountDeviceReboot() {
  if (device_programs::Directory* directory = device_programs::OpenDirectory()) {
    std::atomic_ref<std::uint32_t>(directory->reboots).fetch_add(1);
  }
}

}  // namespace ce

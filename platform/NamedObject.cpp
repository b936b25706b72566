#include "platform/NamedObject.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace ce {
namespace {

// Room before the payload: the ready word, padded so that the payload is aligned for any
// process-shared synchronisation object placed in it.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kReadyMagic = 0x52454459u;  // "REDY"
// How long an opener waits for the creator to finish: the creator only truncates, maps and
// initialises a few words, so anything longer means it died half-way.
constexpr auto kCreatorGrace = std::chrono::seconds(2);

std::mutex& NamespaceLock() {
  static std::mutex lock;
  return lock;
}

std::string& NamespaceValue() {
  static std::string value;
  return value;
}

void AppendEscaped(std::string& out, unsigned char c) {
  const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                     c == '_' || c == '.' || c >= 0x80;
  if (plain) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[4];
  std::snprintf(buf, sizeof buf, "%%%02X", c);
  out += buf;
}

std::string Sanitize(std::string_view text) {
  std::string out;
  for (unsigned char c : text) AppendEscaped(out, c);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    AppendEscaped(out, static_cast<unsigned char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::atomic_ref<std::uint32_t> ReadyWord(void* base) {
  return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(base));
}

// Which processes still use a namespace. Every user holds a shared lock on the namespace's
// presence object for as long as it lives; the system drops the lock when the process ends,
// however it ends. Joining and leaving are serialised host-wide by a lock on the shared-memory
// folder itself, which is never removed, so that a program that starts while the last one leaves
// never keeps a view of a removed object.
constexpr char kPresenceKind = 'L';
constexpr std::string_view kPresenceName = "presence";

std::string PresencePath(const std::string& ns) {
  return "/" + ns + "." + kPresenceKind + "." + std::string(kPresenceName);
}

class HostGuard {
 public:
  HostGuard() : fd_(open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~HostGuard() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  HostGuard(const HostGuard&) = delete;
  HostGuard& operator=(const HostGuard&) = delete;

 private:
  int fd_;
};

// Unlinks the objects of `ns`; the presence object too when `withPresence`.
void RemoveObjectsOf(const std::string& ns, bool withPresence) {
  const std::string prefix = ns + ".";
  const std::string presence = PresencePath(ns).substr(1);
  DIR* dir = opendir("/dev/shm");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName.substr(0, prefix.size()) != prefix) continue;
    if (!withPresence && entryName == presence) continue;
    shm_unlink(("/" + std::string(entryName)).c_str());
  }
  closedir(dir);
}

struct Presence {
  pid_t owner;  // a forked child inherits the table but never speaks for its parent
  int fd;
};

std::mutex& PresenceLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, Presence>& Presences() {
  static auto* presences = new std::map<std::string, Presence>();  // outlives the exit handlers
  return *presences;
}

// For each namespace the process used, the last user removes every object. The caller holds the
// presence lock.
void LeaveNamespacesLocked() {
  HostGuard guard;
  for (auto& [ns, presence] : Presences()) {
    if (presence.owner != getpid() || presence.fd < 0) continue;
    // Nobody else holds the presence object: this process is the namespace's last user.
    if (flock(presence.fd, LOCK_EX | LOCK_NB) == 0) RemoveObjectsOf(ns, true);
    close(presence.fd);
    presence.fd = -1;
  }
}

// The process ends normally (an exit handler).
void LeaveAllNamespaces() {
  std::lock_guard<std::mutex> lock(PresenceLock());
  LeaveNamespacesLocked();
}

// Makes this process a user of `ns`, once. A first user finds only what dead runs left behind
// (a crash or a kill skips the clean-up at exit) and removes it before anything is created.
void JoinNamespace(const std::string& ns) {
  static std::once_flag atExit;
  std::lock_guard<std::mutex> lock(PresenceLock());
  auto found = Presences().find(ns);
  if (found != Presences().end() && found->second.owner == getpid()) return;
  HostGuard guard;
  const int fd = shm_open(PresencePath(ns).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) RemoveObjectsOf(ns, false);
  while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  Presences()[ns] = Presence{getpid(), fd};
  std::call_once(atExit, [] { std::atexit(LeaveAllNamespaces); });
}

}  // namespace

void SetNamedObjectNamespace(std::string_view ns) {
  std::lock_guard<std::mutex> guard(NamespaceLock());
  NamespaceValue() = Sanitize(ns);
}

std::string NamedObjectNamespace() {
  std::lock_guard<std::mutex> guard(NamespaceLock());
  std::string& value = NamespaceValue();
  if (value.empty()) {
    const char* env = std::getenv("VELOMAR_IPC_NAMESPACE");
    value = (env && *env) ? Sanitize(env) : "velomar-" + std::to_string(static_cast<unsigned long>(getuid()));
  }
  return value;
}

std::string NamedObjectPath(char kind, std::u16string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t cp = name[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(text, cp);
  }
  // Segment names are limited to NAME_MAX; long names keep a readable prefix and a hash.
  constexpr std::size_t kMaxText = 160;
  if (text.size() > kMaxText) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char buf[24];
    std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(hash));
    text.resize(64);
    text += buf;
  }
  const std::string ns = NamedObjectNamespace();
  JoinNamespace(ns);
  std::string path = "/" + ns;
  path.push_back('.');
  path.push_back(kind);
  path.push_back('.');
  path += text;
  return path;
}

void RemoveNamedObjects() { RemoveObjectsOf(NamedObjectNamespace(), false); }

void LeaveNamedObjectNamespacesNow() {
  // Another thread of the ending process may be joining a namespace; it never finishes, so the
  // lock is only tried, and a start after this run removes what it leaves.
  std::unique_lock<std::mutex> lock(PresenceLock(), std::try_to_lock);
  if (lock.owns_lock()) LeaveNamespacesLocked();
}

NamedSegment::~NamedSegment() { Close(); }

void NamedSegment::Close() {
  if (base_ && !keepMapped_) munmap(base_, mappedSize_);
  base_ = nullptr;
  payload_ = nullptr;
  mappedSize_ = payloadSize_ = 0;
}

bool NamedSegment::CreateOrOpen(char kind, std::u16string_view name, std::size_t payloadSize, InitFn init,
                                void* context, bool* alreadyExisted) {
  Close();
  const std::string path = NamedObjectPath(kind, name);
  const std::size_t total = kHeaderBytes + payloadSize;
  const auto deadline = std::chrono::steady_clock::now() + kCreatorGrace;
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (ftruncate(fd, static_cast<off_t>(total)) != 0) {
        close(fd);
        shm_unlink(path.c_str());
        return false;
      }
      void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      close(fd);
      if (base == MAP_FAILED) {
        shm_unlink(path.c_str());
        return false;
      }
      base_ = base;
      mappedSize_ = total;
      payload_ = static_cast<char*>(base) + kHeaderBytes;
      payloadSize_ = payloadSize;
      if (init) init(payload_, context);
      ReadyWord(base_).store(kReadyMagic, std::memory_order_release);
      if (alreadyExisted) *alreadyExisted = false;
      return true;
    }
    if (errno != EEXIST) return false;
    fd = shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed in between: try to create it again
      return false;
    }
    // The creator may not have sized the segment yet.
    struct stat info {};
    while (fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) < kHeaderBytes &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t actual = static_cast<std::size_t>(info.st_size);
    if (actual < total) {
      close(fd);
      return false;
    }
    void* base = mmap(nullptr, actual, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED) return false;
    while (ReadyWord(base).load(std::memory_order_acquire) != kReadyMagic) {
      if (std::chrono::steady_clock::now() >= deadline) {
        munmap(base, actual);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    base_ = base;
    mappedSize_ = actual;
    payload_ = static_cast<char*>(base) + kHeaderBytes;
    payloadSize_ = actual - kHeaderBytes;
    if (alreadyExisted) *alreadyExisted = true;
    return true;
  }
  return false;
}

}  // namespace ce

#include "platform/NamedObject.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  std::string path = "/" + NamedObjectNamespace();
  path.push_back('.');
  path.push_back(kind);
  path.push_back('.');
  path += text;
  return path;
}

void RemoveNamedObjects() {
  const std::string prefix = NamedObjectNamespace() + ".";
  DIR* dir = opendir("/dev/shm");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (entryName.substr(0, prefix.size()) == prefix) shm_unlink(("/" + std::string(entryName)).c_str());
  }
  closedir(dir);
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

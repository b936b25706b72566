/*
 * Translates between device paths, which use backslashes and ignore case, and host paths below a
 * configurable device root. MapDevicePath goes from device to host by matching each component
 * against the real folder entries; HostPathToDevicePath goes back by resolving links and cutting
 * off the root. The root and an optional module path are shared state under one mutex. The module
 * functions at the end build on this: unless a path was set, the program's own device path is
 * derived from the host path it was started as.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/DevicePrograms.h"
#include "platform/Errors.h"
#include "platform/Utf8.h"

#ifndef VELOMAR_DEFAULT_DEVICE_ROOT
#define VELOMAR_DEFAULT_DEVICE_ROOT "device"
#endif

namespace ce {

namespace {

// Guards both strings below. It is not recursive, so code that holds it must not call
// GetDeviceRoot or SetDeviceRoot.
std::mutex g_mutex;
std::string g_deviceRoot;  // empty: the default
std::u16string g_modulePath;  // empty: the default

const HMODULE kProgramModule = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x00400000));

// Splits at both kinds of slash after dropping a C: prefix. "C:\A\.\..\\B/c" gives B and c: the
// single dot and the empty part are skipped, and the double dot takes A away again.
std::vector<std::u16string> SplitComponents(std::u16string_view path) {
  if (path.size() >= 2 && (path[0] == u'C' || path[0] == u'c') && path[1] == u':') {
    path.remove_prefix(2);
  }
  std::vector<std::u16string> components;
  std::u16string current;
  auto flush = [&] {
    if (current.empty() || current == u".") {
      // nothing
    } else if (current == u"..") {
      // At the top there is nothing to take away, so a double dot does not climb above the start
      // of the path.
      if (!components.empty()) {
        components.pop_back();
      }
    } else {
      components.push_back(current);
    }
    current.clear();
  };
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  return components;
}

bool Exists(const std::string& hostPath) {
  struct stat info {};
  // lstat looks at a link itself, so a link whose target is missing still counts as existing.
  return lstat(hostPath.c_str(), &info) == 0;
}

// The name of the entry of `folder` that matches `component` regardless of case; empty when none.
// Among several matches the exact spelling wins, else the smallest name, so the choice is stable.
std::string FindNoCase(const std::string& folder, const std::u16string& component) {
  const std::string exact = ToUtf8(component);
  if (Exists(folder + "/" + exact)) {
    return exact;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    return {};
  }
  std::string best;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    if (NamesEqualNoCase(FromUtf8(name), component) && (best.empty() || name < best)) {
      best = name;
    }
  }
  closedir(dir);
  return best;
}

// The host path this process was started as (its first argument), read once.
const std::string& StartedAs() {
  static const std::string path = [] {
    std::string first;
    if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
      // Arguments in this file end with a zero byte, so reading stops after the first one.
      for (int c = std::fgetc(file); c != EOF && c != 0; c = std::fgetc(file)) first += static_cast<char>(c);
      std::fclose(file);
    }
    return first;
  }();
  return path;
}

// A host folder with every link resolved; empty when it does not exist.
std::string CanonicalFolder(const std::string& folder) {
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) {
    return {};
  }
  std::string out = resolved;
  std::free(resolved);
  return out;
}

std::string HostProgramName() {
  char buffer[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) {
    return "Program";
  }
  std::string path(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DefaultDeviceRoot() { return VELOMAR_DEFAULT_DEVICE_ROOT; }

std::string GetDeviceRoot() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_deviceRoot.empty() ? DefaultDeviceRoot() : g_deviceRoot;
}

void SetDeviceRoot(const std::string& hostFolder) {
  std::string root = hostFolder;
  // MapDevicePath puts its own slash before each component. "/srv/dev//" becomes "/srv/dev", while
  // a lone "/" stays.
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  std::lock_guard<std::mutex> guard(g_mutex);
  g_deviceRoot = root;
}

// The first --root, in either form, decides and ends the search. A missing or empty value returns
// false and leaves the root as it was; without the option UseDeviceRoot picks the environment or
// the default.
bool ConfigureDeviceRoot(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--root") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        return false;
      }
      SetDeviceRoot(argv[i + 1]);
      return true;
    }
    if (std::strncmp(arg, "--root=", 7) == 0) {
      if (arg[7] == 0) {
        return false;
      }
      SetDeviceRoot(arg + 7);
      return true;
    }
  }
  UseDeviceRoot("");
  return true;
}

void UseDeviceRoot(const std::string& given) {
  if (!given.empty()) {
    SetDeviceRoot(given);
    return;
  }
  const char* env = std::getenv("VELOMAR_ROOT");
  SetDeviceRoot(env != nullptr && *env != 0 ? env : DefaultDeviceRoot());
}

std::u16string NormalizeDevicePath(std::u16string_view devicePath) {
  std::u16string out;
  for (const std::u16string& component : SplitComponents(devicePath)) {
    out += u'\\';
    out += component;
  }
  return out.empty() ? u"\\" : out;
}

std::string MapDevicePath(std::u16string_view devicePath) {
  std::string host = GetDeviceRoot();
  bool looking = true;  // while every component so far exists on the host
  for (const std::u16string& component : SplitComponents(devicePath)) {
    std::string name;
    if (looking) {
      name = FindNoCase(host, component);
      if (name.empty()) {
        // Below a missing entry nothing can match, so the remaining components keep the caller's
        // spelling. With only "Windows" under "/srv/dev", "\windows\New\a.txt" maps to
        // "/srv/dev/Windows/New/a.txt".
        looking = false;
      }
    }
    if (!looking) {
      name = ToUtf8(component);
    }
    host += '/';
    host += name;
  }
  return host;
}

// Resolves the links in the folder part but keeps the last name as given, so the file need not
// exist and a link keeps its own name. With the root "/srv/dev", "/srv/dev/Temp/a.txt" leaves
// "/Temp" for the folder and gives "\Temp\a.txt". devicePath may be null when only the answer
// matters.
bool HostPathToDevicePath(const std::string& hostPath, std::u16string* devicePath) {
  const std::string root = CanonicalFolder(GetDeviceRoot());
  if (root.empty() || hostPath.empty()) {
    return false;
  }
  if (CanonicalFolder(hostPath) == root) {
    if (devicePath != nullptr) *devicePath = u"\\";
    return true;
  }
  std::string folder = hostPath;
  std::string name;
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) {
    folder = std::string(1, '.');  // a literal assigned here trips a false -Wrestrict in GCC 12
    name = hostPath;
  } else if (slash + 1 < hostPath.size()) {
    folder = slash == 0 ? "/" : hostPath.substr(0, slash);
    name = hostPath.substr(slash + 1);
  }
  if (name == "." || name == "..") {
    // These stand for folders, not names, so the whole path is resolved instead.
    folder = hostPath;
    name.clear();
  }
  const std::string canonical = CanonicalFolder(folder);
  if (canonical.empty()) {
    return false;
  }
  std::string rest;
  if (root == "/") {
    // The general prefix test below expects a slash after the root, which a path such as "/etc"
    // does not have here.
    rest = canonical == "/" ? "" : canonical;
  } else if (canonical == root) {
    rest.clear();
  } else if (canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
             canonical[root.size()] == '/') {
    // The slash tested above keeps siblings out: "/srv/device" begins with the root "/srv/dev" but
    // does not lie in it.
    rest = canonical.substr(root.size());
  } else {
    return false;
  }
  if (!name.empty()) {
    rest += '/';
    rest += name;
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  if (devicePath != nullptr) {
    *devicePath = rest.empty() ? u"\\" : FromUtf8(rest);
  }
  return true;
}

char16_t FoldNameChar(char16_t c) {
  if (c < 0x80) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  }
  // 0xD7 and 0x3A2 lie inside these ranges but are not capital letters. 0xC4 becomes 0xE4.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 32);
  }
  if (c >= 0x400 && c <= 0x40F) {
    return static_cast<char16_t>(c + 0x50);
  }
  // Latin Extended-A pairs upper/lower case by even/odd code, shifted by one in two runs.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return static_cast<char16_t>(c | 1);
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    // In these runs the capital is the odd code: 0x139 becomes 0x13A, and 0x13A stays.
    return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  }
  if (c == 0x178) {
    return 0xFF;
  }
  return c;
}

bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so names of different lengths cannot match.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldNameChar(a[i]) != FoldNameChar(b[i])) {
      return false;
    }
  }
  return true;
}

HMODULE GetModuleHandle(const WCHAR* moduleName) {
  if (moduleName == nullptr) {
    return kProgramModule;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

void SetModulePath(std::u16string_view devicePath) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_modulePath = devicePath;
}

std::u16string GetModulePath() {
  {
    // The lock must end with this block, since HostPathToDevicePath takes the same mutex through
    // GetDeviceRoot.
    std::lock_guard<std::mutex> guard(g_mutex);
    if (!g_modulePath.empty()) {
      return g_modulePath;
    }
  }
  // Started from a host path inside the device root: the device path it was started from (a
  // launcher on a storage card finds what lies beside it there). A bare name came through the
  // host's search path, never from the device.
  std::u16string started;
  if (StartedAs().find('/') != std::string::npos && HostPathToDevicePath(StartedAs(), &started)) {
    return started;
  }
  return u"\\Storage\\Velomar\\" + FromUtf8(HostProgramName()) + u".exe";
}

DWORD GetModuleFileName(HMODULE module, WCHAR* buffer, DWORD size) {
  // Another program of the device is named by its process id.
  std::u16string path;
  const auto value = reinterpret_cast<std::uintptr_t>(module);
  // A value above 32 bits cannot be a process id, and the cast to DWORD would cut it.
  if (module != nullptr && module != kProgramModule &&
      (value > 0xFFFFFFFFu || !IsDeviceProgram() || !device_programs::ModulePathOf(static_cast<DWORD>(value), &path))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (module == nullptr || module == kProgramModule) path = GetModulePath();
  // One place is kept for the terminator: a path of 10 characters fits whole into a size of 11,
  // while a size of 10 takes 9 and sets the error. size is at least 1 here, so size - 1 cannot
  // wrap.
  const DWORD count = path.size() < size ? static_cast<DWORD>(path.size()) : size - 1;
  path.copy(buffer, count);
  buffer[count] = 0;
  if (count < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  return count;
}

}  // namespace ce

/*
 * Starts device programs as host processes and tracks their end. CreateProcess resolves the image
 * to a host file, builds the argument and environment lists, spawns the child and leaves a
 * detached thread waiting for it. That thread and the returned handles share one ProcessObject:
 * the thread records the exit code in it under the kernel lock, which wakes waiters and lets
 * GetExitCodeProcess report the result.
 */
#include "platform/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Threads.h"
#include "platform/Utf8.h"

// Declared outside the namespace so that it names the C library's global variable.
extern char** environ;

namespace ce {

namespace {

// The waitable state of one child. It goes from running to ended once and stays signalled from
// then on, so a later wait is satisfied too.
class ProcessObject final : public kernel::KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD) const override { return ended_; }

  // Under the kernel lock.
  void End(DWORD code) {
    ended_ = true;
    code_ = code;
    WakeWaiters();
  }
  bool Ended() const { return ended_; }
  DWORD Code() const { return code_; }

 private:
  bool ended_ = false;
  DWORD code_ = STILL_ACTIVE;
};

// Splits at blanks outside double quotes and drops the quotes; there is no escape character, and
// an unclosed quote runs to the end. Working on UTF-8 bytes is sound because bytes of multi-byte
// characters never equal a quote or blank.
std::vector<std::string> SplitCommandLine(const WCHAR* commandLine) {
  std::vector<std::string> args;
  if (!commandLine) return args;
  const std::string text = ToUtf8(commandLine);
  std::string current;
  bool inQuotes = false;
  // Tells an empty quoted argument from no argument: a "b c" "" gives three arguments, the last
  // one empty, while repeated blanks add none.
  bool have = false;
  for (char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current.push_back(c);
      have = true;
    }
  }
  if (have) args.push_back(current);
  return args;
}

// A child ended by signal 9 reports 137.
DWORD ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return static_cast<DWORD>(128 + WTERMSIG(status));
  return 0;
}

// Waits for the child and records its end: the child never stays a zombie, and the handles may
// be closed at once.
void Reap(pid_t pid, std::shared_ptr<ProcessObject> object) {
  int status = 0;
  pid_t r;
  do {
    // A signal delivered to this thread can interrupt the wait, which is then repeated.
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // Taken only after the blocking wait, so the kernel lock is not held while the child runs.
  kernel::Guard lock(kernel::Lock());
  // Ends the object even if waitpid failed, with code 0, so that waiters are still released.
  object->End(r == pid ? ExitCodeOf(status) : 0);
}

// As on the device, a bare program name ("wceload.exe") is looked for in "\Windows\" first,
// then in the root.
std::string ProgramHostPath(const WCHAR* imageName) {
  const std::u16string_view name(imageName);
  // Any separator or colon makes the name a path, which skips the \Windows lookup.
  const bool bare = name.find_first_of(u"\\/:") == std::u16string_view::npos;
  if (bare) {
    const std::string inWindows = MapDevicePath(u"\\Windows\\" + std::u16string(name));
    struct stat info {};
    if (stat(inWindows.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return inWindows;
  }
  return MapDevicePath(name);
}

}  // namespace

int CountCommandLineArguments(const WCHAR* commandLine) {
  return static_cast<int>(SplitCommandLine(commandLine).size());
}

BOOL CreateProcess(const WCHAR* imageName, const WCHAR* commandLine, void*, void*, BOOL, DWORD, void*, const WCHAR*,
                   void*, PROCESS_INFORMATION* processInformation) {
  if (!imageName || !*imageName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string hostPath = ProgramHostPath(imageName);
  struct stat info {};
  // Checked before spawning so that a missing file and a non-executable one give different errors.
  if (stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (access(hostPath.c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }

  std::vector<std::string> args;
  // The command line holds arguments only, so the program's path is put in front as argv[0].
  args.push_back(hostPath);
  for (auto& a : SplitCommandLine(commandLine)) args.push_back(std::move(a));
  std::vector<char*> argv;
  // These pointers refer to the strings inside args, which must not be changed or grown until the
  // spawn is done; the same holds for env and envp.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child runs on this device: same root, same named objects.
  std::vector<std::string> env;
  // Inherited copies of the variables set below are left out, since a duplicate name could let the
  // child read the old value. The compared lengths include the "=", so longer names that merely
  // begin alike are kept.
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "VELOMAR_ROOT=", 13) != 0 && std::strncmp(*e, "VELOMAR_IPC_NAMESPACE=", 22) != 0 &&
        std::strncmp(*e, "VELOMAR_COMMAND_LINE=", 21) != 0 && std::strncmp(*e, "VELOMAR_STARTED_BY=", 19) != 0) {
      env.emplace_back(*e);
    }
  }
  // The device hands a program its command line as one text; the host's arguments lose quotes.
  env.push_back("VELOMAR_COMMAND_LINE=" + (commandLine ? ToUtf8(commandLine) : std::string()));
  env.push_back("VELOMAR_ROOT=" + GetDeviceRoot());
  env.push_back("VELOMAR_IPC_NAMESPACE=" + NamedObjectNamespace());
  // Which process, of which program, started it: a headless child without a script ends with it,
  // unless it is that program's replacement (ApplyProgramOptions).
  char self[4096] = {};
  // readlink adds no terminator, so the text is cut by the returned length; on failure the path
  // after the colon is empty.
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
  env.push_back("VELOMAR_STARTED_BY=" + std::to_string(getpid()) + ":" +
                std::string(self, selfLength > 0 ? static_cast<std::size_t>(selfLength) : 0));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  auto object = std::make_shared<ProcessObject>();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data());
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    SetLastError(rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Started whether or not the caller wants handles. The thread's own reference keeps the object
  // alive after they are closed.
  std::thread(Reap, pid, object).detach();

  if (processInformation) {
    // Both handles refer to the same object, so process and main thread are signalled together.
    processInformation->hProcess = kernel::InsertHandle(object);
    processInformation->hThread = kernel::InsertHandle(object);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  auto object = kernel::Lookup<ProcessObject>(process);
  if (!object || !exitCode) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The same lock that Reap holds while recording the end, so the ended flag and the code are read
  // as a pair.
  kernel::Guard lock(kernel::Lock());
  *exitCode = object->Ended() ? object->Code() : STILL_ACTIVE;
  return TRUE;
}

}  // namespace ce

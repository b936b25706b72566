// Starts the audio-manager stand-in as a child process, sends it commands and reads its report
// lines.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class AudioManagerProcess {
 public:
  AudioManagerProcess() = default;
  ~AudioManagerProcess();
  AudioManagerProcess(const AudioManagerProcess&) = delete;
  AudioManagerProcess& operator=(const AudioManagerProcess&) = delete;

  // Starts the program with `args` and waits for its "ready" line.
  bool Start(const std::vector<std::string>& args);
  // Sends a command and waits for its "ok" line.
  bool Command(const std::string& command);
  // Waits until a report line equal to `line` has arrived (it may have arrived before).
  bool WaitForLine(const std::string& line, int timeoutMs = 5000);
  // Waits until `count` report lines start with `prefix`.
  bool WaitForLines(const std::string& prefix, std::size_t count, int timeoutMs = 5000);
  // Ends the program (quit) and waits for it.
  void Stop();

  std::vector<std::string> Lines() const { return lines_; }
  // The report lines that start with `prefix`, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;

 private:
  bool ReadLine(int timeoutMs);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

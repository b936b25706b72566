// What the script command "notices FILE" records: every notice the guidance posts for the voice
// output, appended to the file as it is posted, one line each, so that a test can hold the
// announcements of a whole session against the routes driven (an announcement of a manoeuvre onto
// a named road names it). The log listens to the guidance snapshot as the power-save manager
// does, on the writer's thread under the snapshot's lock, so a line costs one short file append.
#pragma once

#include <mutex>
#include <string>

#include "engine/Observer.h"

class GuidanceNotice;

class ScriptNoticeLog : public Observer {
 public:
  ScriptNoticeLog() = default;
  ~ScriptNoticeLog() override;
  ScriptNoticeLog(const ScriptNoticeLog&) = delete;
  ScriptNoticeLog& operator=(const ScriptNoticeLog&) = delete;

  // Appends every later notice of `info` to the host file (the snapshot listened to before is
  // left). The caller must not hold the snapshot's lock.
  void Start(GuidanceInfo* info, const std::string& file);
  // Stops listening; no line is written once it returns. The caller must not hold the
  // snapshot's lock.
  void Stop();

  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;

  // One line: the last fix's UTC time of day, the followed route, the next manoeuvre's segment and
  // distance, the announcement stage, the notice's kind, phrase and type, the kind of the notice
  // said with it ("-" none) and its road (its road name, else its text): "utc=HH:MM:SS route=R
  // manoeuvre-index=M manoeuvre=D stage=S kind=K phrase=P type=T follow-up=F road=\"...\"".
  static std::string Line(const GuidanceInfo& info, const GuidanceNotice& notice);

 private:
  std::mutex lock_;
  GuidanceInfo* info_ = nullptr;  // under the lock
  std::string file_;              // under the lock
};

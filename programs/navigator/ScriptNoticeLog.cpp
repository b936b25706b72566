/*
 * Writes one line of text to a host file for each guidance notice, as an observer of the guidance
 * snapshot. Start and Stop attach and detach it; Update drops changes without a notice and appends
 * what Line formats. The snapshot pointer and file name are shared with the updating thread under
 * lock_, which is released before a listener is added or removed.
 */
#include "programs/navigator/ScriptNoticeLog.h"

#include <cstdio>
#include <fstream>

#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"

ScriptNoticeLog::~ScriptNoticeLog() { Stop(); }

void ScriptNoticeLog::Start(GuidanceInfo* info, const std::string& file) {
  Stop();
  if (info == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    info_ = info;
    file_ = file;
  }
  // Registered last, because Update drops anything whose source is not yet info_.
  info->AddListener(this);
}

void ScriptNoticeLog::Stop() {
  GuidanceInfo* info = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    info = info_;
    // Cleared before the removal, so an update arriving in between writes nothing and a second
    // Stop does nothing.
    info_ = nullptr;
  }
  // Outside the own lock: an update holds the snapshot's lock while it takes the own one.
  if (info != nullptr) info->RemoveListener(this);
}

void ScriptNoticeLog::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  std::lock_guard<std::mutex> hold(lock_);
  if (source == nullptr && changes == nullptr) {
    // A later Stop must not call RemoveListener on a snapshot that is gone.
    info_ = nullptr;  // the snapshot goes
    return;
  }
  if (source == nullptr || changes == nullptr || changes->noticeChanged == 0 || source != info_) return;
  const GuidanceNotice* notice = source->GetNotice();
  if (notice == nullptr) return;
  // The temporary stream closes at the end of the statement, so each line is in the file before
  // Update returns.
  std::ofstream(file_, std::ios::app | std::ios::binary) << Line(*source, *notice) << '\n';
}

std::string ScriptNoticeLog::Line(const GuidanceInfo& info, const GuidanceNotice& notice) {
  const char* road = notice.GetRoadName();
  if (road == nullptr || road[0] == '\0') road = notice.GetText();
  char head[200];
  // An invalid manoeuvre distance prints as -1. The road is joined on afterwards, so a long name
  // is not cut by the buffer.
  std::snprintf(head, sizeof head,
                "utc=%02d:%02d:%02d route=%d manoeuvre-index=%d manoeuvre=%d stage=%d kind=%d phrase=%d type=%d",
                info.position.utc.hour, info.position.utc.minute, info.position.utc.second,
                static_cast<int>(info.followedRouteId), static_cast<int>(info.manoeuvreIndex),
                info.manoeuvreDistanceValid != 0 ? static_cast<int>(info.manoeuvreDistance) : -1,
                static_cast<int>(info.announcementStage), static_cast<int>(notice.GetKind()),
                static_cast<int>(notice.GetSubCode()), static_cast<int>(notice.GetType()));
  // The manoeuvre after this one, said in the same breath.
  const GuidanceNotice* linked = notice.GetLinkedNotice();
  const std::string followUp = linked != nullptr ? std::to_string(static_cast<int>(linked->GetKind())) : "-";
  return std::string(head) + " follow-up=" + followUp + " road=\"" + (road != nullptr ? road : "") + "\"";
}

// A navigation engine for the screen tests: the stopped mode, a guidance snapshot and route jobs
// that the test provides; every other operation answers nothing.
#pragma once

#include <vector>

#include "navengine/NavEngineApi.h"
#include "navengine/ObjectIdMap.h"
#include "guidance/GuidanceInfo.h"
#include "routing/request/RouteRequestManager.h"

class FakeEngine : public NavEngineApi {
 public:
  bool stopped = false;
  int stoppedCalls = 0;
  GuidanceInfo* guidance = nullptr;
  std::vector<RouteJobBase*> jobs;
  // The map item provider 8's editing interface; none unless a test sets one.
  MapItemEditor* items = nullptr;

  void EnterStoppedMode() override {
    stopped = true;
    ++stoppedCalls;
  }
  void LeaveStoppedMode() override {
    stopped = false;
    ++stoppedCalls;
  }
  bool IsStoppedMode() override { return stopped; }
  GuidanceInfo* GetGuidanceInfo() override { return guidance; }
  void CollectRouteJobs(bool, ObjectIdMap* out) override {
    for (RouteJobBase* job : jobs) out->Add(job);
  }

  GuidanceInfo* Initialize() override { return guidance; }
  int BindTrafficSources(bool) override { return 1; }
  NavEngine* GetSelf() override { return nullptr; }
  int Destroy() override { return 0; }
  PositionDispatcher* GetPositionDispatcher() override { return nullptr; }
  void* GetNothing() override { return nullptr; }
  MapRenderApi* CreateMapRenderer(int, void*) override { return nullptr; }
  int DestroyMapRenderer(MapRenderApi*) override { return 0; }
  void WaitForRouteFollower() override {}
  void RepeatLastAnnouncement() override {}
  RouteJobBase* GetRouteJob(std::int32_t id) override {
    for (RouteJobBase* job : jobs) {
      if (job->GetId() == id) return job;
    }
    return nullptr;
  }
  void SuspendGuidanceUpdates() override {}
  void ResumeGuidanceUpdates() override {}
  void SetGuidanceActive(bool) override {}
  ComponentRegistry* GetComponentRegistry() override { return nullptr; }
  int GetTrafficSourceIds(IntArray*) override { return 0; }
  SearchServiceHolder* GetSearchService() override { return nullptr; }
  TrafficMessageExpiry* GetTrafficMessageExpiry() override { return nullptr; }
  MapItemEditor* GetProvider8Interface() override { return items; }
  TmcInput* GetTmcInput() override { return nullptr; }
  void Reserved() override {}
  void SetSpeedWarningTolerance(std::int32_t) override {}
  void SetSpeedWarningToleranceUnit(std::int32_t) override {}
  int EnableSpeedWarning(bool) override { return 0; }
  void* GetNothing2() override { return nullptr; }
};

// A route job with a message for the user (this engine's own jobs have none).
class MessageJob : public RouteJobBase {
 public:
  MessageJob(std::int32_t id, const char* text) : id_(id), text_(text) {}
  std::int32_t GetId() const override { return id_; }
  const char* GetMessageText() override { return text_; }
  void AcknowledgeMessage() override { ++acknowledged; }
  int acknowledged = 0;

 private:
  std::int32_t id_;
  const char* text_;
};

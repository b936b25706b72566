// The whole surface of the navigation engine towards the application. The host receives it from
// CreateNavEngine, calls Initialize at once, feeds fixes through GetPositionDispatcher and ends the
// engine with Destroy (never by deleting it).
#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"

class ComponentRegistry;
class GuidanceInfo;
class MapItemEditor;
class MapRenderApi;
class NavEngine;
class ObjectIdMap;
class PositionDispatcher;
class RouteJobBase;
class SearchServiceHolder;
class TmcInput;
class TrafficMessageExpiry;

class NavEngineApi {
 public:
  // Hands the search service what it works with; returns the guidance snapshot.
  virtual GuidanceInfo* Initialize() = 0;
  // true: remembers the TMC source's input; false: gives route jobs without an online service the
  // online source's request interface. Returns 1.
  virtual int BindTrafficSources(bool tmc) = 0;
  virtual NavEngine* GetSelf() = 0;
  // Tears the engine down and deletes it; the pointer is dangling afterwards.
  virtual int Destroy() = 0;
  virtual PositionDispatcher* GetPositionDispatcher() = 0;
  virtual GuidanceInfo* GetGuidanceInfo() = 0;
  virtual void* GetNothing() = 0;
  virtual MapRenderApi* CreateMapRenderer(int type, void* param) = 0;
  virtual int DestroyMapRenderer(MapRenderApi* renderer) = 0;
  // Adds every route job that wants to be collected (flag: only those whose collect flag is set).
  virtual void CollectRouteJobs(bool flag, ObjectIdMap* out) = 0;
  // Returns when no route follower update is running.
  virtual void WaitForRouteFollower() = 0;
  // The rule that announced last speaks again at the next update.
  virtual void RepeatLastAnnouncement() = 0;
  virtual RouteJobBase* GetRouteJob(std::int32_t id) = 0;
  virtual void SuspendGuidanceUpdates() = 0;
  virtual void ResumeGuidanceUpdates() = 0;
  virtual void EnterStoppedMode() = 0;
  virtual void LeaveStoppedMode() = 0;
  virtual void SetGuidanceActive(bool on) = 0;
  virtual bool IsStoppedMode() = 0;
  virtual ComponentRegistry* GetComponentRegistry() = 0;
  // out receives the source id of every traffic source in order; returns their count.
  virtual int GetTrafficSourceIds(IntArray* out) = 0;
  virtual SearchServiceHolder* GetSearchService() = 0;
  virtual TrafficMessageExpiry* GetTrafficMessageExpiry() = 0;
  // The map item layer's edit interface; null without a registry or that layer.
  virtual MapItemEditor* GetProvider8Interface() = 0;
  virtual TmcInput* GetTmcInput() = 0;
  virtual void Reserved() = 0;
  virtual void SetSpeedWarningTolerance(std::int32_t value) = 0;
  // 2 = miles per hour.
  virtual void SetSpeedWarningToleranceUnit(std::int32_t value) = 0;
  // The speed warning's answer (1 when it was on already); 0 without the rule.
  virtual int EnableSpeedWarning(bool on) = 0;
  virtual void* GetNothing2() = 0;

 protected:
  NavEngineApi() = default;
  // Only Destroy ends an engine.
  virtual ~NavEngineApi() = default;
};

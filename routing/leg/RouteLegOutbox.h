// The calls out of a route leg that are collected while the leg holds its lock and made after it
// released it (listeners, holders of route versions, a follower's rebuild callback, routes to be
// deleted). Private to the leg's sources.
#pragma once

#include <vector>

#include "routing/leg/RouteLeg.h"

struct RouteLeg::Outbox {
  enum Kind { kCalcStarted, kProgress, kCalcEnded, kRecalcStarted, kRecalcEnded, kPublished, kComplete, kStopped };
  enum HolderKind { kRemoved, kSuperseded, kRouteComplete, kDeleted };
  struct Event {
    Kind kind;
    int a = 0;
    int b = 0;
  };
  struct HolderCall {
    RouteHolder* holder;
    Route* route;
    HolderKind kind;
  };
  std::vector<Event> events;
  std::vector<HolderCall> holders;
  std::vector<Route*> deleteRoutes;
  RerouteResultListener* rebuild = nullptr;
  int rebuildResult = 0;
  bool rebuildDue = false;
  void Add(Kind k, int a = 0, int b = 0) { events.push_back({k, a, b}); }
};

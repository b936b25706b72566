#include "search/SearchServiceHolder.h"

void SearchServiceHolder::Bind(RouteFollower* follower, MapFileSet* mapFiles, BlockCache* cache, LockFactory* locks,
                               WorkerFactory* workers, GuidanceInfo* guidance, NavEngineApi* owner) {
  routeFollower = follower;
  mapFileSet = mapFiles;
  blockCache = cache;
  lockFactory = locks;
  workerFactory = workers;
  guidanceInfo = guidance;
  engine = owner;
}

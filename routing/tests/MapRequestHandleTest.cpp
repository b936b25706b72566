// The leg's request handles: pending and result states through start, completion, withdrawal and
// reset, and the results given back exactly when no request is out.
#include <gtest/gtest.h>

#include "engine/mapserver/MapDataServer.h"
#include "routing/leg/MapRequestHandle.h"

namespace {

TEST(MapRequestHandleTest, StatesThroughARequestsLife) {
  MapDataServer server;
  struct Case {
    const char* name;
    int failure;
    bool done;  // the completion arrived before the reset
    bool resultsAfterDone;
  } cases[] = {
      {"answered", 0, true, true},
      {"answered with the failure word", 1, true, false},
      {"withdrawn while pending", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapRequestHandle1 handle;
    EXPECT_EQ(handle.kind, 1);
    handle.requestId = 7;
    handle.Start(&server);
    EXPECT_TRUE(handle.IsPending());
    EXPECT_FALSE(handle.HasResults());
    handle.found = 1;
    handle.failure = c.failure;
    if (c.done) {
      handle.OnDone();
      EXPECT_FALSE(handle.IsPending());
      EXPECT_EQ(handle.HasResults(), c.resultsAfterDone);
    }
    handle.Reset();
    EXPECT_FALSE(handle.IsPending());
    EXPECT_FALSE(handle.HasResults());
    EXPECT_EQ(handle.found, 0);
    EXPECT_EQ(handle.requestId, -1);
    EXPECT_EQ(handle.failure, 0);
    EXPECT_EQ(handle.server, nullptr);
  }
}

TEST(MapRequestHandleTest, ResultsAreKeptWhileTheRequestIsOut) {
  MapDataServer server;
  MapRequestHandle2 handle;
  handle.Start(&server);
  handle.results = new NearestRoadResultArray(1);
  handle.Release();  // pending: the server may still be writing
  EXPECT_NE(handle.results, nullptr);
  handle.OnDone();
  EXPECT_TRUE(handle.HasResults());
  handle.Release();
  EXPECT_EQ(handle.results, nullptr);
  EXPECT_FALSE(handle.HasResults());
}

TEST(MapRequestHandleTest, DestroyingAHandleGivesItsResultsBack) {
  MapDataServer server;
  // Under the address sanitizer a leaked array fails the run.
  auto* handle = new MapRequestHandle2;
  handle->Start(&server);
  handle->results = new NearestRoadResultArray(2);
  handle->OnDone();
  delete handle;

  MapRequestHandle5 names;
  EXPECT_EQ(names.kind, 5);
  EXPECT_EQ(names.segmentIndex, -1);
}

}  // namespace

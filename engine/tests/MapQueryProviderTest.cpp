// The base of the map layer providers: states, change flags, the ready listener and the default
// answers of the queries.
#include <gtest/gtest.h>

#include "engine/MapQueryProvider.h"

namespace {

// Draws only pass 8, at level 10, and answers any other pass with no levels and a scale range of
// 0. The using declarations let the tests call the two base methods directly.
class StubProvider : public MapQueryProvider {
 public:
  void GetLevels(int passType, const LayerViewParams&, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override {
    minScale = 0;
    maxScale = 0;
    levels.clear();
    if (passType == 8) {
      levels.push_back(10);
      maxScale = kScaleUnbounded;
    }
  }
  std::uint32_t GetId() const override { return 42; }
  using MapQueryProvider::NotifyReady;
  using MapQueryProvider::SetChanged;
};

class RecordingListener : public LayerReadyListener {
 public:
  void OnLayerReady(MapQueryProvider* provider) override {
    last = provider;
    ++calls;
  }
  MapQueryProvider* last = nullptr;
  int calls = 0;
};

TEST(MapQueryProviderTest, LifecycleStates) {
  StubProvider p;
  EXPECT_EQ(p.GetState(), MapQueryProvider::kStateOff);
  EXPECT_EQ(p.GetPriority(), 20);
  EXPECT_EQ(p.GetListener(), nullptr);
  p.Activate();
  EXPECT_EQ(p.GetState(), MapQueryProvider::kStateIdle);
  p.SetState(MapQueryProvider::kStateLoading);
  p.Cancel();  // the base has nothing to withdraw
  EXPECT_EQ(p.GetState(), MapQueryProvider::kStateLoading);
  p.Deactivate();
  EXPECT_EQ(p.GetState(), MapQueryProvider::kStateOff);
}

TEST(MapQueryProviderTest, BaseQueriesAnswerFinished) {
  // The provider is never activated and gets null for the results. The base must finish each query
  // without touching that pointer.
  StubProvider p;
  const IntRect rect(0, 10, 10, 0);
  const LayerViewParams view{4, 100};
  EXPECT_EQ(p.QueryType1(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(p.QueryType32(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(p.QueryType4(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(p.QueryType8(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(p.QueryType16(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(p.QueryType2(rect, view, 0, nullptr), MapQueryProvider::kQueryFinished);
}

TEST(MapQueryProviderTest, ChangeFlagsPerPass) {
  StubProvider p;
  for (int pass : {1, 2, 4, 8, 16}) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(p.HasChanged(pass), 0);
    p.SetChanged(pass, true);
    EXPECT_EQ(p.HasChanged(pass), 1);
  }
  // Neither 32 nor 3 has a change flag, so setting them is ignored. 3 is not read as a mask of
  // passes 1 and 2 either: it answers 0 although both of those are set.
  p.SetChanged(32, true);
  p.SetChanged(3, true);
  EXPECT_EQ(p.HasChanged(32), 0);
  EXPECT_EQ(p.HasChanged(3), 0);
  p.SetChanged(4, false);
  EXPECT_EQ(p.HasChanged(4), 0);
  // Each pass has its own flag, so clearing pass 4 leaves pass 8 as it was.
  EXPECT_EQ(p.HasChanged(8), 1);
}

TEST(MapQueryProviderTest, ReadyListenerGetsTheProvider) {
  StubProvider p;
  p.NotifyReady();  // no listener: nothing happens
  RecordingListener l;
  p.SetListener(&l);
  p.NotifyReady();
  EXPECT_EQ(l.calls, 1);
  EXPECT_EQ(l.last, &p);
}

TEST(MapQueryProviderTest, LevelsForAPassItDoesNotDrawAreEmpty) {
  StubProvider p;
  // The outputs start with other values, so the checks prove that the provider overwrites them and
  // does not merely leave them alone.
  std::uint16_t minScale = 7;
  std::uint16_t maxScale = 7;
  LevelList levels = {1, 2};
  p.GetLevels(2, LayerViewParams{}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(minScale, 0);
  EXPECT_EQ(maxScale, 0);
  // The same variables are passed again: the levels are replaced, not added to.
  p.GetLevels(8, LayerViewParams{}, minScale, maxScale, levels);
  EXPECT_EQ(levels, LevelList{10});
  EXPECT_EQ(maxScale, MapQueryProvider::kScaleUnbounded);
}

}  // namespace

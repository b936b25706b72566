// The traffic event type file read over a small skin on a private device: what each element
// gives a type, the layer values and their global fallback, the map's order and walk, clones,
// and files that nest, repeat or break off.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/support/ScriptedReader.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/TtiLayerManager.h"
#include "navengine/MapQueryProvider6.h"
#include "search/TrafficItemWorker.h"
#include "support/SkinOnDevice.h"

namespace {

// Runs the manager against a type file written into a small skin: a test loads a file text, then
// reads the types back by code, by position or by walking them. The manager keeps a single walk
// position, and both Walk and ByPosition restart it, so neither may be called in the middle of a
// walk that a test wants to continue. The manager is declared last because it is built from the
// registry and the skin, and so it is also destroyed before them.
class TtiLayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(skin_.Ready(&error)) << error;
  }
  // The types hold icon ids handed out by the registry, so they go before the icons do.
  void TearDown() override {
    manager_.Clear();
    registry_.Clear();
  }
  // A failed write is reported but does not stop the load; the result is that of the load alone.
  bool Load(const std::string& text) {
    EXPECT_TRUE(skin_.WriteTtiEventFile(text));
    return manager_.Load();
  }
  // The codes of the types by position, in turn as the engine asks them.
  std::vector<int> ByPosition() {
    // A type is not asked for its code here, so the code is found backwards: of all codes in the
    // walk, the one whose look-up gives the same pointer. The -999 stays when none matches and
    // makes the comparison in the test fail.
    std::vector<int> codes;
    for (std::int32_t i = 0; i < manager_.GetCount(); ++i) {
      const TtiEventType* type = manager_.GetEventTypeAt(i);
      int code = -999;
      // A full walk is made for each position, which is fine for the few dozen types used here.
      for (int wanted : Walk()) {
        if (manager_.FindEventType(wanted) == type) code = wanted;
      }
      codes.push_back(code);
    }
    return codes;
  }
  // The codes in the walk's order.
  std::vector<int> Walk() {
    std::vector<int> codes;
    // An empty catalogue refuses to start a walk, and Next must not be asked for a first entry
    // then.
    if (!manager_.StartIteration()) return codes;
    std::int32_t code = 0;
    const TtiEventTypeInfo* type = nullptr;
    bool more = true;
    while (more) {
      // Next hands out an entry and returns whether another follows, so the last entry arrives
      // together with false. The code is therefore stored before the result is tested; for three
      // types the results are true, true, false.
      more = manager_.Next(code, type);
      codes.push_back(code);
    }
    return codes;
  }

  SkinOnDevice skin_;
  IconRegistryImpl registry_;
  TtiLayerManager manager_{&registry_, skin_.Manager()};
};

// An event body, and what the type stored under code 7 must show.
struct TypeCase {
  const char* what;
  const char* body;
  std::function<void(const TtiEventType&, IconRegistryImpl&)> check;
};

// The layer upTo is included, so Levels(t, 5) gives six values. The counter is an int and is
// narrowed only for the call, so it cannot wrap at 255.
std::vector<int> Levels(const TtiEventType& type, int upTo) {
  std::vector<int> values;
  for (int layer = 0; layer <= upTo; ++layer) values.push_back(type.GetLevelValue(static_cast<std::uint8_t>(layer)));
  return values;
}

TEST_F(TtiLayerManagerTest, WhatEachElementGivesAType) {
  // Each body is placed inside an event with id 7, and its check sees the stored type and the
  // registry the icons went into.
  const TypeCase cases[] = {
      {"a fresh type keeps its initial values", "",
       [](const TtiEventType& t, IconRegistryImpl&) {
         EXPECT_EQ(t.GetBitmap(true), -1);
         EXPECT_EQ(t.GetBitmap(false), -1);
         EXPECT_EQ(t.GetPosition(true), -1);
         EXPECT_EQ(t.GetPosition(false), -1);
         EXPECT_EQ(t.GetPriority(), 128);
         EXPECT_EQ(t.GetZoomMin(), 1);
         EXPECT_EQ(t.GetZoomMax(), 1500);
         EXPECT_EQ(t.GetAudio(), nullptr);
         EXPECT_EQ(t.GetDescription(), -1);
         EXPECT_EQ(t.GetKeyword(), -1);
       }},
      {"two bitmaps give both icon ids and positions",
       R"(<bitmap type="onroute" position="4">shields.png,0,0,32,16</bitmap><bitmap position="9">shields.png,32,0,32,16</bitmap>)",
       [](const TtiEventType& t, IconRegistryImpl& registry) {
         // The type "onroute" fills the slot read with true, and a bitmap without a type the one
         // read with false. The two rectangles of the same picture must be registered as separate
         // icons.
         EXPECT_GT(t.GetBitmap(true), 0);
         EXPECT_GT(t.GetBitmap(false), 0);
         EXPECT_NE(t.GetBitmap(true), t.GetBitmap(false));
         EXPECT_NE(registry.FindIcon(t.GetBitmap(true)), nullptr);
         EXPECT_EQ(t.GetPosition(true), 4);
         EXPECT_EQ(t.GetPosition(false), 9);
       }},
      {"an on-route bitmap alone leaves the other icon at -1",
       R"(<bitmap type="onroute">shields.png</bitmap>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         EXPECT_GT(t.GetBitmap(true), 0);
         EXPECT_EQ(t.GetBitmap(false), -1);
       }},
      {"a bitmap the skin lacks leaves -1 and registers nothing", R"(<bitmap>missing.png</bitmap>)",
       [](const TtiEventType& t, IconRegistryImpl& registry) {
         EXPECT_EQ(t.GetBitmap(false), -1);
         EXPECT_EQ(registry.GetCount(), 0u);
       }},
      {"penalty layer 3 = 40: 0xFF 0xFF 0xFF 40, the global value elsewhere",
       R"(<penalties globalTSSpeed="20"><penalty layer="3">40</penalty></penalties>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         // The stored list reaches just to the highest layer set, and the gaps below it are filled
         // with 0xFF. Layers marked so and layers past the end, such as 4, 5 and 255, both read as
         // the global value.
         EXPECT_EQ(t.GetLevelValues(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 40}));
         EXPECT_EQ(Levels(t, 5), (std::vector<int>{20, 20, 20, 40, 20, 20}));
         EXPECT_EQ(t.GetLevelValue(255), 20);
       }},
      {"layer 200 sets nothing, 256 is layer 0, a value of 200 reads back as the global value",
       R"(<penalties globalTSSpeed="5"><penalty layer="200">9</penalty><penalty layer="256">11</penalty>
          <penalty layer="1">200</penalty><penalty>13</penalty></penalties>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         // Layer 256 is cut to eight bits and becomes 0. The last penalty names no layer and is
         // dropped: were it taken as layer 0, its 13 would have replaced the 11. The 200 for layer
         // 1 is stored as given, and only reading it yields the global 5.
         EXPECT_EQ(t.GetLevelValues(), (std::vector<std::uint8_t>{11, 200}));
         EXPECT_EQ(Levels(t, 2), (std::vector<int>{11, 5, 5}));
         EXPECT_EQ(t.GetLevelValue(200), 5);
       }},
      {"without penalties every layer is -1", R"(<penalty layer="2">7</penalty>)",
       [](const TtiEventType& t, IconRegistryImpl&) { EXPECT_EQ(Levels(t, 3), (std::vector<int>{-1, -1, 7, -1})); }},
      {"a global value of 300 keeps its low byte",
       R"(<penalties globalTSSpeed="300"/>)",
       [](const TtiEventType& t, IconRegistryImpl&) { EXPECT_EQ(t.GetLevelValue(0), 44); }},
      {"keyword id 12 with text 15 ends as 15; description by id alone",
       R"(<keyword id="12">15</keyword><description id="31"/>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         // The id attribute sets 12 first and the text, applied when the element ends, overwrites
         // it with 15. The description has no text, so its id of 31 remains.
         EXPECT_EQ(t.GetKeyword(), 15);
         EXPECT_EQ(t.GetDescription(), 31);
       }},
      {"priority and zoom keep their low bits; an empty audio clears",
       R"(<priority>300</priority><zoomlevel min="70000"/><audio>jam.wav</audio>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         // The priority is kept in eight bits, 300 - 256 = 44, and the zoom limits in sixteen,
         // 70000 - 65536 = 4464. The missing max attribute leaves the initial 1500.
         EXPECT_EQ(t.GetPriority(), 44);
         EXPECT_EQ(t.GetZoomMin(), 70000 - 65536);
         EXPECT_EQ(t.GetZoomMax(), 1500);
         EXPECT_STREQ(t.GetAudio(), "jam.wav");
       }},
      {"text is the last chunk before the end; an element start discards it",
       R"(<priority>9<zoomlevel max="80"/></priority><keyword>3<x/>4</keyword>)",
       [](const TtiEventType& t, IconRegistryImpl&) {
         // The 9 is thrown away when zoomlevel starts, so nothing is left to apply at the end of
         // priority and the initial 128 stays. In the keyword the 3 is lost the same way, while
         // the 4 follows the inner element and counts.
         EXPECT_EQ(t.GetPriority(), 128);
         EXPECT_EQ(t.GetZoomMax(), 80);
         EXPECT_EQ(t.GetKeyword(), 4);
       }},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The registry is emptied for every case too, since the case of the missing picture expects a
    // count of zero and would otherwise see icons of the cases before it.
    manager_.Clear();
    registry_.Clear();
    ASSERT_TRUE(Load(std::string(R"(<ttievents version="02000000"><ttievent id="7">)") + c.body + "</ttievent></ttievents>"));
    ASSERT_EQ(manager_.GetCount(), 1);
    const TtiEventType* type = manager_.FindEventType(7);
    ASSERT_NE(type, nullptr);
    c.check(*type, registry_);
  }
}

// A file and the codes its map must hold in walk order.
struct TtiLayerManagerFileCase {
  const char* what;
  const char* file;
  std::vector<int> codes;
};

TEST_F(TtiLayerManagerTest, WhichEventsAreStoredAndInWhatOrder) {
  // In the first case 1, 2 and 273 share bucket 0, as 273 >> 4 is 17, and come out newest first;
  // 16 is in bucket 1. The shift treats the code as unsigned, so -1 gives 0x0FFFFFFF, which mod 17
  // is 15, and is walked last. The nested case has to stay fourth, because cases[3] is loaded
  // again at the end of the test.
  const TtiLayerManagerFileCase cases[] = {
      {"buckets of (code >> 4) mod 17 in order, the newest first",
       R"(<ttievents><ttievent id="1"/><ttievent id="2"/><ttievent id="16"/><ttievent id="273"/><ttievent id="-1"/></ttievents>)",
       {273, 2, 1, 16, -1}},
      {"an event without id, or with an empty one, is dropped",
       R"(<ttievents><ttievent><priority>1</priority></ttievent><ttievent id=""/><ttievent id="5"/></ttievents>)", {5}},
      {"elements outside an event change nothing",
       R"(<ttievents><priority>3</priority><penalty layer="0">1</penalty><ttievent id="5"/></ttievents>)", {5}},
      {"a nested event is dropped with its content, the outer one stored once",
       R"(<ttievents><ttievent id="5"><ttievent id="6"><ttievent id="8"/><priority>1</priority></ttievent>
          <priority>2</priority></ttievent></ttievents>)",
       {5}},
      {"a file that breaks off keeps the events before",
       R"(<ttievents><ttievent id="5"/><ttievent id="6"><priority>1</prio)", {5}},
      {"an empty file holds nothing", "", {}},
      {"binary bytes", "\x01\xff<<>>\x00&&;", {}},
  };
  for (const TtiLayerManagerFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Broken, empty and binary files load with true as well: what could be read is kept, and bad
    // content is not reported as a failure.
    ASSERT_TRUE(Load(c.file));
    EXPECT_EQ(Walk(), c.codes);
    EXPECT_EQ(manager_.GetCount(), static_cast<std::int32_t>(c.codes.size()));
    EXPECT_EQ(ByPosition(), c.codes) << "each load's own types by position";
  }
  // Past 34 codes the table grows to 69 buckets, so that a file of many events is read in linear
  // time: codes 0, 16, ..., 544, stored from the last, then walk in ascending order.
  std::string many = "<ttievents>";
  std::vector<std::int32_t> ascending;
  for (int i = 0; i <= 34; ++i) {
    // Offset 11 is the length of the opening tag, so each event is put in front of the earlier
    // ones and the file runs from 544 down to 0.
    many.insert(11, "<ttievent id=\"" + std::to_string(i * 16) + "\"/>");
    ascending.push_back(i * 16);
  }
  ASSERT_TRUE(Load(many + "</ttievents>"));
  // Code 16 * i falls into bucket i when there are 69 of them, which gives the ascending order.
  // With 17 buckets the codes 0, 272 and 544 would share the first one and be walked together, so
  // this order shows that the table has grown.
  EXPECT_EQ(Walk(), ascending);
  EXPECT_EQ(ByPosition(), ascending);
  // The nested case's outer event kept its own priority, not the inner one's.
  ASSERT_TRUE(Load(cases[3].file));
  ASSERT_NE(manager_.FindEventType(5), nullptr);
  EXPECT_EQ(manager_.FindEventType(5)->GetPriority(), 2);
  EXPECT_EQ(manager_.FindEventType(6), nullptr);
}

TEST_F(TtiLayerManagerTest, ASecondEventOfACodeReplacesTheFirst) {
  ASSERT_TRUE(Load(R"(<ttievents><ttievent id="5"><priority>1</priority></ttievent>
                      <ttievent id="5"><priority>2</priority></ttievent></ttievents>)"));
  // The second event takes the place of the first instead of standing beside it in the bucket, so
  // the count stays at one.
  ASSERT_EQ(manager_.GetCount(), 1);
  EXPECT_EQ(manager_.FindEventType(5)->GetPriority(), 2);
}

TEST_F(TtiLayerManagerTest, LookUpsWalkAndAMissingFile) {
  ASSERT_TRUE(Load(R"(<ttievents><ttievent id="9"><priority>3</priority></ttievent></ttievents>)"));
  std::int32_t code = 0;
  const TtiEventTypeInfo* type = nullptr;
  ASSERT_TRUE(manager_.StartIteration());
  EXPECT_FALSE(manager_.Next(code, type)) << "the only entry comes with false";
  EXPECT_EQ(code, 9);
  EXPECT_EQ(type, manager_.FindEventType(9));
  // Both outputs are reset so that values left from the first call cannot be taken for a new
  // entry.
  code = -5;
  type = nullptr;
  EXPECT_FALSE(manager_.Next(code, type));
  EXPECT_EQ(type, nullptr) << "nothing handed out after the last";
  EXPECT_EQ(manager_.GetEventTypeAt(0), manager_.FindEventType(9));
  // Positions run from 0 to the count less one; anything outside, negative ones included, gives
  // null.
  EXPECT_EQ(manager_.GetEventTypeAt(-1), nullptr);
  EXPECT_EQ(manager_.GetEventTypeAt(1), nullptr);
  EXPECT_EQ(manager_.FindEventType(10), nullptr);

  // With the file gone the load fails, but the types of the previous load are dropped all the
  // same. A caller cannot count on the old catalogue surviving a failed load.
  skin_.RemoveTtiEventFile();
  EXPECT_FALSE(manager_.Load());
  EXPECT_EQ(manager_.GetCount(), 0) << "a load starts empty";
  EXPECT_EQ(manager_.FindEventType(9), nullptr);
  EXPECT_FALSE(manager_.StartIteration());
}

// The engine's workers ask every position in turn while a screen may walk the types: a look-up
// by position leaves the walk where it was, and a type replaced or added by a later read is found
// at its new position.
TEST_F(TtiLayerManagerTest, LookUpsByPositionLeaveTheWalkAndFollowLaterReads) {
  ASSERT_TRUE(Load(R"(<ttievents><ttievent id="1"/><ttievent id="2"/><ttievent id="3"/></ttievents>)"));
  // All three codes fall into bucket 0, hence newest first. This helper walk has ended before the
  // one under test starts below.
  ASSERT_EQ(Walk(), (std::vector<int>{3, 2, 1}));
  std::int32_t code = 0;
  const TtiEventTypeInfo* type = nullptr;
  ASSERT_TRUE(manager_.StartIteration());
  ASSERT_TRUE(manager_.Next(code, type));
  ASSERT_EQ(code, 3);
  // Position 2 is the end of the order, so a look-up that moved the shared walk would make the
  // next step miss code 2.
  EXPECT_EQ(manager_.GetEventTypeAt(2), manager_.FindEventType(1));
  EXPECT_TRUE(manager_.Next(code, type));
  EXPECT_EQ(code, 2) << "the walk goes on where it was";

  const std::string more = R"(<ttievents><ttievent id="2"><priority>9</priority></ttievent><ttievent id="4"/></ttievents>)";
  ScriptedReader input(more);
  // Parse adds to what is already held, whereas Load begins with an empty catalogue.
  manager_.Parse(&input);
  // Code 4 is new and goes to the head of the bucket. Code 2 is replaced where it stood, between 3
  // and 1; had it been removed and stored anew, the order would be 4, 2, 3, 1.
  EXPECT_EQ(ByPosition(), (std::vector<int>{4, 3, 2, 1}));
  // Position 2 belonged to code 1 before this read and belongs to code 2 now, so an answer
  // remembered from the earlier look-up would be wrong.
  ASSERT_NE(manager_.GetEventTypeAt(2), nullptr);
  EXPECT_EQ(manager_.GetEventTypeAt(2)->GetPriority(), 9) << "the replacing type";
  manager_.Clear();
  EXPECT_EQ(manager_.GetEventTypeAt(0), nullptr);
}

TEST_F(TtiLayerManagerTest, ACloneKeepsWhatACopyNeeds) {
  ASSERT_TRUE(Load(R"(<ttievents><ttievent id="7">
        <bitmap type="onroute" position="4">shields.png</bitmap><bitmap position="9">shields.png,32,0,32,16</bitmap>
        <priority>20</priority><zoomlevel min="3" max="40"/><audio>jam.wav</audio><keyword>15</keyword>
        <description>16</description><penalties globalTSSpeed="6"><penalty layer="0">4</penalty></penalties>
      </ttievent></ttievents>)"));
  const TtiEventType* type = manager_.FindEventType(7);
  ASSERT_NE(type, nullptr);
  // The caller owns the clone, so its audio name must be separate storage that does not depend on
  // the catalogue's type.
  const std::unique_ptr<TtiEventTypeInfo> clone = type->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetBitmap(true), type->GetBitmap(true));
  EXPECT_EQ(clone->GetBitmap(false), type->GetBitmap(false));
  EXPECT_EQ(clone->GetPosition(true), 4);
  EXPECT_EQ(clone->GetPosition(false), 9);
  EXPECT_EQ(clone->GetZoomMin(), 3);
  EXPECT_EQ(clone->GetZoomMax(), 40);
  EXPECT_EQ(clone->GetPriority(), 20);
  EXPECT_STREQ(clone->GetAudio(), "jam.wav");
  EXPECT_NE(clone->GetAudio(), type->GetAudio()) << "a copy of the name";
  EXPECT_EQ(clone->GetKeyword(), 15);
  EXPECT_EQ(type->GetDescription(), 16);
  // The description is not carried over, although the source type has 16.
  EXPECT_EQ(clone->GetDescription(), -1);
  EXPECT_EQ(type->GetLevelValue(0), 4);
  // Neither the layer values nor the global value of 6 reach the clone: with the global value
  // alone the layers would read 6, not -1. The cast is needed because Clone returns the base type,
  // and it relies on the object being a TtiEventType.
  EXPECT_EQ(Levels(static_cast<const TtiEventType&>(*clone), 3), (std::vector<int>{-1, -1, -1, -1}));
}

// The traffic layer reads the types' scales on the render worker while the traffic item worker looks
// types up by position on a tap's thread: the catalogue has one walk, which both move, so the
// layer must not walk it unlocked. With one type of forty shown at scale 500, the layer's scale
// range stays the one it was while nobody else looked.
TEST_F(TtiLayerManagerTest, TheTrafficLayerReadsTheScalesWhileATapLooksTypesUp) {
  std::string file = "<ttievents>";
  for (int code = 1; code <= 40; ++code) {
    // Scale 500 lies within the limits of type 20 alone; the other 39 types end at 10.
    const int zoomMax = code == 20 ? 1000 : 10;
    file += "<ttievent id=\"" + std::to_string(code) + "\"><zoomlevel min=\"1\" max=\"" + std::to_string(zoomMax) +
            "\"/></ttievent>";
  }
  ASSERT_TRUE(Load(file + "</ttievents>"));
  ASSERT_EQ(manager_.GetCount(), 40);
  MapQueryProvider6 layer(nullptr, &manager_);
  layer.Activate();
  // Every read starts with fresh outputs, so nothing from an earlier read can hide a wrong result.
  auto range = [&] {
    std::uint16_t low = 0, high = 0;
    LevelList levels;
    layer.GetLevels(16, LayerViewParams{1, 500}, low, high, levels);
    return std::pair{low, high};
  };
  const auto alone = range();
  // This is the span around 500 in which the same types stay shown: from 11, just above where the
  // other types end, to 1000, where type 20 ends. It is taken before the second thread starts and
  // serves as the reference.
  EXPECT_EQ(alone, (std::pair<std::uint16_t, std::uint16_t>{11, 1000}));

  TrafficItemWorker items(nullptr, nullptr, &manager_);
  std::atomic<bool> stop{false};
  std::atomic<int> looks{0};
  // The thread uses locals by reference and has to be joined before they go. No ASSERT may stand
  // between here and the join, since its early return would destroy a running thread object and
  // end the program.
  std::thread tap([&] {
    while (!stop.load()) {
      items.IsScaleShown(500);
      ++looks;
    }
  });
  // Reads while the tap's look-ups run: at least as many as a few thousand of them take.
  int reads = 0, differing = 0;
  // Both conditions must be met before the loop ends: the count of looks keeps it going if the
  // other thread is slow to start, so that the reads really overlap with look-ups.
  while (reads < 50000 || looks.load() < 5000) {
    // Differences are counted and judged once after the join, which gives one message in place of
    // thousands. A read that lost its place in the walk could miss type 20 or one of the others
    // and report another range.
    differing += range() != alone ? 1 : 0;
    ++reads;
  }
  stop = true;
  tap.join();
  layer.Deactivate();
  EXPECT_EQ(differing, 0) << "of " << reads << " reads";
}

}  // namespace

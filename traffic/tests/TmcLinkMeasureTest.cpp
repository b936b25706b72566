// The length, speeds and delay of a located message from the attribute records of its links.
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/MapAttributeEntry.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/TmcLinkMeasure.h"

namespace {

struct Link {
  std::uint32_t metres;
  std::uint8_t own;      // speed along the drawing order
  std::uint8_t against;  // speed against it
  bool travelAgainst;
  std::uint32_t roadClass;
};

// The class sits 21 bits up in the block id and 8 more in the link id, so it starts at bit 29. Bit
// 27 marks travel against the drawing order. Class 2 travelled against gives 0x48006401.
std::uint32_t LinkId(const Link& l) {
  const std::uint32_t blockId = l.roadClass << 21 | 100;
  return (blockId << 8 | 1) | (l.travelAgainst ? 1u << 27 : 0);
}

MapAttributeEntry Record(const Link& l) {
  MapAttributeEntry e;
  e.SetLength(l.metres);
  e.SetSpeeds(l.own, l.against);
  return e;
}

// The expected delays follow 3 x metres / speed, reduced minus free. 1000 metres take 60 at 50 and
// 120 at 25, so the delay is 60. For the two classes, 97.5 - 54.75 is 42.75, cut to 42.
TEST(TmcLinkMeasureTest, LengthSpeedsAndDelay) {
  constexpr std::uint32_t kUnknown = TmcLinkMeasure::kUnknownDelay;
  struct Case {
    const char* what;
    std::vector<Link> links;
    std::vector<std::uint32_t> classValues;
    std::uint32_t speedCap;
    std::uint32_t maxLength;
    int event;
    std::uint32_t length, maxLengthAfter, freeFlowSpeed, expectedSpeed, delay;
  };
  // The index is the road class: class 2 gets 25, class 6 shares the last entry, 10, and class 7
  // keeps the link's own speed unless the cap lowers it.
  const std::vector<std::uint32_t> values{60, 40, 25, 25, 25, 10};
  const Case cases[] = {
      {"one link at its class value", {{1000, 50, 50, false, 2}}, values, 0, 0, 1, 1000, 1000, 50, 25, 60},
      {"links of two classes, one travelled against the drawing order",
       {{1200, 100, 0, false, 0}, {500, 0, 80, true, 1}}, values, 0, 0, 1, 1700, 1700, 93, 52, 42},
      {"only maxLength metres at the reduced speed", {{1000, 50, 50, false, 2}}, values, 0, 500, 1, 1000, 500, 50, 33, 30},
      {"a closed road", {{1000, 50, 50, false, 2}}, values, 0, 0, 14, 1000, 1000, 50, 1, kUnknown},
      {"a blocked road", {{1000, 50, 50, false, 2}}, values, 0, 0, 15, 1000, 1000, 50, 1, kUnknown},
      {"road class 6 takes the value of class 5", {{1000, 50, 50, false, 6}}, values, 0, 0, 1, 1000, 1000, 50, 10, 240},
      {"road class 7 has no class value", {{1000, 50, 50, false, 7}}, values, 0, 0, 1, 1000, 1000, 50, 50, 0},
      {"the speed cap", {{1000, 50, 50, false, 7}}, values, 20, 0, 1, 1000, 1000, 50, 20, 90},
      {"a class value of 0 starts the reduced time again: the delay would be negative",
       {{1000, 50, 50, false, 0}, {1000, 50, 50, false, 7}}, {0, 0, 0, 0, 0, 0}, 0, 0, 1, 2000, 2000, 50, 100, 0},
      {"no links", {}, values, 0, 0, 1, 1, 1, 1, 1, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficMessage message;
    message.detail = std::make_unique<TrafficMessageDetail>();
    message.events.Add(TrafficEvent{0, 10, c.event});
    TrafficMessageDetail& detail = *message.detail;
    for (const std::uint32_t v : c.classValues) detail.classValues.Add(v);
    detail.speedCap = c.speedCap;
    // A limit of 0 means none: Finish leaves the full length of the links here.
    detail.maxLength = c.maxLength;
    TmcLinkMeasure measure;
    for (const Link& l : c.links) ASSERT_TRUE(measure.Add(Record(l), LinkId(l), detail));
    measure.Finish(message);
    EXPECT_EQ(detail.length, c.length);
    EXPECT_EQ(detail.maxLength, c.maxLengthAfter);
    EXPECT_EQ(detail.freeFlowSpeed, c.freeFlowSpeed);
    // With class values of 0 only the second link's reduced time remains: 2000 metres in 60 give
    // 100, and 60 - 120 is held at 0 as the delay.
    EXPECT_EQ(detail.expectedSpeed, c.expectedSpeed);
    EXPECT_EQ(detail.delay, c.delay);
  }
}

// The refusal depends on the direction of travel: the same speeds, 50 and 0, are accepted along
// the drawing order. A refused link adds nothing, so the measure can go on with the next one.
TEST(TmcLinkMeasureTest, ALinkCarsMayNotDriveThatWayIsRefused) {
  TrafficMessageDetail detail;
  TmcLinkMeasure measure;
  const Link oneWay{1000, 50, 0, true, 2};
  EXPECT_FALSE(measure.Add(Record(oneWay), LinkId(oneWay), detail));
  EXPECT_EQ(measure.TotalLength(), 0u);
  const Link along{1000, 50, 0, false, 2};
  EXPECT_TRUE(measure.Add(Record(along), LinkId(along), detail));
  EXPECT_EQ(measure.TotalLength(), 1000u);
  measure.Reset();
  EXPECT_EQ(measure.TotalLength(), 0u);
  EXPECT_EQ(measure.FreeFlowTime(), 0.0);
}

}  // namespace

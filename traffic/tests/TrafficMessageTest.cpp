/*
 * Checks the value behaviour of traffic messages, their optional detail and their event lists:
 * defaults, setters, copying and the delay estimate. MakeFullMessage supplies a message with text,
 * an event and a filled detail; the copy tests assign or construct from it and compare addresses
 * as well as contents, which tells a deep copy from a shared pointer. The last two tests need no
 * message and work on the detail and the list directly. Tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TrafficTestSupport.h"
#include "traffic/model/TrafficEvent.h"
#include "traffic/model/TrafficMessage.h"

namespace {

TEST(TrafficMessageTest, DefaultsOfMessageAndDetail) {
  TrafficMessage message;
  EXPECT_EQ(message.id, 0);
  EXPECT_EQ(message.source, nullptr);
  EXPECT_EQ(message.GetText(), nullptr);
  EXPECT_STREQ(message.name, "");
  EXPECT_EQ(message.detail, nullptr);
  EXPECT_EQ(message.serviceLevel, 1);
  EXPECT_EQ(message.events.GetSize(), 0);
  EXPECT_FALSE(message.IsRouteRelevant());

  TrafficMessageDetail detail;
  EXPECT_EQ(detail.routeStart, -1);
  EXPECT_EQ(detail.routeEnd, -1);
  EXPECT_EQ(detail.situationKey, -1);
  EXPECT_EQ(detail.nearestElement, -1);
  EXPECT_EQ(detail.heading, -1);
  // Like serviceLevel above, this default is neither 0 nor -1, so filling the object with one byte
  // value instead of running its initialisers would show here.
  EXPECT_EQ(detail.minSpeed, 3);
  EXPECT_EQ(detail.blocks.GetHashTableSize(), TrafficMessageDetail::kBlockBuckets);
}

// Relevance needs a detail and at least one entry in classValues. The entry added is 0, so the
// count decides and not the value.
TEST(TrafficMessageTest, RouteRelevantExactlyWithSpeedsPerRoadClass) {
  TrafficMessage message;
  EXPECT_FALSE(message.IsRouteRelevant());
  message.detail = std::make_unique<TrafficMessageDetail>();
  EXPECT_FALSE(message.IsRouteRelevant());
  message.detail->classValues.Add(0);
  EXPECT_TRUE(message.IsRouteRelevant());
}

// One matching event anywhere in the list is enough: in {1, 14} it is the second, so the scan may
// not stop at the first. 13, 16 and 140 guard against a comparison that is too wide.
TEST(TrafficMessageTest, AClosedOrBlockedRoadIsAnEventOfType14Or15) {
  const struct {
    std::vector<std::int32_t> codes;
    bool closed;
  } cases[] = {{{}, false}, {{1, 2, 13}, false}, {{1, 14}, true}, {{15}, true}, {{16, 140, 3}, false}};
  for (const auto& c : cases) {
    TrafficMessage message;
    for (std::int32_t code : c.codes) message.events.Add(TrafficEvent{0, 255, code});
    EXPECT_EQ(message.HasCode14Or15Event(), c.closed) << c.codes.size() << " events";
  }
}

TEST(TrafficMessageTest, SetNameKeepsAtMost63Characters) {
  TrafficMessage message;
  const std::string longName(100, 'n');
  message.SetName(longName.c_str());
  EXPECT_EQ(std::string(message.name), longName.substr(0, 63));
  // Null leaves the old name in place, so the length is still 63. SetText differs: there null
  // drops the text.
  message.SetName(nullptr);
  EXPECT_EQ(std::strlen(message.name), 63u);
  message.SetName("A7");
  EXPECT_STREQ(message.name, "A7");
}

TEST(TrafficMessageTest, SetTextKeepsBufferForEqualTextAndFreesForNull) {
  TrafficMessage message;
  message.SetText("Stau");
  const char* buffer = message.GetText();
  // A separate string object with the same characters, so the buffer can only be kept by comparing
  // contents, not addresses.
  std::string same = "Stau";
  message.SetText(same.c_str());
  EXPECT_EQ(message.GetText(), buffer);
  message.SetText("Unfall");
  EXPECT_STREQ(message.GetText(), "Unfall");
  message.SetText(nullptr);
  EXPECT_EQ(message.GetText(), nullptr);
}

// Gives fields values that differ from their defaults, so that a copy which skips one is noticed.
// A field added to the message or its detail should be set here and checked in the copy tests.
std::unique_ptr<TrafficMessage> MakeFullMessage() {
  auto m = MakeDetailMessage(7, true);
  // A made-up address that is only compared and copied; nothing may dereference it.
  m->source = reinterpret_cast<TrafficSource*>(0x1000);
  m->group = 49;
  m->SetText("slow traffic");
  m->SetName("A9 Nuernberg");
  m->shown = 1;
  m->kind = TrafficMessage::kKindTmc;
  m->priority = 2;
  m->serviceLevel = 4;
  m->events.Add(TrafficEvent{1200, 3, 14});
  m->startTime = DateTime(2026, 5, 1, 8, 0, 0);
  m->endTime = DateTime(2026, 5, 1, 10, 0, 0);
  TrafficMessageDetail& d = *m->detail;
  d.situationKey = 12345;
  TrafficMessageDetail::CopyName(d.startLocation, "Kreuz Nord");
  // Set to 1 so that the 0 found in the copy proves the field is left out of assignment.
  d.roadNumberPreferred = 1;
  SetRouteMarks(*m, 9000, 8000);
  d.length = 1000;
  d.delay = 600;
  d.speedCap = 40;
  d.minSpeed = 1;
  d.links.Add(0x00010203);
  d.routeLinks.AddTail(IntPair{0x00010203, 250});
  d.blocks[0x102] = 0x102;
  d.position = std::make_unique<MapPoint>(10, 20);
  d.shapePoints.push_back(MapPoint(11, 21));
  AddRect(*m, IntRect(0, 10, 10, 0));
  d.lastLink = 5;
  return m;
}

TEST(TrafficMessageTest, AssignmentCopiesTextDetailAndOwnedParts) {
  auto source = MakeFullMessage();
  TrafficMessage copy;
  copy = *source;
  EXPECT_EQ(copy.id, 7);
  EXPECT_EQ(copy.source, source->source);
  EXPECT_EQ(copy.group, 49);
  ASSERT_NE(copy.GetText(), nullptr);
  // Equal text at a different address: the copy has its own buffer, which is why it can still be
  // read after the source is destroyed.
  EXPECT_NE(copy.GetText(), source->GetText());
  EXPECT_STREQ(copy.GetText(), "slow traffic");
  EXPECT_STREQ(copy.name, "A9 Nuernberg");
  EXPECT_EQ(copy.events.GetSize(), 1);
  EXPECT_EQ(copy.events[0], (TrafficEvent{1200, 3, 14}));
  EXPECT_TRUE(copy.endTime.Equals(source->endTime));
  ASSERT_NE(copy.detail, nullptr);
  const TrafficMessageDetail& d = *copy.detail;
  EXPECT_EQ(d.situationKey, 12345);
  EXPECT_STREQ(d.startLocation, "Kreuz Nord");
  EXPECT_EQ(d.roadNumberPreferred, 0) << "not part of the copy";
  EXPECT_EQ(d.routeStart, 9000);
  EXPECT_EQ(d.classValues, source->detail->classValues);
  EXPECT_EQ(d.speedCap, 40u);
  EXPECT_EQ(d.minSpeed, 1);
  EXPECT_EQ(d.links, source->detail->links);
  EXPECT_EQ(d.routeLinks.GetCount(), 1);
  EXPECT_EQ(d.blocks.GetCount(), 1);
  ASSERT_NE(d.position, nullptr);
  EXPECT_NE(d.position.get(), source->detail->position.get());
  EXPECT_EQ(*d.position, MapPoint(10, 20));
  EXPECT_EQ(d.secondPosition, nullptr);
  ASSERT_EQ(d.rects.size(), 1u);
  EXPECT_NE(d.rects[0].get(), source->detail->rects[0].get());
  EXPECT_EQ(*d.rects[0], IntRect(0, 10, 10, 0));
  EXPECT_EQ(d.shapePoints.size(), 1u);
  EXPECT_EQ(d.lastLink, 5u);
  EXPECT_EQ(d.lastLinkSet, 1);
  EXPECT_EQ(d.firstLinkSet, 1);
  // Needs length, delay and routeLinks copied together: 600 * 250 / 1000 = 150.
  EXPECT_EQ(d.EstimateDelay(), 150u);

  // The copy is independent of its source.
  source.reset();
  EXPECT_STREQ(copy.GetText(), "slow traffic");
  EXPECT_EQ(copy.detail->rects[0]->top, 10);
}

// Self-assignment must keep the text buffer and the detail object, since releasing them first
// would destroy what is about to be copied. A source without detail or text clears both in the
// target.
TEST(TrafficMessageTest, AssignmentToItselfAndFromMessageWithoutDetail) {
  auto message = MakeFullMessage();
  const char* text = message->GetText();
  TrafficMessageDetail* detail = message->detail.get();
  TrafficMessage& self = *message;
  *message = self;
  EXPECT_EQ(message->GetText(), text);
  EXPECT_EQ(message->detail.get(), detail);

  TrafficMessage plain;
  plain.id = 3;
  *message = plain;
  EXPECT_EQ(message->detail, nullptr);
  EXPECT_EQ(message->id, 3);
  EXPECT_EQ(message->GetText(), nullptr);

  // Replacing existing rectangles and points: the target ends with the source's parts only.
  auto target = MakeFullMessage();
  // The target now holds two rectangles, and the single one expected below shows that assignment
  // replaces the list and does not append.
  AddRect(*target, IntRect(1, 2, 3, 1));
  target->detail->secondPosition = std::make_unique<MapPoint>(5, 5);
  auto other = MakeFullMessage();
  // The target has a position and the source has none, so the null must be carried over as well.
  other->detail->position.reset();
  *target = *other;
  EXPECT_EQ(target->detail->rects.size(), 1u);
  EXPECT_EQ(target->detail->position, nullptr);
  EXPECT_EQ(target->detail->secondPosition, nullptr);
}

// With true as second argument the constructor still creates a detail, but fills only classValues,
// speedCap and minSpeed of those checked; the rest keep defaults such as routeStart -1. With false
// it copies like assignment.
TEST(TrafficMessageTest, SummaryCopyTakesPlainFieldsAndSpeedsOnly) {
  auto source = MakeFullMessage();
  TrafficMessage summary(*source, true);
  EXPECT_EQ(summary.id, 7);
  EXPECT_STREQ(summary.GetText(), "slow traffic");
  ASSERT_NE(summary.detail, nullptr);
  EXPECT_EQ(summary.detail->classValues, source->detail->classValues);
  EXPECT_EQ(summary.detail->speedCap, 40u);
  EXPECT_EQ(summary.detail->minSpeed, 1);
  EXPECT_EQ(summary.detail->routeStart, -1);
  EXPECT_EQ(summary.detail->links.GetSize(), 0);
  EXPECT_EQ(summary.detail->position, nullptr);
  EXPECT_TRUE(summary.detail->rects.empty());

  TrafficMessage full(*source, false);
  EXPECT_EQ(full.detail->routeStart, 9000);

  TrafficMessage plain;
  TrafficMessage plainSummary(plain, true);
  EXPECT_EQ(plainSummary.detail, nullptr);
}

// The estimate is the stored delay scaled by the share of the stretch on the route: delay * sum of
// link lengths / length, never above the delay. For 250 + 250 of 1000 that is 600 * 500 / 1000 =
// 300, and for 1000 of 3000 it is 100 / 3, cut to 33. A zero length must be caught before the
// division.
TEST(TrafficMessageDetailTest, EstimateDelay) {
  constexpr std::uint32_t kUnknown = TrafficMessageDetail::kUnknownDelay;
  struct Case {
    const char* what;
    std::uint32_t length;
    std::uint32_t delay;
    std::vector<std::int32_t> routeLinkLengths;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"half of the stretch on the route", 1000, 600, {250, 250}, 300},
      {"more on the route than the stretch is long", 1000, 600, {1000, 500}, 600},
      {"no route links: stored delay", 1000, 600, {}, 600},
      {"no length: stored delay", 0, 600, {250}, 600},
      {"unknown delay stays unknown", 1000, kUnknown, {250, 250}, kUnknown},
      {"a third, truncated", 3000, 100, {1000}, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrafficMessageDetail d;
    d.length = c.length;
    d.delay = c.delay;
    // Each entry uses the same link number 1, so repeated links are summed and not merged.
    for (std::int32_t len : c.routeLinkLengths) d.routeLinks.AddTail(IntPair{1, len});
    EXPECT_EQ(d.EstimateDelay(), c.expected);
  }
}

TEST(TrafficEventListTest, GrowsByTheSharedRuleWithDefaultEvents) {
  TrafficEventList list;
  list.Add(TrafficEvent{5, 1, 2});
  EXPECT_EQ(list.GetCapacity(), 1);
  list.Add(TrafficEvent{6, 1, 3});
  EXPECT_EQ(list.GetCapacity(), 5);  // 1 + 4
  list.SetSize(4);
  EXPECT_EQ(list[3], (TrafficEvent{0, 255, 0}));
  // Shrinking keeps element 0 only; growing again must reset the slots it reopens, or the event
  // {6, 1, 3} would reappear at index 1.
  list.SetSize(1);
  list.SetSize(3);
  EXPECT_EQ(list[1], (TrafficEvent{0, 255, 0})) << "old contents come back as defaults";
  EXPECT_EQ(list[0], (TrafficEvent{5, 1, 2}));

  TrafficEventList stepped;
  // The second argument sets the growth step. Size 11 takes capacity from 10 to 20; size 35 lies
  // beyond the next step of 30, so the capacity becomes exactly 35. Size 0 gives the storage up.
  stepped.SetSize(10, 10);
  stepped.SetSize(11);
  EXPECT_EQ(stepped.GetCapacity(), 20);
  stepped.SetSize(35);
  EXPECT_EQ(stepped.GetCapacity(), 35);
  stepped.SetSize(0);
  EXPECT_EQ(stepped.GetCapacity(), 0);

  TrafficEventList copy;
  copy.Add(TrafficEvent{9, 9, 9});
  copy.Add(TrafficEvent{9, 9, 9});
  copy = list;
  ASSERT_EQ(copy.GetSize(), 3);
  EXPECT_EQ(copy[0], (TrafficEvent{5, 1, 2}));

  // An element of a full list added to the same list: the growth frees the element it names.
  TrafficEventList full;
  full.Add(TrafficEvent{7, 2, 11});
  // Without a full list the next Add would not reallocate and the test would prove nothing.
  ASSERT_EQ(full.GetSize(), full.GetCapacity());
  full.Add(full[0]);
  ASSERT_EQ(full.GetSize(), 2);
  EXPECT_EQ(full[1], (TrafficEvent{7, 2, 11}));
}

}  // namespace

// The event decoder over the built event table, with a catalogue of event types that gives
// priorities and road-layer values: some types a value per layer, some only a global value.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/TtiCatalogDouble.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tests/support/TrafficSourceTestSupport.h"
#include "traffic/tmc/TmcEventDecoder.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

// The message's events as "type:value/category" in order.
std::string Events(const TrafficMessage& m) {
  // One string checks count, order and fields together; no events give an empty string. The int{}
  // makes category print as a number even where its type is a character type.
  std::ostringstream out;
  for (int i = 0; i < m.events.GetSize(); ++i) {
    out << (i ? " " : "") << m.events[i].code << ':' << m.events[i].value << '/' << int{m.events[i].category};
  }
  return out.str();
}

std::string ClassValues(const TrafficMessage& m) {
  std::ostringstream out;
  out << m.detail->classValues;
  return out.str();
}

class TmcEventDecoderTest : public ::testing::Test {
 protected:
  // These entries are the whole catalogue. A type left out, such as 7 or 9, comes out with
  // category 255 and adds no class values.
  TmcEventDecoderTest() {
    // Stationary traffic: its own value on the three main road layers, none beyond.
    catalog_.Add(1).priority = 10;
    // A second Add(1) has to return the entry made above, or priority and layer values would not
    // meet on one type. The expected class values are three times these: 60, 45 and 30, with the
    // last repeated for the classes beyond.
    catalog_.Add(1).SetLevel(0, 20).SetLevel(1, 15).SetLevel(2, 10);
    catalog_.Add(2).priority = 10;
    // Road closed: a global value only, so every layer answers it.
    catalog_.Add(14).priority = 5;
    // Zero counts as a value: beside type 1, the lower value wins and turns 60, 45 and 30 into 0.
    catalog_.Add(14).globalValue = 0;
    // Roadworks: a global value, and a layer whose byte of 200 falls back to it.
    catalog_.Add(21).priority = 50;
    catalog_.Add(21).globalValue = 30;
    catalog_.Add(21).SetLevel(1, 200);
    record_.events.RemoveAll();
    message_.detail = std::make_unique<TrafficMessageDetail>();
  }

  void AddEvent(int code, int quantity = 0) { record_.events.Add(TmcEventEntry{code, quantity, 0, -1, 0}); }

  ttidouble::TtiCatalog catalog_;
  ClockStorage clock_;
  // Keeps pointers to catalog_ and clock_, so it is declared after them and destroyed before them.
  TmcEventDecoder decoder_{&catalog_, &clock_};
  TmcMessageRecord record_;
  TrafficMessage message_;
};

// Only an explicit quantifier moves maxLength, by 1000 per unit: 3 gives 3000, while the default
// quantity 4 of code 104 sets the value and leaves 777. For {101, 3}, {104, 7}, {102, 5} the
// largest, 7, wins and gives 7000.
TEST_F(TmcEventDecoderTest, MapEvents) {
  // 5000000 x 1000 is 5000000000, more than the 4294967295 that 32 bits hold, so the length stops
  // at this maximum. With -2 it stops there too, while the event's value stays -2.
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> events;  // code, quantifier
    bool mapped;
    const char* result;  // type:value/category
    // A refused row expects 777 even where {101, 3} came before the refusing 406: a refusal leaves
    // no half-written length.
    std::uint32_t maxLength;  // from 777 before
    const char* classValues;
    int minSpeed;
  };
  const Case cases[] = {
      {"a quantity-less repeat of a type does not raise it", {{101, 0}, {104, 0}}, true, "1:0/10", 777,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"a quantifier sets the value and the length", {{101, 3}}, true, "1:3/10", 3000, "{60, 45, 30, 30, 30, 30}", 3},
      {"a larger quantifier of a present type raises it", {{101, 3}, {104, 7}, {102, 5}}, true, "1:7/10", 7000,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"the default quantity of the code", {{104, 0}}, true, "1:4/10", 777, "{60, 45, 30, 30, 30, 30}", 3},
      {"the largest quantity fills the events without a value", {{101, 5}, {701, 0}}, true, "1:5/10 21:5/50", 5000,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"a second type makes an item of its own; unconfigured types sort last", {{139, 0}}, true, "1:0/10 7:0/255", 777,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"by priority, then by type", {{200, 0}, {401, 0}, {108, 0}, {101, 0}}, true,
       "14:0/5 1:0/10 2:0/10 9:0/255 54:0/255", 777, "{0, 0, 0, 0, 0, 0}", 1},
      {"a global value fills all six classes", {{701, 0}}, true, "21:0/50", 777, "{90, 90, 90, 90, 90, 90}", 3},
      {"the lower class value wins", {{701, 0}, {101, 0}}, true, "1:0/10 21:0/50", 777, "{60, 45, 30, 30, 30, 30}", 3},
      {"an unconfigured type adds no class values", {{200, 0}}, true, "9:0/255 54:0/255", 777, "{}", 3},
      {"a blocked road lowers the minimum speed", {{434, 0}}, true, "1:0/10 15:0/255", 777,
       "{60, 45, 30, 30, 30, 30}", 1},
      {"codes outside the table are passed over", {{2048, 9}, {-1, 9}, {5000, 9}, {101, 0}}, true, "1:0/10", 777,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"a hostile quantity saturates the length", {{101, 5000000}}, true, "1:5000000/10", kMax,
       "{60, 45, 30, 30, 30, 30}", 3},
      {"a negative quantity counts as huge", {{101, -2}}, true, "1:-2/10", kMax, "{60, 45, 30, 30, 30, 30}", 3},
      {"a slip road closed refuses the record", {{101, 3}, {406, 0}}, false, "", 777, "{}", 3},
      {"so does one among later events", {{401, 0}, {477, 0}}, false, "", 777, "{}", 3},
      {"only events that are not shown", {{57, 4}}, false, "", 777, "{}", 3},
      {"no events", {}, false, "", 777, "{}", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record_.events.RemoveAll();
    for (const auto& [code, quantity] : c.events) AddEvent(code, quantity);
    message_.events.RemoveAll();
    // A new detail keeps one row's class values and lowered minimum speed out of the next.
    message_.detail = std::make_unique<TrafficMessageDetail>();
    message_.detail->maxLength = 777;
    EXPECT_EQ(decoder_.MapEvents(record_, message_), c.mapped);
    EXPECT_EQ(Events(message_), c.result);
    EXPECT_EQ(message_.detail->maxLength, c.maxLength);
    EXPECT_EQ(ClassValues(message_), c.classValues);
    EXPECT_EQ(message_.detail->minSpeed, c.minSpeed);
  }
}

// The direction flag sits on the record, the events on the message. Code 665 sets the flag
// although 406 then refuses the record, so the flag is 1 while the event list stays empty.
TEST_F(TmcEventDecoderTest, BothDirectionsEvenWhenRefused) {
  AddEvent(665);
  AddEvent(406);
  EXPECT_FALSE(decoder_.Decode(record_, message_));
  EXPECT_EQ(record_.bothDirections, 1);
  EXPECT_EQ(message_.events.GetSize(), 0);
  // Nothing further is written of a refused message.
  EXPECT_FALSE(message_.startTime.IsValid());
}

TEST_F(TmcEventDecoderTest, DurationTable) {
  // The index is the duration code: 4 gives 7200, two hours. Codes 8 and 9, and 255 below, give
  // the same half hour as code 0.
  const std::uint32_t seconds[] = {1800, 900, 1800, 3600, 7200, 10800, 14400, 36000, 1800, 1800};
  for (std::uint8_t code = 0; code < 10; ++code) {
    SCOPED_TRACE(int{code});
    EXPECT_EQ(TmcEventDecoder::DurationSeconds(code), seconds[code]);
  }
  EXPECT_EQ(TmcEventDecoder::DurationSeconds(255), 1800u);
}

// Urgency N, U and X give priority 0, 1 and 2 to a message that brings 0, but a 3 already there
// stays even with X. Duration code 3 adds 3600 seconds, so 23:30 ends at 00:30 the next day. Code
// 7 would add ten hours, yet a valid end is kept as it is.
TEST_F(TmcEventDecoderTest, DecodeFillsTheMessage) {
  struct Case {
    const char* what;
    const char* crt;  // 14 digits or empty: not valid
    const char* ext;
    std::uint8_t durationCode;
    char urgency;
    int priorityBefore;
    const char* start;
    const char* end;
    int priority;
  };
  const Case cases[] = {
      {"no start: the local time, the end from the duration", "", "", 4, 'N', 0, "20261212_093015",
       "20261212_113015", 0},
      {"a valid end holds whatever the duration", "20240501100000", "20240502000000", 7, 'U', 0, "20240501_100000",
       "20240502_000000", 1},
      {"an end over midnight", "20241231233000", "", 3, 'X', 0, "20241231_233000", "20250101_003000", 2},
      {"a priority from the message keeps", "20240501100000", "", 0, 'X', 3, "20240501_100000", "20240501_103000", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmcMessageRecord record;
    record.events.Add(TmcEventEntry{101, 0, 0, -1, 0});
    record.crt = DateTime(c.crt, false);
    record.ext = DateTime(c.ext, false);
    record.durationCode = c.durationCode;
    record.urgency = c.urgency;
    // This number ends up as the situation key in the detail.
    record.loc = 12345;
    record.serviceLevel = 4;
    std::strcpy(record.name, "Stau");
    TrafficMessage message;
    message.detail = std::make_unique<TrafficMessageDetail>();
    message.priority = c.priorityBefore;
    ASSERT_TRUE(decoder_.Decode(record, message));
    EXPECT_EQ(TimeText(message.startTime), c.start);
    EXPECT_EQ(TimeText(message.endTime), c.end);
    EXPECT_EQ(message.priority, c.priority);
    EXPECT_EQ(message.serviceLevel, 4);
    EXPECT_STREQ(message.name, "Stau");
    EXPECT_EQ(message.detail->situationKey, 12345);
  }
}

}  // namespace

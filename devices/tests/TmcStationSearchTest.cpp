// The receiver's station search on the test clock: every 2 s its timer judges the station by the
// library's health values and, by mode and selection, stays, waits or seeks; it batches the
// messages and tells the state observer about selection changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/tmc/GpsTmcMessage.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "support/TmcReceiverFixture.h"

namespace {

class TmcStationSearchTest : public TmcReceiverFixture {
 protected:
  // Opens on the stations with the selection, ready, on the first station.
  void Start(const std::vector<gpstmcdll::Station>& stations, std::uint32_t selection) {
    WriteNumber(u"RdsTmcSelection", selection);
    gpstmcdll::SetStations(stations);
    MakeReceiver();
    ASSERT_TRUE(OpenReady());
  }
  static std::size_t Seeks() { return LogLines("ControlTuner 48").size() + LogLines("ControlTuner 49").size(); }
  // The number of the tick (from 1) on which the first seek is sent; 0 when none within `limit`.
  int TickOfFirstSeek(int limit) {
    const std::size_t before = Seeks();
    for (int tick = 1; tick <= limit; ++tick) {
      Ticks(1);
      if (Seeks() > before) return tick;
    }
    return 0;
  }
};

TEST_F(TmcStationSearchTest, AGoodStationIsLeftAfterTheDwellLimit) {
  Start({{945, 4, 5, u"NDR 2"}}, 0);
  EXPECT_EQ(TickOfFirstSeek(400), 301) << "600 s of dwell at 2 s a tick, then a seek upwards";
  EXPECT_EQ(LogLines("ControlTuner 48").size(), 1u);
}

TEST_F(TmcStationSearchTest, AStationWithOnlyFreeServicesIsAcceptedAfterAWholeBandAndLeftSooner) {
  // The only station has free services (health 2): in selection 2 it is weak at first, so the
  // receiver seeks; the seek comes round the whole band to it, which turns acceptance on.
  Start({{945, 2, 5, u"FREE"}}, 2);
  EXPECT_FALSE(receiver_->IsAccepting());
  EXPECT_EQ(TickOfFirstSeek(10), 6);
  Pump();
  EXPECT_TRUE(receiver_->IsAccepting());
  // The second seek at once found the tuner unmoved: the receiver re-initialised it instead.
  EXPECT_EQ(LogLines("ReInit").size(), 1u);
  gpstmcdll::Post(0x9009, 0, 0);
  Pump();
  Ticks(1);
  EXPECT_EQ(receiver_->GetDwellLimit(), RdsTmcReceiver::kDwellReduced);
  EXPECT_EQ(TickOfFirstSeek(400), 150) << "300 s of dwell, then a seek";
}

// A good station with TMC and one without (health 3, neither good nor weak): after the dwell limit
// the receiver looks at the other station and comes back to the good one, where it stays: the seek
// that arrives at the good station completes the band's count, but it does not seek past it.
TEST_F(TmcStationSearchTest, AfterTheDwellLimitTheSearchComesBackToTheGoodStationAndStays) {
  Start({{945, 4, 5, u"NDR 1"}, {1017, 3, 4, u"Antenne"}}, 2);
  // At the dwell limit the receiver seeks to the other station and, in the same tick, on from it.
  EXPECT_EQ(TickOfFirstSeek(400), 301);
  Ticks(300);
  EXPECT_EQ(gpstmcdll::GetFrequency(), 945u);
  EXPECT_EQ(Seeks(), 2u);
  Ticks(1);
  EXPECT_EQ(Seeks(), 4u) << "the next visit after another dwell limit";
  EXPECT_EQ(gpstmcdll::GetFrequency(), 945u);
}

TEST_F(TmcStationSearchTest, AWeakStationIsGivenFiveTicks) {
  Start({{945, 1, 5, u"WEAK"}}, 0);
  EXPECT_EQ(TickOfFirstSeek(10), 6);
}

// The oldest of the 60 values is not looked at; at most 45 of the others may be 10 or less.
TEST_F(TmcStationSearchTest, PoorRdsHealthSeeksOnEveryTickUntilTheHistoryRecovers) {
  struct Case {
    int first;  // the poor values are at first .. first + count - 1, 0 the newest
    int count;
    bool seeks;
  };
  for (const Case& c : {Case{0, 45, false}, Case{0, 46, true}, Case{13, 46, true}, Case{14, 46, false}}) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    gpstmcdll::Reset();
    Start({{945, 4, 5, u"NDR 2"}}, 0);
    for (int i = 0; i < c.count; ++i) receiver_->SetHistoryValue(c.first + i, 10);
    EXPECT_EQ(receiver_->IsRdsHealthOk(), !c.seeks);
    const std::size_t before = Seeks();
    receiver_->OnTick();
    EXPECT_EQ(Seeks() - before, c.seeks ? 1u : 0u);
    EXPECT_TRUE(receiver_->IsRdsHealthOk()) << "a seek resets the history";
    receiver_->Close();
  }
}

TEST_F(TmcStationSearchTest, SelectionChangesAndFullHealthReachTheStateObserver) {
  Start({{945, 4, 5, u"NDR 2"}}, 2);
  receiver_->SetStateObserver(&observer_);
  Ticks(1);
  WriteNumber(u"RdsTmcSelection", 1);
  Ticks(2);
  WriteNumber(u"RdsTmcSelection", 0);
  Ticks(1);
  EXPECT_EQ(observer_.calls, "v1,300 c4 c1 ");
}

TEST_F(TmcStationSearchTest, MessagesAreCheckedAgainstTheMapsLocationTables) {
  struct Case {
    std::uint8_t country;
    std::uint8_t table;
    bool matched;
    bool seeks;
  };
  for (const Case& c : {Case{13, 63, true, false}, Case{1, 63, true, false}, Case{13, 64, false, true},
                        Case{2, 63, false, true}, Case{0xFF, 63, false, false}, Case{0xFF, 64, false, true}}) {
    SCOPED_TRACE(std::to_string(c.country) + "/" + std::to_string(c.table));
    gpstmcdll::Reset();
    Start({{945, 4, 5, u"NDR 2"}}, 2);
    const std::size_t before = Seeks();
    receiver_->CheckLocationTable(c.country, c.table);
    EXPECT_EQ(receiver_->IsTableMatched(), c.matched);
    EXPECT_EQ(Seeks() - before, c.seeks ? 1u : 0u);
    EXPECT_EQ(ReadNumber(u"LastValidRdsTmcStation"), c.matched ? 945u : 0u) << "a match saves the station";
    receiver_->Close();
    WriteNumber(u"LastValidRdsTmcStation", 0);
  }
}

TEST_F(TmcStationSearchTest, ASecondSeekWithoutMovementReinitialises) {
  Start({{945, 4, 5, u"NDR 2"}}, 0);  // seeks come round to the same station
  receiver_->TuneUp();
  Pump();
  receiver_->TuneUp();
  Pump();
  EXPECT_EQ(LogLines("ControlTuner 48").size(), 1u);
  EXPECT_EQ(LogLines("ReInit").size(), 1u);
  EXPECT_EQ(receiver_->GetSeekStart(), 0u);
}

TEST_F(TmcStationSearchTest, TheSearchDistanceCountsTheBandCoveredByASeek) {
  struct Case {
    std::uint32_t from;
    bool down;
    std::uint32_t distance;
  };
  for (const Case& c : {Case{1070, false, 15}, Case{945, false, 67}, Case{1012, true, 67}, Case{880, true, 15}}) {
    SCOPED_TRACE(c.from);
    gpstmcdll::Reset();
    Start({{880, 2, 5, u"A"}, {945, 2, 5, u"B"}, {1012, 2, 5, u"C"}, {1070, 2, 5, u"D"}}, 2);
    gpstmcdll::SetFrequency(c.from);
    receiver_->SetSearchDistance(0);
    if (c.down) {
      receiver_->TuneDown();
    } else {
      receiver_->TuneUp();
    }
    Pump();
    EXPECT_EQ(receiver_->GetSearchDistance(), c.distance);
    receiver_->Close();
  }
}

TEST_F(TmcStationSearchTest, BatchesGoOutEvery32TicksFiveTimesThenEvery92UntilMessagesFallSilent) {
  Start({{945, 4, 5, u"NDR 2"}}, 2);
  std::vector<int> flushes;
  for (int tick = 1; tick <= 500; ++tick) {
    receiver_->OnTmcCancel(static_cast<std::uint16_t>(tick));  // always something to deliver
    const std::size_t before = listener_.batches.size();
    Ticks(1);
    if (listener_.batches.size() > before) flushes.push_back(tick);
  }
  // The last message (the open) is 900 s old after tick 450: from then on every tick starts the
  // batching anew.
  const std::vector<int> expected = {32, 64, 96, 128, 160, 252, 344, 436, 468, 500};
  EXPECT_EQ(flushes, expected);
}

TEST_F(TmcStationSearchTest, AReceivedMessageKeepsTheLongBatchPeriod) {
  Start({{945, 4, 5, u"NDR 2"}}, 2);
  for (int batch = 0; batch < 5; ++batch) {
    receiver_->OnTmcCancel(1);
    Ticks(32);
  }
  ASSERT_EQ(receiver_->GetBatchPeriod(), RdsTmcReceiver::kLongBatchTicks);
  for (int minute = 0; minute < 30; ++minute) {
    GpsTmcMessage m;
    m.country = 13;
    m.tableNumber = 63;
    gpstmcdll::Post(0x9010, 0, gpstmcdll::AddMessage(m));
    Ticks(30);
  }
  EXPECT_EQ(receiver_->GetBatchPeriod(), RdsTmcReceiver::kLongBatchTicks);
  EXPECT_EQ(receiver_->GetBatchesDelivered(), RdsTmcReceiver::kShortBatches);
}

}  // namespace

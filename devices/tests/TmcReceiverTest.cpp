// The RDS-TMC receiver against our receiver library: port setting, message conversion, the
// selection's filter on a batch, the window's notices and the status reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devices/tmc/GpsTmcMessage.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "engine/DateTime.h"
#include "platform/Device.h"
#include "platform/Windows.h"
#include "support/TmcReceiverFixture.h"

namespace {

// Plays the receiver library's side of the conversation and checks what the receiver makes of it.
// A test sets up stations, provider or messages in the library, posts notices to the receiver's
// window and pumps them through. Message notices become records in the pending list, which a flush
// filters by the selection and hands to the listener as one batch; other notices reach the
// listener as notifications with text and health values. Settings live in a store outside the
// receiver, so they carry over when a test builds a new one, while the listener collects across
// receivers and has to be cleared by hand.
class TmcReceiverTest : public TmcReceiverFixture {
 protected:
  // One station at 94.5 MHz with full TMC health and RDS health 5.
  void OneStation(std::uint16_t tmcHealth = 4) {
    // Frequencies are in tenths of a megahertz: 945 is shown as 94.50 in the notification texts.
    gpstmcdll::SetStations({{945, tmcHealth, 5, u"NDR 2"}});
  }
  // A message on the map's table, as the library reports it with notice 0x9010, converted by the
  // receiver.
  static GpsTmcMessage OnMapTable() {
    GpsTmcMessage m;
    m.country = 13;
    m.tableNumber = 63;
    return m;
  }
  // A message as the library reports it with notice 0x9010, converted by the receiver.
  TmcMessageRecord* Receive(const GpsTmcMessage& message) {
    // The count taken before the notice tells a new record from an older one: null means that the
    // notice added none. The pointer goes to an entry of the pending list, so it should be used
    // before a flush empties that list.
    const std::size_t before = receiver_->GetPending().size();
    gpstmcdll::Post(0x9010, 0, gpstmcdll::AddMessage(message));
    Pump();
    return receiver_->GetPending().size() > before ? receiver_->GetPending().back() : nullptr;
  }
};

TEST(TmcPortTest, PortSettingTextsGiveTheLibrarysPortNumbers) {
  struct Case {
    const char* text;
    std::uint16_t port;
  };
  // Case does not matter, and "_record" adds 256 to the port: com3_record gives 3 + 256 = 259,
  // SIMULATION_record gives 0 + 256. Only the digits 1 to 8 count, so com0, com9, trailing
  // characters, an empty text and unknown words all fall back to port 1.
  for (const Case& c : {Case{"COM3", 3}, Case{"com8", 8}, Case{"com3_record", 259}, Case{"Com1_Record", 257},
                        Case{"simulation", 0}, Case{"SIMULATION_record", 256}, Case{"com9", 1}, Case{"com0", 1},
                        Case{"com3x", 1}, Case{"", 1}, Case{"usb", 1}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RdsTmcReceiver::PortFromText(c.text), c.port);
  }
}

TEST_F(TmcReceiverTest, OpenInitialisesTheLibraryOnThePortOfTheSetting) {
  MakeReceiver();
  WriteText(u"RdsTmcPort", u"COM3");
  EXPECT_FALSE(receiver_->Open(&listener_)) << "our library has no receiver on a serial line";
  EXPECT_FALSE(receiver_->IsOpen());
  // The port is read at each opening, not when the receiver is built, so the same receiver can be
  // opened again after a failure with another setting.
  WriteText(u"RdsTmcPort", u"simulation");
  EXPECT_TRUE(receiver_->Open(&listener_));
  EXPECT_TRUE(receiver_->IsOpen());
  // Both attempts reach the library, the failed one too. The first number is the port, and the
  // other arguments stay the same.
  const std::vector<std::string> expected = {"InitV4 3 38400 0x21800", "InitV4 0 38400 0x21800"};
  EXPECT_EQ(LogLines("InitV4"), expected);
}

TEST_F(TmcReceiverTest, WithoutTheLibraryOpenFailsAndNothingElseHappens) {
  ce::DeviceConfig config;  // the device carries no gpstmc.dll
  ce::SetDeviceConfig(config);
  receiver_ = std::make_unique<RdsTmcReceiver>(std::vector<std::uint16_t>{kGermanTable}, store_.get());
  EXPECT_FALSE(receiver_->Open(&listener_));
  EXPECT_FALSE(receiver_->IsOpen());
  EXPECT_NE(receiver_->GetWindow(), nullptr) << "the window stays until the close";
  // After a failed opening the tick and the tuning must still be callable and must not reach the
  // library, which the empty log below proves.
  receiver_->OnTick();
  EXPECT_EQ(receiver_->TuneUp(), 0);
  EXPECT_TRUE(gpstmcdll::GetLog().empty());
  EXPECT_TRUE(receiver_->Close());
  EXPECT_EQ(receiver_->GetWindow(), nullptr);
}

TEST_F(TmcReceiverTest, MissingEntryPointsAreSkipped) {
  struct Case {
    const char16_t* hidden;
    bool opens;
    bool record;  // a message notice gives a record
  };
  // Only the initialisation is required for opening. A record needs both the message reader and
  // the provider lookup, but not the health lookup. The first row still gives a record because the
  // other entry points remain usable although the opening failed.
  for (const Case& c : {Case{u"GpsTmc_InitV4", false, true}, Case{u"GpsTmc_ReadTmcData", true, false},
                        Case{u"GpsTmc_GetSvcProvider", true, false}, Case{u"GpsTmc_GetTmcHealth", true, true}}) {
    SCOPED_TRACE(std::string(c.hidden, c.hidden + std::char_traits<char16_t>::length(c.hidden)).c_str());
    // The listener outlives the receiver of each row, and the exact comparison below allows one
    // notification only.
    listener_.notifications.clear();
    MakeReceiver({kGermanTable}, {c.hidden});
    EXPECT_EQ(receiver_->Open(&listener_), c.opens);
    // Without an initialised library nothing is posted; the notice comes from the test then.
    ASSERT_TRUE(ce::PostMessage(receiver_->GetWindow(), 0x9010, 0, gpstmcdll::AddMessage(GpsTmcMessage{})));
    Pump();
    EXPECT_EQ(receiver_->GetPending().size(), c.record ? 1u : 0u);
    ASSERT_EQ(listener_.Ids(), "4") << "the notice is reported with or without a record";
    receiver_->Close();
  }
}

TEST(GpsTmcMessageTest, FieldsAreReadAtTheirOffsets) {
  // Bytes that are not set stay zero, and neighbouring fields get different values, so that a
  // field read at a wrong offset shows.
  std::uint8_t bytes[164] = {};
  bytes[16] = 0x5A;
  // Five entries of six bytes start at 20: four bytes for the first extra value, low byte first,
  // then two for the label. Entry 0 holds 0x10 and a top byte of 0x80, giving 0x80000010. The
  // codes, quantifiers and second extra values follow in separate arrays with a step of two.
  for (int i = 0; i < 5; ++i) {
    bytes[20 + 6 * i] = static_cast<std::uint8_t>(0x10 + i);
    bytes[23 + 6 * i] = 0x80;
    bytes[24 + 6 * i] = static_cast<std::uint8_t>(i);
    bytes[25 + 6 * i] = i == 4 ? 0xFF : 0;
    // 101 is 0x65, so with the high byte 0x01 the first code is 0x165.
    bytes[118 + 2 * i] = static_cast<std::uint8_t>(101 + i);
    bytes[119 + 2 * i] = 0x01;
    bytes[128 + 2 * i] = static_cast<std::uint8_t>(i + 1);
    bytes[138 + 2 * i] = static_cast<std::uint8_t>(0x20 + i);
  }
  // Each time takes six bytes: month and day two each, hour and minute one each. The start fills
  // 104 to 109 and the stop 110 to 115, directly before the location.
  const std::uint8_t times[] = {12, 0, 24, 0, 7, 45, 1, 0, 2, 0, 9, 5};
  std::memcpy(bytes + 104, times, sizeof(times));
  bytes[116] = 0x34;
  bytes[117] = 0x12;
  // The direction is signed, so 0xFF must read as -1 and not 255.
  bytes[152] = 0xFF;
  bytes[153] = 2;
  bytes[154] = 13;
  bytes[155] = 3;
  bytes[156] = 4;
  bytes[158] = 63;
  bytes[160] = 2;
  const GpsTmcMessage m = GpsTmcMessage::Read(bytes);
  EXPECT_EQ(m.auxiliary, 0x5A);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.events[i].extra1, 0x80000010u + i);
    EXPECT_EQ(m.events[i].label, i == 4 ? -252 : i);  // 0xFF04 is signed
    EXPECT_EQ(m.events[i].code, 0x165 + i);
    EXPECT_EQ(m.events[i].quantifier, i + 1);
    EXPECT_EQ(m.events[i].extra2, 0x20 + i);
  }
  EXPECT_EQ(m.start.month, 12);
  EXPECT_EQ(m.start.day, 24);
  EXPECT_EQ(m.start.hour, 7);
  EXPECT_EQ(m.start.minute, 45);
  EXPECT_EQ(m.stop.month, 1);
  EXPECT_EQ(m.stop.day, 2);
  EXPECT_EQ(m.stop.hour, 9);
  EXPECT_EQ(m.stop.minute, 5);
  EXPECT_EQ(m.location, 0x1234);
  EXPECT_EQ(m.direction, -1);
  EXPECT_EQ(m.letterCode, 2);
  EXPECT_EQ(m.country, 13);
  EXPECT_EQ(m.extent, 3);
  EXPECT_EQ(m.durationCode, 4);
  EXPECT_EQ(m.tableNumber, 63);
  EXPECT_EQ(m.serviceKind, 2);
}

TEST_F(TmcReceiverTest, ConversionFillsTheRecord) {
  MakeReceiver();
  OneStation();
  ASSERT_TRUE(OpenReady());
  gpstmcdll::SetProvider(u"VLM TMC");
  GpsTmcMessage m;
  m.country = 13;
  m.tableNumber = 63;
  m.location = 12345;
  m.extent = 2;
  m.direction = 1;
  m.letterCode = 1;
  m.durationCode = 3;
  m.auxiliary = 1;
  m.serviceKind = 1;
  // The label 12 is still in range and is kept, while the 13 of the next event becomes -1 in the
  // record. The third event has code 0, which ends the list at two entries.
  m.events[0] = {101, 3, 7, 12, 9};
  m.events[1] = {102, 0, 0, 13, 0};  // a label out of range
  TmcMessageRecord* r = Receive(m);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ltc, 13);
  EXPECT_EQ(r->ltn, 63);
  EXPECT_EQ(r->loc, 12345);
  EXPECT_EQ(r->le, 2);
  EXPECT_EQ(r->ld, 1);
  EXPECT_EQ(r->urgency, 'U');
  EXPECT_EQ(r->durationCode, 3);
  EXPECT_EQ(r->bothDirections, 1);
  EXPECT_EQ(r->serviceLevel, 2);
  EXPECT_EQ(r->withdrawn, 0);
  EXPECT_STREQ(r->name, "VLM TMC");
  ASSERT_EQ(r->events.GetSize(), 2);
  EXPECT_EQ(r->events[0], (TmcEventEntry{101, 3, 7, 12, 9}));
  EXPECT_EQ(r->events[1].receiverValue2, -1);
  EXPECT_TRUE(receiver_->IsTableMatched());
}

TEST_F(TmcReceiverTest, ServiceKindsAndDirectionLettersMapToTheRecordsValues) {
  MakeReceiver();
  struct Case {
    std::uint8_t kind;
    std::int32_t key;
    std::uint8_t letter;
    char urgency;
  };
  // The kinds 0, 1 and 2 become the keys 1, 2 and 4, and other kinds count as 1. The letters work
  // alike: 0, 1 and 2 give N, U and X, and others give N. The row with 255 checks both fallbacks
  // at once.
  for (const Case& c : {Case{0, 1, 0, 'N'}, Case{1, 2, 1, 'U'}, Case{2, 4, 2, 'X'}, Case{3, 1, 3, 'N'},
                        Case{255, 1, 255, 'N'}}) {
    SCOPED_TRACE(c.kind);
    GpsTmcMessage m;
    m.serviceKind = c.kind;
    m.letterCode = c.letter;
    TmcMessageRecord record;
    CalendarTime now;
    now.SetToLocalNow();
    // The conversion is called directly and takes the current time as an argument, so neither an
    // open library nor a pumped notice is needed.
    receiver_->ConvertTmcMessage(m, now, record);
    EXPECT_EQ(record.serviceLevel, c.key);
    EXPECT_EQ(record.urgency, c.urgency);
  }
}

TEST_F(TmcReceiverTest, EventListEndsAtTheFirstCodeZero) {
  MakeReceiver();
  struct Case {
    std::uint16_t codes[5];
    int entries;
  };
  // In the last row the codes 4 and 5 behind the zero must not be picked up: the list ends there,
  // it does not skip the gap.
  for (const Case& c : {Case{{1, 2, 3, 4, 5}, 5}, Case{{0, 2, 3, 4, 5}, 0}, Case{{7, 8, 0, 4, 5}, 2}}) {
    SCOPED_TRACE(c.entries);
    GpsTmcMessage m;
    for (int i = 0; i < 5; ++i) m.events[i].code = c.codes[i];
    TmcMessageRecord record;
    receiver_->ConvertTmcMessage(m, CalendarTime::FromSecondsConstruct(1'700'000'000), record);
    ASSERT_EQ(record.events.GetSize(), c.entries);
    for (int i = 0; i < c.entries; ++i) EXPECT_EQ(record.events[i].ec, c.codes[i]);
  }
}

// The stop date has no year: one not after the start wraps into the next year; one after it is
// kept as it is (else the message would expire by its duration code instead of its real end).
TEST_F(TmcReceiverTest, StartAndStopTimesAreCompletedWithTheCurrentYear) {
  MakeReceiver();
  CalendarTime now;  // 2026-03-10 12:34:56
  now.year = 2026;
  now.month = 3;
  now.day = 10;
  now.hour = 12;
  now.minute = 34;
  now.second = 56;
  struct Case {
    const char* name;
    // Given as month, day, hour and minute. Year and seconds are missing, which is why the
    // conversion has to complete them.
    GpsTmcMessage::Time start;
    GpsTmcMessage::Time stop;
    DateTime expectedStart;
    DateTime expectedStop;  // all zero: none stored
  };
  // An invalid start becomes the full current time, seconds included, while a valid one gets
  // second 0. For the wrap, 1 January 02:00 in 2026 is before the start on 31 December 2026, so
  // the stop moves to 2027. 29 February exists in neither 2026 nor 2027, so that stop is dropped.
  const Case cases[] = {
      {"31 February takes the local time", {2, 31, 10, 0}, {0, 0, 0, 0}, {2026, 3, 10, 12, 34, 56}, {}},
      {"a later stop is kept", {3, 10, 8, 0}, {3, 10, 9, 30}, {2026, 3, 10, 8, 0, 0}, {2026, 3, 10, 9, 30, 0}},
      {"a stop before the start wraps", {12, 31, 22, 0}, {1, 1, 2, 0}, {2026, 12, 31, 22, 0, 0}, {2027, 1, 1, 2, 0, 0}},
      {"an invalid stop is dropped", {3, 10, 8, 0}, {2, 30, 9, 0}, {2026, 3, 10, 8, 0, 0}, {}},
      {"29 February does not wrap into a common year", {3, 10, 8, 0}, {2, 29, 9, 0}, {2026, 3, 10, 8, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpsTmcMessage m;
    m.start = c.start;
    m.stop = c.stop;
    TmcMessageRecord record;
    receiver_->ConvertTmcMessage(m, now, record);
    EXPECT_TRUE(record.crt.Equals(c.expectedStart)) << record.crt.year << "-" << int(record.crt.month);
    EXPECT_TRUE(record.ext.Equals(c.expectedStop)) << record.ext.year << "-" << int(record.ext.month);
  }
}

TEST_F(TmcReceiverTest, ProviderNamesFitTheRecordAndAFullLibraryBufferIsReadWhole) {
  MakeReceiver();
  TmcMessageRecord record;
  // Seventeen letters are cut to fifteen, with the terminator after them.
  RdsTmcReceiver::SetProviderName(record, "ABCDEFGHIJKLMNOPQ");
  EXPECT_STREQ(record.name, "ABCDEFGHIJKLMNO");

  OneStation();
  ASSERT_TRUE(OpenReady());
  gpstmcdll::SetProvider(u"NINE CHRS");  // fills the library's buffer: no terminator
  TmcMessageRecord* received = Receive(OnMapTable());
  ASSERT_NE(received, nullptr);
  EXPECT_STREQ(received->name, "NINE CHRS");
  // The station name comes in a buffer of the same size.
  gpstmcdll::SetStationName(u"RADIO 123");
  // Opening has already produced notifications, and the test expects exactly the one from the
  // station notice.
  listener_.notifications.clear();
  gpstmcdll::Post(0x9023, 0, 0);
  Pump();
  ASSERT_EQ(listener_.notifications.size(), 1u);
  EXPECT_EQ(listener_.notifications[0].text, "RADIO 123^n^94.50");
}

TEST_F(TmcReceiverTest, TheSelectionDecidesWhichRecordsABatchDelivers) {
  struct Case {
    std::uint32_t selection;
    const char16_t* mode;
    const char* delivered;  // service keys of the delivered records, "c" for the cancellation
  };
  // Each row queues one record with key 1, one with key 4 and one cancellation. In automatic mode
  // one of the two keys gets through, key 1 for selection 1 and key 4 for selections 0 and 2;
  // manual mode with selection 2 lets both through. The cancellation passes in every row.
  for (const Case& c : {Case{0, u"auto", "4 c"}, Case{1, u"auto", "1 c"}, Case{2, u"auto", "4 c"},
                        Case{2, u"manual", "1 4 c"}}) {
    SCOPED_TRACE(c.selection);
    MakeReceiver();
    OneStation();
    ASSERT_TRUE(OpenReady());
    // Written after the opening: the filter has to follow the present setting, not one remembered
    // from the start.
    WriteNumber(u"RdsTmcSelection", c.selection);
    WriteText(u"RdsTmcMode", c.mode);
    GpsTmcMessage m = OnMapTable();
    m.serviceKind = 0;
    Receive(m);
    m.serviceKind = 2;
    Receive(m);
    gpstmcdll::Post(0x9012, 0x10000 | 4711, 0);  // the location code is the low 16 bits
    Pump();
    // Drops batches that may have been delivered during the pumping, so that the flush below
    // accounts for the only one.
    listener_.batches.clear();
    receiver_->FlushMessages();
    ASSERT_EQ(listener_.batches.size(), 1u);
    std::string keys;
    for (const auto& r : listener_.batches[0]) {
      keys += (keys.empty() ? "" : " ") + (r->withdrawn != 0 ? std::string("c") : std::to_string(r->serviceLevel));
      if (r->withdrawn != 0) {
        EXPECT_EQ(r->loc, 4711);
      }
    }
    EXPECT_EQ(keys, c.delivered);
    // The records that the selection held back are gone as well; they do not wait for a later
    // batch.
    EXPECT_TRUE(receiver_->GetPending().empty());
    receiver_->Close();
  }
}

TEST_F(TmcReceiverTest, DeviceChangesReinitialiseExceptArrivalAndRemoval) {
  MakeReceiver();
  OneStation();
  ASSERT_TRUE(OpenReady());
  struct Case {
    ce::WPARAM change;
    bool reinit;
  };
  // The window message 0x219 is the system's device change notice. Arrival (0x8000) and completed
  // removal (0x8004) are left alone, and the other two values must reinitialise the library.
  for (const Case& c : {Case{0x8000, false}, Case{0x8004, false}, Case{0x0007, true}, Case{0x8001, true}}) {
    SCOPED_TRACE(c.change);
    // The log keeps growing over the rows, so each row compares the count before and after its own
    // notice.
    const std::size_t before = LogLines("ReInit").size();
    gpstmcdll::Post(0x219, c.change, 0);
    Pump();
    EXPECT_EQ(LogLines("ReInit").size() - before, c.reinit ? 1u : 0u);
  }
}

TEST_F(TmcReceiverTest, NotificationsCarryTheirTextsAndHealthValues) {
  MakeReceiver();
  gpstmcdll::SetStations({{945, 4, 5, u"NDR 2"}});
  ASSERT_TRUE(OpenReady());  // the tuner searches and lands on 94.5 MHz
  gpstmcdll::Post(0x9009, 0, 0);  // ready again: the search again, but no second report
  Pump();
  gpstmcdll::Post(0x9010, 0, gpstmcdll::AddMessage(OnMapTable()));
  gpstmcdll::Post(0x9011, 0, gpstmcdll::AddMessage(OnMapTable()));
  Pump();
  // The unknown 7 is reported as TMC health 0. The RDS health is reported times ten, so 3 becomes
  // 30, as the 5 before became 50.
  gpstmcdll::SetHealth(7, 3);  // a TMC health the receiver does not know
  gpstmcdll::Post(0x9001, 0, 0);
  Pump();
  gpstmcdll::Post(0x9002, 0, 0);  // lost
  gpstmcdll::Post(0x9002, 0, 0);  // lost again: no second report
  Pump();
  struct Expected {
    std::int32_t id;
    const char* text;
    std::int32_t tmc;
    std::int16_t rds;
  };
  // The second ready notice repeats the two search reports but not the 7. Health values are zero
  // before the tuner has a station and again after the loss, and the second loss adds no row.
  const Expected expected[] = {
      {7, "", 0, 0},                // ready
      {2, "^n^94.50", 4, 50},       // the search's progress
      {2, "NDR 2^n^94.50", 4, 50},  // the station's name
      {2, "^n^94.50", 4, 50},
      {2, "NDR 2^n^94.50", 4, 50},
      {4, "", 4, 50},
      {5, "", 4, 50},
      {2, "^n^94.50", 0, 30},
      {8, "", 0, 0},
  };
  // Stops the test when the counts differ, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(listener_.notifications.size(), std::size(expected)) << listener_.Ids();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const TmcNotification& n = listener_.notifications[i];
    EXPECT_EQ(n.id, expected[i].id);
    EXPECT_EQ(n.text, expected[i].text);
    EXPECT_EQ(n.tmcHealth, expected[i].tmc);
    EXPECT_EQ(n.rdsHealth, expected[i].rds);
  }
}

// The tick's report names the station only while its RDS is good, and is blank without a station.
TEST_F(TmcReceiverTest, EveryTickReportsTheStation) {
  MakeReceiver();
  gpstmcdll::SetStations({{945, 4, 5, u"NDR 2"}});
  ASSERT_TRUE(OpenReady());
  WriteText(u"RdsTmcMode", u"manual");  // no seek resets the history here
  receiver_->OnTick();
  EXPECT_EQ(listener_.notifications.back().text, "NDR 2^n^94.50");
  // Fills the history with low values while the station itself stays as it was. The name then
  // disappears although the reported RDS health is still 50, so the name depends on the history
  // and not on the present value.
  for (int i = 0; i < 46; ++i) receiver_->SetHistoryValue(i, 10);
  receiver_->OnTick();
  EXPECT_EQ(listener_.notifications.back().text, "^n^94.50");
  EXPECT_EQ(listener_.notifications.back().tmcHealth, 4);
  EXPECT_EQ(listener_.notifications.back().rdsHealth, 50);
  gpstmcdll::Post(0x9002, 0, 0);
  Pump();
  receiver_->OnTick();
  const TmcNotification& lost = listener_.notifications.back();
  EXPECT_EQ(lost.id, 2);
  // Without a station the text is two blanks, not an empty string.
  EXPECT_EQ(lost.text, "  ");
  EXPECT_EQ(lost.tmcHealth, 0);
  EXPECT_EQ(lost.rdsHealth, 0);
}

TEST_F(TmcReceiverTest, TheLastGoodStationIsSavedAtCloseAndTunedAtTheNextReady) {
  MakeReceiver();
  gpstmcdll::SetStations({{945, 4, 5, u"NDR 2"}, {1012, 4, 5, u"MDR"}});
  ASSERT_TRUE(OpenReady());
  EXPECT_EQ(LogLines("ControlTuner").back(), "ControlTuner 32 0") << "no station saved: a search";
  // Moves the tuner without a notice. The close must therefore ask for the frequency of that
  // moment, 1012, instead of saving the 945 found by the search.
  gpstmcdll::SetFrequency(1012);
  receiver_->Close();
  EXPECT_EQ(ReadNumber(u"LastValidRdsTmcStation"), 1012u);
  // A new receiver has no memory of the old one, so the station can only come from the saved
  // setting.
  MakeReceiver();
  ASSERT_TRUE(OpenReady());
  // With a saved station the tuner is sent straight to 1012, where the first opening started a
  // search.
  EXPECT_EQ(LogLines("ControlTuner").back(), "ControlTuner 1 1012");
  EXPECT_EQ(LogLines("SetParam").back(), "SetParam 64 3");
}

TEST_F(TmcReceiverTest, APoorStationIsNotSavedOutsideManualMode) {
  MakeReceiver();
  // TMC health 1 is too low for saving here, although the RDS health is the same 5 as for the
  // stations saved elsewhere.
  gpstmcdll::SetStations({{945, 1, 5, u"WEAK"}});
  ASSERT_TRUE(OpenReady());
  receiver_->Close();
  EXPECT_EQ(ReadNumber(u"LastValidRdsTmcStation"), 0u);
  // Changed between two openings of the same receiver: in manual mode the close saves 945 despite
  // the same poor health.
  WriteText(u"RdsTmcMode", u"manual");
  ASSERT_TRUE(OpenReady());
  receiver_->Close();
  EXPECT_EQ(ReadNumber(u"LastValidRdsTmcStation"), 945u);
}

}  // namespace

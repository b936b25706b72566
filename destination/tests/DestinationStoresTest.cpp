#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/favourites/FavouriteEntry.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/DestinationProperties.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "routing/DestinationRecord.h"
#include "platform/tests/support/SaveFaults.h"
#include "support/FailingVfs.h"

namespace {

namespace props = destination_properties;

DestinationRecord DestinationStoresDestination(const char* name, const char* city, const char* street = "",
                              std::int16_t country = 49) {
  DestinationRecord r;
  r.SetName(name);
  r.SetCity(city);
  r.SetStreet(street);
  r.countryCode = country;
  return r;
}

DestinationRecord Positioned(const char* name, const char* city, double longitude, double latitude, int geocode = 1) {
  DestinationRecord r = DestinationStoresDestination(name, city);
  r.longitude = longitude;
  r.latitude = latitude;
  r.geocodeType = geocode;
  return r;
}

// The save-fault seam on the SQLite file layer: its writes and syncs are the counted calls.
savefaults::FaultSeam VfsSeam(destination_testing::FailingVfs& vfs) {
  return {[&vfs](std::uint64_t call, ce::DWORD, bool once) {
            vfs.FailAt(call == ce::kNoWriteFault ? 0 : static_cast<int>(call), once);
          },
          [&vfs] { vfs.FailAt(0); }, [&vfs] { return static_cast<std::uint64_t>(vfs.Count()); },
          [&vfs](std::uint64_t call, bool midway) { vfs.KillAt(static_cast<int>(call), midway); },
          [&vfs](std::uint64_t call) { return vfs.CallName(static_cast<int>(call)); }};
}

class DestinationStoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::SetACP(ce::kCodePageWesternEurope);
    MountVolume();
  }
  void TearDown() override { UnmountVolume(); }

  void MountVolume() {
    volume_ = std::make_unique<CeDatabaseVolume>(String(u"\\VM.cdb"));
    CeDatabaseVolume::UseForTests(volume_.get());
  }
  void UnmountVolume() {
    CeDatabaseVolume::UseForTests(nullptr);
    volume_.reset();
  }

  // Every record of the store in sort order.
  template <class Store>
  std::vector<DestinationRecord> ReadAll(Store& store) {
    std::vector<DestinationRecord> records;
    store.SetCursor(0);
    DestinationRecord r;
    while (store.ReadNext(r)) records.push_back(r);
    return records;
  }
  template <class Store>
  std::vector<std::string> Names(Store& store) {
    std::vector<std::string> names;
    for (const DestinationRecord& r : ReadAll(store)) names.emplace_back(r.GetName());
    return names;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  CountryAliasTable countries_;
  std::unique_ptr<CeDatabaseVolume> volume_;
};

using Strings = std::vector<std::string>;

TEST_F(DestinationStoresTest, RecentKeepsTheNewestHundredNewestFirst) {
  ASSERT_TRUE(volume_->IsMounted());
  RecentDestinationsDatabase recent(&countries_);
  ASSERT_TRUE(recent.Open());
  for (int i = 0; i < 105; ++i) {
    const std::string name = "Destination " + std::to_string(i);
    ASSERT_TRUE(recent.Add(DestinationStoresDestination(name.c_str(), "Berlin")));
    EXPECT_LE(recent.GetRecordCount(), RecentDestinationsDatabase::kMaxRecords);
    clock_.Advance(1000);
  }
  const Strings names = Names(recent);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "Destination 104");
  EXPECT_EQ(names.back(), "Destination 5");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(names[i], "Destination " + std::to_string(104 - i));
  recent.Close();
  EXPECT_EQ(recent.GetRecordCount(), -1);
  // Across a remount.
  UnmountVolume();
  MountVolume();
  ASSERT_TRUE(recent.Open());
  EXPECT_EQ(recent.GetOpenRecordCount(), 100);
}

TEST_F(DestinationStoresTest, AMatchingRecentDestinationMovesUpOnlyWithALaterStamp) {
  RecentDestinationsDatabase recent(&countries_);
  ASSERT_TRUE(recent.Open());
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("C", "Aachen")));
  clock_.Advance(1000);
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("A", "K\xf6ln", "Ring")));
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("B", "Bonn")));  // same second: the newer record first
  EXPECT_EQ(Names(recent), (Strings{"B", "A", "C"}));

  // Again in the same second: A's fields change, its stamp and its place do not.
  DestinationRecord a = DestinationStoresDestination("A", "K\xf6ln", "Ring");
  a.SetZip("50667");
  ASSERT_TRUE(recent.Add(a));
  EXPECT_EQ(Names(recent), (Strings{"B", "A", "C"}));
  EXPECT_STREQ(ReadAll(recent)[1].GetZip(), "50667");

  // A second later it moves to the top.
  clock_.Advance(1000);
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("A", "K\xf6ln", "Ring")));
  EXPECT_EQ(Names(recent), (Strings{"A", "B", "C"}));
  EXPECT_EQ(recent.GetRecordCount(), 3);

  // The same name in another street, house number or country is another destination.
  clock_.Advance(1000);
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("A", "K\xf6ln", "Weg")));
  DestinationRecord numbered = DestinationStoresDestination("A", "K\xf6ln", "Ring");
  numbered.SetHouseNumber("5");
  ASSERT_TRUE(recent.Add(numbered));
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("A", "K\xf6ln", "Ring", 43)));
  EXPECT_EQ(recent.GetRecordCount(), 6);
}

TEST_F(DestinationStoresTest, RecentRefusesEmptyAndPortalHomeDestinations) {
  RecentDestinationsDatabase recent(&countries_);
  EXPECT_FALSE(recent.Add(DestinationStoresDestination("Closed", "Berlin")));  // a closed store writes nothing
  ASSERT_TRUE(recent.Open());
  const struct {
    const char* what;
    DestinationRecord record;
    bool added;
  } cases[] = {
      {"empty", DestinationStoresDestination("Nothing", ""), false},
      {"portal home", Positioned("Home", "++PORTALHOME++", 7.0, 50.0), false},
      {"position only", Positioned("Point", "", 7.0, 50.0), true},
      {"street only", DestinationStoresDestination("Street", "", "Hauptstra\xdf" "e"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(recent.Add(c.record), c.added);
  }
  EXPECT_EQ(recent.GetRecordCount(), 2);
}

TEST_F(DestinationStoresTest, RecordsRoundTripFieldByField) {
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  DestinationRecord full = Positioned("B\xe4" "ckerei Gro\xdf", "K\xf6ln", 6.95, 50.94, 2);
  full.SetStreet("Hohe Stra\xdf" "e");
  full.SetHouseNumber("12a");
  full.SetZip("50667");
  full.SetOrder1("Nordrhein-Westfalen");
  full.origin = 7;
  full.countryCode = 41;
  ASSERT_TRUE(saved.Add(full));
  ASSERT_TRUE(saved.Add(Positioned("Geocode 0", "Caf\xe9 \xc9lys\xe9" "e", 2.3, 48.8, 0)));
  ASSERT_TRUE(saved.Add(Positioned("Geocode 7", "Paris", 2.3, 48.8, 7)));
  ASSERT_TRUE(saved.Add(DestinationStoresDestination("No position", "Wien", "", 3)));

  const std::vector<DestinationRecord> records = ReadAll(saved);
  ASSERT_EQ(records.size(), 4u);
  const DestinationRecord& r = records[0];
  EXPECT_STREQ(r.GetName(), "B\xe4" "ckerei Gro\xdf");
  EXPECT_STREQ(r.GetCity(), "K\xf6ln");
  EXPECT_STREQ(r.GetStreet(), "Hohe Stra\xdf" "e");
  EXPECT_STREQ(r.GetHouseNumber(), "12a");
  EXPECT_STREQ(r.GetZip(), "50667");
  EXPECT_STREQ(r.GetOrder1(), "Nordrhein-Westfalen");
  EXPECT_EQ(r.countryCode, 41);
  EXPECT_EQ(r.geocodeType, 2);
  EXPECT_DOUBLE_EQ(r.longitude, 6.95);
  EXPECT_DOUBLE_EQ(r.latitude, 50.94);
  EXPECT_EQ(r.origin, 7);

  EXPECT_STREQ(records[1].GetCity(), "Caf\xe9 \xc9lys\xe9" "e");
  EXPECT_EQ(records[1].geocodeType, 0);
  // A geocode type outside 0-2 is stored as 255.0 with its position and reads back as 0.
  EXPECT_EQ(records[2].geocodeType, 0);
  EXPECT_DOUBLE_EQ(records[2].latitude, 48.8);
  // No position: geocode 255 and no coordinates; a country number that is no alias reads as -1.
  EXPECT_EQ(records[3].geocodeType, 255);
  EXPECT_EQ(records[3].latitude, 0.0);
  EXPECT_EQ(records[3].countryCode, -1);
}

TEST_F(DestinationStoresTest, SavedNamesOverwriteByteForByteAndDeleteIgnoringCase) {
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  ASSERT_TRUE(saved.Add(Positioned("Home", "Bonn", 7.1, 50.7)));
  ASSERT_TRUE(saved.Add(DestinationStoresDestination("Work", "K\xf6ln")));
  ASSERT_TRUE(saved.Add(DestinationStoresDestination("home", "Aachen")));  // another byte: another favourite
  EXPECT_EQ(saved.GetRecordCount(), 3);

  // An unresolved "Home" over the one with a position: 255 and no coordinates.
  ASSERT_TRUE(saved.Add(DestinationStoresDestination("Home", "Bonn")));
  EXPECT_EQ(saved.GetRecordCount(), 3);
  std::vector<DestinationRecord> records = ReadAll(saved);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_STREQ(records[0].GetName(), "Home");
  EXPECT_EQ(records[0].geocodeType, 255);
  EXPECT_EQ(records[0].longitude, 0.0);
  EXPECT_EQ(records[0].latitude, 0.0);

  EXPECT_TRUE(saved.DeleteByName(String("HOME")));
  EXPECT_EQ(Names(saved), (Strings{"home", "Work"}));
  EXPECT_TRUE(saved.DeleteByName(String(u"WORK")));
  EXPECT_FALSE(saved.DeleteByName(String("Work")));
  EXPECT_EQ(Names(saved), Strings{"home"});
  EXPECT_EQ(saved.GetOpenRecordCount(), 1);
}

TEST_F(DestinationStoresTest, RecentDeletesOneOrAll) {
  RecentDestinationsDatabase recent(&countries_);
  ASSERT_TRUE(recent.Open());
  for (const char* name : {"A", "B", "C"}) {
    ASSERT_TRUE(recent.Add(DestinationStoresDestination(name, "Berlin")));
    clock_.Advance(1000);
  }
  recent.DeleteAt(1);
  EXPECT_EQ(Names(recent), (Strings{"C", "A"}));
  EXPECT_EQ(recent.GetOpenRecordCount(), 2);
  recent.DeleteAt(5);
  EXPECT_EQ(recent.GetRecordCount(), 2);
  recent.DeleteAll();
  EXPECT_EQ(recent.GetRecordCount(), 0);
  EXPECT_EQ(Names(recent), Strings{});
}

TEST_F(DestinationStoresTest, ATextTooLongForTheReadBufferReadsAsAbsent) {
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  saved.Close();
  // Another program wrote a longer text than the reader's buffer holds.
  ce::CEGUID id = volume_->GetId();
  ce::HANDLE h = ce::CeOpenDatabaseEx(&id, nullptr, SavedDestinationsDatabase::kName, 0, 0, nullptr);
  ASSERT_NE(h, ce::INVALID_HANDLE_VALUE);
  const std::u16string longCity(300, u'x');
  ce::CEPROPVAL values[2] = {};
  values[0].propid = props::kName;
  values[0].val.lpwstr = u"Long";
  values[1].propid = props::kCity;
  values[1].val.lpwstr = longCity.c_str();
  ASSERT_NE(ce::CeWriteRecordProps(h, 0, 2, values), 0u);
  ce::CloseHandle(h);
  ASSERT_TRUE(saved.Open());
  const std::vector<DestinationRecord> records = ReadAll(saved);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].GetName(), "Long");
  EXPECT_STREQ(records[0].GetCity(), "");
  EXPECT_EQ(records[0].origin, 0);  // no origin stored
}

// A write that fails at any point leaves the stores as they were, and the next one succeeds.
TEST_F(DestinationStoresTest, AFailingWriteOrSyncLeavesTheOldRecords) {
  UnmountVolume();
  destination_testing::FailingVfs vfs;
  MountVolume();
  RecentDestinationsDatabase recent(&countries_);
  ASSERT_TRUE(recent.Open());
  ASSERT_TRUE(recent.Add(Positioned("Home", "Bonn", 7.1, 50.7)));
  clock_.Advance(1000);
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("Work", "K\xf6ln")));
  clock_.Advance(1000);

  // How many writes and syncs the Add under test makes: it overwrites "Home" without its position.
  vfs.FailAt(0);
  ASSERT_TRUE(recent.Add(DestinationStoresDestination("Home", "Bonn")));
  const int calls = vfs.Count();
  ASSERT_GT(calls, 1);
  clock_.Advance(1000);
  ASSERT_TRUE(recent.Add(Positioned("Home", "Bonn", 7.1, 50.7)));
  const Strings before = Names(recent);
  ASSERT_EQ(before, (Strings{"Home", "Work"}));

  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE(n);
    clock_.Advance(1000);
    vfs.FailAt(n);
    EXPECT_FALSE(recent.Add(DestinationStoresDestination("Home", "Bonn")));
    EXPECT_TRUE(vfs.Failed());
    vfs.FailAt(0);
    const std::vector<DestinationRecord> records = ReadAll(recent);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].GetName(), "Home");
    EXPECT_EQ(records[0].geocodeType, 1) << "the old record is whole";
    EXPECT_DOUBLE_EQ(records[0].longitude, 7.1);
    // The next Add succeeds, and is undone for the next round by writing the old record back.
    EXPECT_TRUE(recent.Add(DestinationStoresDestination("Next", "Bonn")));
    recent.DeleteAt(0);
  }
  EXPECT_EQ(Names(recent), before);
  recent.Close();
  UnmountVolume();  // before the failing layer goes
}

// A program killed while it adds a destination to a full list leaves only whole records: killed
// before each write and sync of the Add, midway through each write and after it, from the same full
// list each time, the list holds the new destination or not, and never more than one too many.
// The kills land at counted calls of the file layer, so every phase is hit on any machine.
TEST_F(DestinationStoresTest, AProgramKilledWhileAddingLeavesWholeRecords) {
  auto full = [](int i) {
    DestinationRecord r = Positioned(("Name " + std::to_string(i)).c_str(), "Stadt", 7.0 + i, 50.0);
    r.SetStreet("Stra\xdf" "e");
    r.SetZip("12345");
    r.SetHouseNumber("1");
    r.SetOrder1("Land");
    r.origin = 3;
    return r;
  };
  constexpr int kMax = RecentDestinationsDatabase::kMaxRecords;
  UnmountVolume();
  destination_testing::FailingVfs vfs;
  const savefaults::FaultSeam seam = VfsSeam(vfs);
  MountVolume();
  {
    RecentDestinationsDatabase recent(&countries_);
    ASSERT_TRUE(recent.Open());
    for (int i = 0; i < kMax; ++i) {
      clock_.Advance(1000);
      ASSERT_TRUE(recent.Add(full(i)));
    }
    recent.Close();
  }
  UnmountVolume();
  clock_.Advance(1000);
  // The full list as its files hold it, put back before each kill.
  const std::string path = ce::MapDevicePath(u"\\VM.cdb");
  std::string saved;
  {
    std::ifstream in(path, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto restore = [&] {
    std::error_code ignored;
    std::filesystem::remove(path + "-wal", ignored);
    std::filesystem::remove(path + "-shm", ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << saved;
  };
  // The child's own volume and list; it never returns, so they are never freed.
  RecentDestinationsDatabase* child = nullptr;
  auto prepare = [&] {
    CeDatabaseVolume::UseForTests(new CeDatabaseVolume(String(u"\\VM.cdb")));
    child = new RecentDestinationsDatabase(new CountryAliasTable);
    child->Open();
  };
  const DestinationRecord added = full(kMax);
  auto add = [&] { return child->Add(added); };

  // The writes and syncs of the Add, counted in this process from the same full list.
  restore();
  std::vector<std::string> names;
  {
    MountVolume();
    RecentDestinationsDatabase recent(&countries_);
    ASSERT_TRUE(recent.Open());
    vfs.FailAt(0);
    ASSERT_TRUE(recent.Add(added));
    names = savefaults::CountedCallNames(seam);
    recent.Close();
    UnmountVolume();
  }
  ASSERT_FALSE(names.empty());
  // The Add's transactions go to the log, each synced: the new record's, then the oldest one's removal.
  EXPECT_EQ(savefaults::Phases(names),
            (std::vector<std::string>{"write wal", "sync wal", "write wal", "sync wal", "write wal", "sync wal"}));

  std::set<std::pair<bool, int>> found;  // with the new destination or not, and how many
  for (const savefaults::KillPoint& point : savefaults::KillPoints(names)) {
    SCOPED_TRACE("killed " + point.phase);
    restore();
    savefaults::KillChildAt(seam, point, prepare, add);
    MountVolume();
    RecentDestinationsDatabase recent(&countries_);
    ASSERT_TRUE(recent.Open());
    bool hasAdded = false;
    for (const DestinationRecord& r : ReadAll(recent)) {
      SCOPED_TRACE(r.GetName());
      EXPECT_EQ(std::strncmp(r.GetName(), "Name ", 5), 0);
      hasAdded = hasAdded || std::strcmp(r.GetName(), added.GetName()) == 0;
      EXPECT_STREQ(r.GetCity(), "Stadt");
      EXPECT_STREQ(r.GetStreet(), "Stra\xdf" "e");
      EXPECT_STREQ(r.GetZip(), "12345");
      EXPECT_STREQ(r.GetHouseNumber(), "1");
      EXPECT_STREQ(r.GetOrder1(), "Land");
      EXPECT_EQ(r.countryCode, 49);
      EXPECT_EQ(r.geocodeType, 1);
      EXPECT_EQ(r.origin, 3);
    }
    const int count = recent.GetRecordCount();
    EXPECT_GE(count, kMax);
    EXPECT_LE(count, kMax + 1);
    if (!hasAdded) {
      EXPECT_EQ(count, kMax) << "without the new destination the list is as it was";
    }
    if (point.call == 0) {
      EXPECT_TRUE(hasAdded) << "an Add that had ended";
    }
    found.insert({hasAdded, count});
    recent.Close();
    UnmountVolume();
  }
  // The kills found the list as it was, with the new destination beside the oldest (the removal
  // not done yet, for the next Add) and as the Add leaves it.
  EXPECT_EQ(found, (std::set<std::pair<bool, int>>{{false, kMax}, {true, kMax + 1}, {true, kMax}}));
}

// Overwriting a favourite: a failing write or sync, or the program killed while it saves, leaves the
// favourites as they were or as saved.
TEST_F(DestinationStoresTest, EveryFaultAndKillDuringASaveKeepsTheOldOrTheNewFavourites) {
  auto favouritesText = [&](SavedDestinationsDatabase& saved) {
    std::string text;
    for (const DestinationRecord& r : ReadAll(saved)) {
      text += std::string(r.GetName()) + "|" + r.GetCity() + "|" + std::to_string(r.longitude) + "\n";
    }
    return text;
  };
  UnmountVolume();
  {
    destination_testing::FailingVfs vfs;
    MountVolume();
    SavedDestinationsDatabase saved(&countries_);
    ASSERT_TRUE(saved.Open());
    ASSERT_TRUE(saved.Add(Positioned("Work", "K\xf6ln", 6.9, 50.9)));
    savefaults::SaveSubject subject;
    subject.seam = VfsSeam(vfs);
    subject.restore = [&] { ASSERT_TRUE(saved.Add(Positioned("Home", "Bonn", 7.1, 50.7))); };
    subject.save = [&] { return saved.Add(Positioned("Home", "Berlin", 13.4, 52.5)); };
    subject.read = [&] { return favouritesText(saved); };
    savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
    saved.Close();
    UnmountVolume();  // before the failing layer goes
  }

  // No connection crosses the fork: each save and each look mounts the volume for itself.
  auto withFavourites = [&](const std::function<bool(SavedDestinationsDatabase&)>& use) {
    MountVolume();
    bool ok = false;
    {
      SavedDestinationsDatabase saved(&countries_);
      ok = saved.Open() && use(saved);
      saved.Close();
    }
    UnmountVolume();
    return ok;
  };
  auto saveHome = [&](const char* city, double longitude) {
    return withFavourites([&](SavedDestinationsDatabase& saved) { return saved.Add(Positioned("Home", city, longitude, 52.0)); });
  };
  destination_testing::FailingVfs vfs;
  savefaults::SaveSubject subject;
  subject.seam = VfsSeam(vfs);
  subject.restore = [&] { ASSERT_TRUE(saveHome("Bonn", 7.1)); };
  subject.save = [&] { return saveHome("Berlin", 13.4); };
  subject.read = [&] {
    std::string text;
    withFavourites([&](SavedDestinationsDatabase& saved) {
      text = favouritesText(saved);
      return true;
    });
    return text;
  };
  // The favourite's transaction goes to the log, then the closing checkpoint writes the log
  // back into the database file.
  savefaults::ExpectKillsKeepOldOrNew(subject, {"write wal", "sync wal", "write wal", "sync wal", "write main", "sync main"});
}

// A favourite saved over another (renamed, or under its own name with a new place or in another
// letter case) takes the old one's place in one write: whichever write or sync fails, on a full
// disk or once, the favourites are as they were or as saved, and a save that reports success has
// stored the new one. A save that deleted the old favourite first lost it when the new one could
// not be written, and reported success all the same.
TEST_F(DestinationStoresTest, AFavouriteSavedOverAnotherIsKeptUntilTheNewOneIsWritten) {
  struct Case {
    const char* what;
    bool rename;
    const char* name;
    const char* city;
  };
  const Case cases[] = {
      {"renamed", true, "House", "Bonn"},
      {"a new place under the same name", false, "Home", "Berlin"},
      {"the same name in another letter case", false, "HOME", "Bonn"},
  };
  const DestinationRecord home = Positioned("Home", "Bonn", 7.1, 50.7);
  UnmountVolume();
  destination_testing::FailingVfs vfs;
  MountVolume();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    savefaults::SaveSubject subject;
    subject.seam = VfsSeam(vfs);
    subject.restore = [&] {
      SavedDestinationsDatabase saved(&countries_);
      ASSERT_TRUE(saved.Open());
      for (const std::string& name : Names(saved)) ASSERT_TRUE(saved.DeleteByName(String(name.c_str())));
      ASSERT_TRUE(saved.Add(home));
      ASSERT_TRUE(saved.Add(Positioned("Work", "K\xf6ln", 6.9, 50.9)));
      saved.Close();
    };
    subject.save = [&] {
      FavouriteEntry entry;
      entry.SetAliasTables(&countries_, nullptr);
      entry.LoadFavourite(home);
      entry.GetRecord().SetCity(c.city);
      entry.SetRenameMode(c.rename);
      entry.SetName(c.name);
      entry.SetSaveInhibited(false);
      return entry.Save();
    };
    subject.read = [&] {
      SavedDestinationsDatabase saved(&countries_);
      if (!saved.Open()) return std::string("(does not open)");
      std::string text;
      for (const DestinationRecord& r : ReadAll(saved)) text += std::string(r.GetName()) + "|" + r.GetCity() + "\n";
      saved.Close();
      return text;
    };
    savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  }
  UnmountVolume();  // before the failing layer goes
}

TEST_F(DestinationStoresTest, AVolumeFileThatCannotBeReadIsKeptAsideAndReplaced) {
  UnmountVolume();
  const std::string path = ce::MapDevicePath(u"\\VM.cdb");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(3000, '\x5a');
  MountVolume();
  EXPECT_TRUE(volume_->IsMounted());
  EXPECT_EQ(std::filesystem::file_size(path + ".bad"), 3000u);
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  EXPECT_TRUE(saved.Add(DestinationStoresDestination("Fresh", "Bonn")));
}

TEST_F(DestinationStoresTest, WithoutAVolumeTheStoresLiveInTheObjectStore) {
  UnmountVolume();
  volume_ = std::make_unique<CeDatabaseVolume>(String(u"\\No such folder\\VM.cdb"));
  CeDatabaseVolume::UseForTests(volume_.get());
  EXPECT_FALSE(volume_->IsMounted());
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  EXPECT_TRUE(saved.Add(DestinationStoresDestination("In memory", "Bonn")));
  EXPECT_EQ(Names(saved), Strings{"In memory"});
  EXPECT_TRUE(saved.DeleteByName(String("in MEMORY")));
}

// The program's own volume, which the stores use when no test volume is set: it lasts one run of
// the program. A later run on another device (the whole-program tests run several in one process)
// mounts that device's file instead of going on with the previous device's destinations; a run on
// the same device finds what the previous run stored.
TEST(DestinationStoresProgramVolumeTest, AReleasedVolumeIsMountedAnewOnTheDeviceOfTheNextRun) {
  ce::TestClock clock;
  CountryAliasTable countries;
  CeDatabaseVolume::ReleaseInstance();
  auto recentCount = [&countries] {
    RecentDestinationsDatabase recent(&countries);
    const int count = recent.Open() ? recent.GetRecordCount() : -1;
    recent.Close();
    CeDatabaseVolume::ReleaseInstance();
    return count;
  };
  {
    ce::TestDeviceRoot first;
    RecentDestinationsDatabase recent(&countries);
    ASSERT_TRUE(recent.Open());
    ASSERT_TRUE(recent.Add(DestinationStoresDestination("Bahnhof", "Neubrandenburg")));
    recent.Close();
    EXPECT_TRUE(CeDatabaseVolume::Instance().IsMounted());
    CeDatabaseVolume::ReleaseInstance();
    EXPECT_EQ(recentCount(), 1) << "the same device, a new run";
  }
  ce::TestDeviceRoot second;
  EXPECT_EQ(recentCount(), 0) << "another device";
}

}  // namespace

// Two map regions on one device: the Neubrandenburg extract compiled for world region 0 and the
// Liechtenstein extract for world region 1, both in the program's MapRegions folder.
//
// The engine host lists both files for the on-board map screen (names, sizes, identifications),
// and the engine opens the region its preference names. VelomarApp, headless at 480 x 272 on
// the default device image, lists both regions on its region screen with the active one selected;
// choosing the other and confirming the restart ends the program with 99, and the restarted
// program opens the other region. Confirming the region screen unchanged ends nothing and goes
// back to the map; the script opens the region screen again, with the same selection, goes on to
// the on-board map list, chooses a file and confirms it. Two maps of one region: the map confirmed
// on the on-board map list is the one the next start routes and draws on. The screens are kept
// in the build folder for people to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/SettingsStoreAccess.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "navengine/NavEngine.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "search/SearchServiceHolder.h"
#include "settings/SettingsScreens.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/DeviceProcesses.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kFirst[] = "neubrandenburg-2016.osm.bz2";
constexpr char kSecond[] = "liechtenstein-2013-08-03.osm.pbf";
constexpr char16_t kGuidance[] = u"Wendra_Guidance";
constexpr char16_t kCommon[] = u"CommonSettings";

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Values of the image's settings.
struct ImageValues {
  std::u16string regionList;
  std::uint32_t preferredRegion = 999;
};
ImageValues ReadImageValues(const fs::path& image) {
  ImageValues values;
  WriteImageSettings(image, [&](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    settings.ReadString(kCommon, u"NavDataInputList", values.regionList, u"(none)");
    settings.ReadDword(kGuidance, u"PreferredWorldRegion", values.preferredRegion, 999);
    return true;
  });
  return values;
}

bool WaitFor(const fs::path& file, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class MapRegionsEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    first_ = new CompiledExtract(CompileExtract(kFirst, 0));
    second_ = new CompiledExtract(CompileExtract(kSecond, 1));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-regions-e2e-" + std::to_string(getpid())));
    if (first_->bytes.empty() || second_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, first_->bytes);
    WriteFile(*image_ / "Storage" / "Velomar" / "MapRegions" / "liechtenstein.psf", second_->bytes);
    // Both regions were there at the previous start, Neubrandenburg's the active one: no initial
    // region screen is due.
    imageMade_ = imageMade_ && WriteImageSettings(*image_, [](SettingsStore& store) {
                   SettingsStoreAccess settings(&store);
                   return settings.WriteString(kCommon, u"NavDataInputList", u"0,0;1,0;") &&
                          settings.WriteDword(kGuidance, u"PreferredWorldRegion", 0) &&
                          settings.WriteDword(kGuidance, u"PreferredVehicleType", 0);
                 });
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete first_;
    delete second_;
  }
  void SetUp() override {
    ASSERT_TRUE(first_->error.empty()) << first_->error;
    ASSERT_TRUE(second_->error.empty()) << second_->error;
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  // A copy of the image for one run.
  static fs::path CopyImage(const std::string& name) {
    const fs::path root = image_->string() + "-" + name;
    fs::remove_all(root);
    fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return root;
  }
  static void Keep(const fs::path& root, const std::vector<std::string>& files) {
    const fs::path kept = BesideTestProgram("regions-e2e-screens");
    fs::create_directories(kept);
    for (const std::string& file : files) {
      if (fs::exists(root / file)) fs::copy_file(root / file, kept / file, fs::copy_options::overwrite_existing);
    }
  }

  static CompiledExtract* first_;
  static CompiledExtract* second_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* MapRegionsEndToEndTest::first_ = nullptr;
CompiledExtract* MapRegionsEndToEndTest::second_ = nullptr;
fs::path* MapRegionsEndToEndTest::image_ = nullptr;
bool MapRegionsEndToEndTest::imageMade_ = false;

// The engine host over the two files, with either region preferred: the on-board map list holds
// both files whichever region is open, and the engine opens the preferred region.
TEST_F(MapRegionsEndToEndTest, TheHostListsBothFilesAndTheEngineOpensThePreferredRegion) {
  struct Case {
    std::uint32_t preferred;
    std::vector<int> pairs;
    const char* identification;
  };
  const Case cases[] = {{0, {0, 0, 1, 0}, "NEUBRANDENBURG_2016"}, {1, {1, 0, 0, 0}, "LIECHTENSTEIN_2013"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferred);
    ce::TestDeviceRoot root;
    ce::CreateDirectory(u"\\Nav", nullptr);
    ce::CreateDirectory(u"\\Nav\\MapRegions", nullptr);
    ce::AddStorageCard(u"SD");
    WriteFile(ce::MapDevicePath(u"\\Nav\\MapRegions\\neubrandenburg.psf"), first_->bytes);
    WriteFile(ce::MapDevicePath(u"\\Nav\\MapRegions\\liechtenstein.psf"), second_->bytes);
    MemorySettings settings;
    settings.numbers[{kGuidance, u"PreferredWorldRegion"}] = c.preferred;
    settings.numbers[{kGuidance, u"PreferredVehicleType"}] = 0;
    NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
    ASSERT_TRUE(host.Create());
    NavEngine* engine = host.GetEngine();
    ASSERT_NE(engine, nullptr);

    struct File {
      std::string name;
      std::uint32_t size;
      std::string identification;
      bool operator==(const File&) const = default;
    };
    std::vector<File> files;
    {
      GuidanceInfo* guidance = engine->GetGuidanceInfo();
      ScopedLock hold(guidance->lock);
      for (int i = 0; i < guidance->mapFiles.GetCount(); ++i) {
        const MapFileInfo* file = guidance->mapFiles.GetAt(i);
        files.push_back({file->GetName(), file->GetSize(), file->GetSecondName()});
      }
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "liechtenstein.psf");
    EXPECT_EQ(files[0].size, second_->bytes.size());
    EXPECT_EQ(files[0].identification, "LIECHTENSTEIN_2013");
    EXPECT_EQ(files[1].name, "neubrandenburg.psf");
    EXPECT_EQ(files[1].size, first_->bytes.size());
    EXPECT_EQ(files[1].identification, "NEUBRANDENBURG_2016");

    std::vector<int> pairs;
    engine->GetSearchService()->GetRegionVehiclePairs(pairs);
    EXPECT_EQ(pairs, c.pairs);
    // What the about screen names.
    EXPECT_EQ(AboutArea::MapIdentification(engine->GetSearchService()), c.identification);
    host.Stop();
  }
}

// The steps at 480 x 272: the main menu's settings button, the start page's "More settings" tile,
// the second page's map region tile; on the region screen the rows of its list and its buttons.
struct Tap {
  int x, y;
};
constexpr Tap kSettings{360, 244};
constexpr Tap kMapTab{280, 244};
constexpr Tap kMoreSettings{416, 124};
constexpr Tap kRegionsTile{298, 43};
constexpr Tap kAboutTile{298, 124};
constexpr Tap kRow0{176, 48};
constexpr Tap kRow1{176, 68};
constexpr Tap kChoose{406, 60};    // "Choose", "Restart now", "Use map"
constexpr Tap kMapFiles{406, 120};
constexpr Tap kYes{420, 192};

std::string Taps(std::initializer_list<Tap> taps) {
  std::string text;
  for (const Tap& tap : taps) text += "tap " + std::to_string(tap.x) + " " + std::to_string(tap.y) + "\nwait 500\n";
  return text;
}

TEST_F(MapRegionsEndToEndTest, ChoosingTheOtherRegionRestartsTheProgramOnIt) {
  const fs::path root = CopyImage("change");
  const fs::path scripts = root / "scripts";
  fs::create_directories(scripts);
  auto shot = [&](const char* name) { return "idle\nshot " + (root / name).string() + "\n"; };
  // Neubrandenburg (0, 0) is the first row and active; Liechtenstein (1, 0) the second.
  std::ofstream(scripts / "VelomarApp.1.script")
      << "wait 1\nwait 2000\n" << Taps({kSettings, kMoreSettings, kRegionsTile}) << shot("regions.png")
      << Taps({kRow1}) << shot("regions-chosen.png") << Taps({kChoose}) << shot("restart.png") << Taps({kChoose})
      << "wait 3000\nquit 1\n";
  std::ofstream(scripts / "VelomarApp.2.script")
      << "wait 1\nwait 2000\n" << Taps({kSettings, kAboutTile}) << shot("about-after.png") << "quit\n";
  const fs::path errors = root / "errors.txt";
  const std::string device = DeviceNamespace("vreg", "change");
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--scripts", scripts.string()},
                              {device}, 240, errors);
  EXPECT_EQ(code, 99) << FileText(errors);
  EXPECT_TRUE(WaitFor(root / "about-after.png", 120)) << "the restarted program ran its script: " << FileText(errors);
  // The restarted program writes its settings and its last errors as it ends, whenever that is.
  for (int i = 0; i < 600 && DeviceProcessRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(DeviceProcessRuns(device)) << "the restarted program did not end";
  EXPECT_EQ(FileText(errors).find("Sanitizer"), std::string::npos) << FileText(errors);

  Picture regions, chosen, restart;
  ASSERT_TRUE(regions.Read(root / "regions.png"));
  ASSERT_TRUE(chosen.Read(root / "regions-chosen.png"));
  ASSERT_TRUE(restart.Read(root / "restart.png"));
  // The selection moved from the first row to the second; the restart screen replaced the list.
  EXPECT_GT(chosen.Differences(regions, 16, 38, 320, 20), 0);
  EXPECT_GT(chosen.Differences(regions, 16, 58, 320, 20), 0);
  EXPECT_GT(restart.Differences(chosen, 0, 0, 480, 168), 0);

  const ImageValues values = ReadImageValues(root);
  EXPECT_EQ(values.regionList, u"0,0;1,0;") << "the recorded regions are the maps', not the choice";
  EXPECT_EQ(values.preferredRegion, 1u);
  Keep(root, {"regions.png", "regions-chosen.png", "restart.png", "about-after.png"});
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

TEST_F(MapRegionsEndToEndTest, KeepingTheRegionGoesOnAndTheMapFileListHandsItsChoiceOn) {
  const fs::path root = CopyImage("keep");
  const fs::path script = root / "keep.script";
  auto shot = [&](const char* name) { return "idle\nshot " + (root / name).string() + "\n"; };
  std::ofstream(script) << "wait 1\nwait 2000\n" << Taps({kSettings, kMoreSettings, kRegionsTile})
                        << shot("regions-kept.png") << Taps({kChoose}) << shot("regions-confirmed.png")
                        << Taps({kMapTab}) << shot("map-tab.png") << Taps({kSettings, kMoreSettings, kRegionsTile})
                        << shot("regions-again.png")
                        << Taps({kMapFiles}) << shot("mapfiles.png") << Taps({kRow1}) << shot("mapfiles-chosen.png")
                        << Taps({kChoose}) << shot("mapfile-confirm.png") << Taps({kYes}) << shot("mapfiles-back.png")
                        << "quit\n";
  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", script.string()},
                              {DeviceNamespace("vreg", "keep")}, 240, errors);
  EXPECT_EQ(code, 0) << "the unchanged choice ended nothing: " << FileText(errors);
  EXPECT_EQ(FileText(errors).find("Sanitizer"), std::string::npos) << FileText(errors);

  Picture kept, confirmed, mapTab, again, files, chosen, confirm, back;
  ASSERT_TRUE(kept.Read(root / "regions-kept.png"));
  ASSERT_TRUE(confirmed.Read(root / "regions-confirmed.png"));
  ASSERT_TRUE(mapTab.Read(root / "map-tab.png"));
  ASSERT_TRUE(again.Read(root / "regions-again.png"));
  ASSERT_TRUE(files.Read(root / "mapfiles.png"));
  ASSERT_TRUE(chosen.Read(root / "mapfiles-chosen.png"));
  ASSERT_TRUE(confirm.Read(root / "mapfile-confirm.png"));
  ASSERT_TRUE(back.Read(root / "mapfiles-back.png"));
  // The map's menu and the bar below it (from y 168) as the map tab shows them; the region list
  // (at 16, 38, 320 x 122) as it was: the buttons show the tap.
  EXPECT_GT(confirmed.Differences(kept, 16, 38, 320, 122), 0) << "the region screen closed";
  EXPECT_EQ(confirmed.Differences(mapTab, 0, 168, 480, 104), 0) << "back on the map";
  EXPECT_EQ(again.Differences(kept, 16, 38, 320, 122), 0) << "the region screen again, nothing changed";
  EXPECT_GT(files.Differences(again, 0, 0, 480, 168), 0) << "the map file list opened";
  EXPECT_GT(chosen.Differences(files, 16, 58, 320, 20), 0) << "the second file chosen";
  EXPECT_GT(confirm.Differences(chosen, 0, 0, 480, 216), 0) << "the confirmation opened";
  // The two rows alone, the chosen one (from y 59) inside the focus frame that surrounded it when
  // it was tapped (its lines at y 62 and 75, x 19 and 332): the list lost that focus.
  EXPECT_EQ(back.Differences(chosen, 20, 42, 300, 20), 0) << "back on the list, the first row as it was";
  EXPECT_EQ(back.Differences(chosen, 20, 63, 300, 12), 0) << "back on the list, the choice kept";
  EXPECT_GT(chosen.Differences(back, 19, 62, 314, 14), 0) << "the tapped list's frame round the chosen row";

  const ImageValues values = ReadImageValues(root);
  EXPECT_EQ(values.regionList, u"0,0;1,0;");
  EXPECT_EQ(values.preferredRegion, 0u);
  Keep(root, {"regions-kept.png", "regions-confirmed.png", "map-tab.png", "regions-again.png", "mapfiles.png",
              "mapfiles-chosen.png", "mapfile-confirm.png", "mapfiles-back.png"});
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// Two compiled maps of one world region: the Neubrandenburg extract ("neubrandenburg.psf") and
// the Liechtenstein extract ("vaduz.psf", listed second), both for region 0. While no map is
// chosen the engine uses both, and the about screen names the first. The program chooses the
// second file on the on-board map list and confirms it; at its next start it uses that map alone:
// the about screen names it, and a route from Vaduz to Schaan is found on it.
// A car standing in Vaduz (47.1410 N, 9.5215 E), one fix a second.
void WriteVaduzFixes(const fs::path& file) {
  std::ofstream log(file);
  for (int second = 0; second < 60; ++second) {
    log << "$GPRMC,1200" << (second < 10 ? "0" : "") << second << ".00,A,4708.4600,N,00931.2900,E,0.0,0.0,010524,,,A\n";
  }
}

TEST(OnBoardMapEndToEndTest, TheConfirmedMapIsTheOneTheNextStartRoutesAndDrawsOn) {
  constexpr Tap kAboutBack{412, 191};  // the about screen's "Back" to the settings' start page
  const CompiledExtract first = CompileExtract("neubrandenburg-2016.osm.bz2", 0);
  const CompiledExtract second = CompileExtract("liechtenstein-2013-08-03.osm.pbf", 0);
  ASSERT_TRUE(first.error.empty()) << first.error;
  ASSERT_TRUE(second.error.empty()) << second.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-onboard-map-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, first.bytes));
  std::ofstream(root / "Storage" / "Velomar" / "MapRegions" / "vaduz.psf", std::ios::binary)
      .write(reinterpret_cast<const char*>(second.bytes.data()), static_cast<std::streamsize>(second.bytes.size()));
  // Both files serve region (0, 0), which was the one region at the previous start: no region
  // screen is due at the start.
  ASSERT_TRUE(WriteImageSettings(root, [](SettingsStore& store) {
    return SettingsStoreAccess(&store).WriteString(u"CommonSettings", u"NavDataInputList", u"0,0;");
  }));
  const fs::path fixes = root / "vaduz.nmea";
  WriteVaduzFixes(fixes);
  const fs::path scripts = root / "scripts";
  fs::create_directories(scripts);
  auto shot = [&](const char* name) { return "idle\nshot " + (root / name).string() + "\n"; };
  std::ofstream(scripts / "VelomarApp.1.script")
      << "wait 1\nwait 2000\n" << Taps({kSettings, kAboutTile}) << shot("about-before.png")
      << Taps({kAboutBack, kMoreSettings, kRegionsTile, kMapFiles}) << shot("mapfiles.png")
      << Taps({kRow1}) << shot("mapfiles-chosen.png") << Taps({kChoose}) << shot("mapfile-confirm.png")
      << Taps({kYes}) << shot("mapfiles-back.png") << "quit\n";
  const fs::path guidance = root / "guidance.txt";
  std::ofstream(scripts / "VelomarApp.2.script")
      << "wait 1\nwait 2000\n" << Taps({kSettings, kAboutTile}) << shot("about-after.png")
      << "tap 280 244\nwait 500\ndrive " << fixes.string() << "\nwait 5000\nroute 47.1650 9.5090\nwait 20000\n"
      << "guidance " << guidance.string() << "\n" << shot("map-after.png") << "quit\n";

  const std::string program = (root / "Storage" / "Velomar" / "VelomarApp.exe").string();
  const fs::path errors = root / "errors.txt";
  for (const char* run : {"1", "2"}) {
    SCOPED_TRACE(run);
    const fs::path script = scripts / (std::string("VelomarApp.") + run + ".script");
    const int code = RunProgram({program, "--root", root.string(), "--screen", "480x272", "--headless", "--script",
                                 script.string()},
                                {DeviceNamespace("vonboard", run)}, 240, errors);
    ASSERT_EQ(code, 0) << FileText(errors);
    EXPECT_EQ(FileText(errors).find("Sanitizer"), std::string::npos) << FileText(errors);
  }

  std::u16string chosen;
  WriteImageSettings(root, [&](SettingsStore& store) {
    return SettingsStoreAccess(&store).ReadString(u"Wendra_Guidance", u"PreferredMapFile", chosen, u"(none)");
  });
  EXPECT_EQ(chosen, u"LIECHTENSTEIN_2013") << "the second row is the Liechtenstein file";

  // The route from Vaduz was found on the chosen map and handed to the guidance (request state 6).
  const std::string line = FileText(guidance);
  EXPECT_NE(line.find("request-state=6"), std::string::npos) << line;

  // The about screen's version text names the first map in use: Neubrandenburg before the choice,
  // Liechtenstein after it.
  Picture before, after;
  ASSERT_TRUE(before.Read(root / "about-before.png"));
  ASSERT_TRUE(after.Read(root / "about-after.png"));
  EXPECT_GT(after.Differences(before, 0, 0, 480, 216), 0);

  const fs::path kept = BesideTestProgram("onboard-map-e2e-screens");
  fs::create_directories(kept);
  for (const char* file : {"about-before.png", "mapfiles.png", "mapfiles-chosen.png", "mapfile-confirm.png",
                           "mapfiles-back.png", "about-after.png", "map-after.png", "guidance.txt"}) {
    if (fs::exists(root / file)) fs::copy_file(root / file, kept / file, fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace

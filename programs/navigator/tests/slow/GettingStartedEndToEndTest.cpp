// The getting-started pages through the whole device: VelomarApp headless at 480 x 272 on a fresh
// copy of the default device image with the Neubrandenburg map, its position equipment configured
// but neither the agreement accepted nor the getting-started question answered, and the real
// IntroViewer in its program folder. Accepting the agreement and answering the question with yes
// starts the viewer, which shows the welcome page in the navigator's language, pages to the last
// page and ends on Exit. The viewer marks the pages as seen in the navigator's own settings (the
// registry and its "Velomar.reg"), where the agreement of the same start survives, and the next
// navigator start asks nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/SettingsStoreAccess.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kGettingStartedCommon[] = u"CommonSettings";
// Taps of the default skin at 480 x 272: the agreement's "Next" and the question's "yes"; the
// viewer's page buttons.
constexpr char kGettingStartedAccept[] = "tap 420 192\nidle\n";
constexpr char kGettingStartedYes[] = "tap 420 136\nidle\n";
constexpr char kViewerNext[] = "tap 300 248\nidle\n";
constexpr char kViewerExit[] = "tap 420 248\nidle\n";

std::string GettingStartedFileText(const fs::path& file) {
  std::string text;
  for (char c : FileText(file)) {
    if (c != '\0') text.push_back(c);
  }
  return text;
}

TEST(GettingStartedEndToEnd, TheQuestionStartsTheViewerWhichMarksThePagesSeen) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2", 0);
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-getting-started-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes, false));
  const fs::path program = root / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_INTRO_VIEWER, program / "IntroViewer.exe");
  // The equipment a set-up device has; the agreement and the question are still due.
  ASSERT_TRUE(WriteImageSettings(root, [](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    return settings.WriteDword(u"PosEquipmentConfig", u"PosEquipment", 3) &&
           settings.WriteDword(u"PosEquipmentConfig", u"00000003-Id", 7450) &&
           settings.WriteString(u"PosEquipmentConfig", u"00000003-OptionalName", u"") &&
           settings.WriteString(u"PosEquipmentConfig", u"00000003-SettingsString", u"1");
  }));

  const fs::path scripts = root / "scripts";
  fs::create_directories(scripts);
  auto shot = [&](const std::string& name) { return "idle\nshot " + (root / (name + ".png")).string() + "\n"; };
  std::ofstream(scripts / "VelomarApp.1.script") << "wait 1\nwait 2000\n" << shot("agreement") << kGettingStartedAccept
                                                 << shot("question") << kGettingStartedYes << "wait 1000\nidle\nquit\n";
  {
    std::ofstream viewer(scripts / "IntroViewer.1.script");
    viewer << "wait 1\n" << shot("welcome");
    for (int page = 2; page <= 7; ++page) viewer << kViewerNext;
    viewer << shot("last") << kViewerExit << "wait 500\nquit\n";
  }
  std::ofstream(scripts / "VelomarApp.2.script") << "wait 1\nwait 2000\n" << shot("next-start") << "quit\n";

  const std::string velomar = (program / "VelomarApp.exe").string();
  const std::vector<std::string> options{"--root", root.string(), "--screen", "480x272", "--headless", "--scripts",
                                         scripts.string()};
  std::vector<std::string> first{velomar};
  first.insert(first.end(), options.begin(), options.end());
  EXPECT_EQ(RunProgram(first, {DeviceNamespace("vgetting", "first")}, 240, root / "first.errors.txt"), 0)
      << FileText(root / "first.errors.txt");
  // The viewer runs on after the navigator: it is done when it has saved the settings file.
  const fs::path settingsFile = root / "Storage" / "Settings" / "Navigation" / "Velomar.reg";
  const std::string seen = "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\Help]\r\n\"GettingStarted\"=dword:00000001";
  bool viewerDone = false;
  for (int i = 0; i < 300 && !viewerDone; ++i) {
    viewerDone = fs::exists(root / "last.png") && GettingStartedFileText(settingsFile).find(seen) != std::string::npos;
    if (!viewerDone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const fs::path kept = BesideTestProgram("getting-started");
  fs::create_directories(kept);
  for (const char* name : {"agreement", "question", "welcome", "last"}) {
    if (fs::exists(root / (std::string(name) + ".png"))) {
      fs::copy_file(root / (std::string(name) + ".png"), kept / (std::string(name) + ".png"),
                    fs::copy_options::overwrite_existing);
    }
  }
  ASSERT_TRUE(viewerDone) << GettingStartedFileText(settingsFile);

  // The welcome page in the navigator's language (English), as the viewer's own run draws it.
  EXPECT_EQ(CheckShotAgainstGolden(root / "welcome.png", "intro-welcome-480x272.png", {},
                                   fs::path(VELOMAR_SOURCE_DIR) / "programs" / "intro" / "tests" / "data"),
            "");
  Picture welcome, last;
  ASSERT_TRUE(welcome.Read(root / "welcome.png"));
  ASSERT_TRUE(last.Read(root / "last.png"));
  EXPECT_GT(last.Differences(welcome, 0, 0, 480, 272), 0);

  // The flag in the registry and the file; the agreement of the same start is still there.
  const std::string file = GettingStartedFileText(settingsFile);
  EXPECT_NE(file.find("\"AcceptedEula\"=dword:00000001"), std::string::npos) << file;
  std::uint32_t accepted = 0, gettingStarted = 0;
  ASSERT_TRUE(WriteImageSettings(root, [&](SettingsStore& store) {
    SettingsStoreAccess settings(&store);
    settings.ReadDword(kGettingStartedCommon, u"AcceptedEula", accepted, 0);
    settings.ReadDword(u"Help", u"GettingStarted", gettingStarted, 0);
    return true;
  }));
  EXPECT_EQ(accepted, 1u);
  EXPECT_EQ(gettingStarted, 1u);

  // The next start shows the main menu without a question.
  std::vector<std::string> second{velomar};
  second.insert(second.end(), options.begin(), options.end());
  EXPECT_EQ(RunProgram(second, {DeviceNamespace("vgetting", "second")}, 240, root / "second.errors.txt"), 0)
      << FileText(root / "second.errors.txt");
  Picture question, next;
  ASSERT_TRUE(question.Read(root / "question.png"));
  ASSERT_TRUE(next.Read(root / "next-start.png"));
  EXPECT_GT(next.Differences(question, 0, 0, 480, 168), 0) << "no question above the main menu";
  fs::remove_all(root);
}

}  // namespace

/*
 * Runs application objects from construction to exit on a simulated device and checks what they
 * publish to the rest of the program. Constructing an Application makes Instance() answer,
 * InitInstance brings the AppServices, Init on these picks the settings folder and loads the
 * settings, Shutdown saves the settings and deletes the services, and ExitInstance takes
 * AppServices away again. Module path, device configuration and service factories are
 * process-wide, so the fixture puts them back after each test. Tests that need files work on a
 * TestDeviceRoot of their own.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/FileSystem.h"
#include "foundation/PortList.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "support/FakeSkinToolkit.h"
#include "support/FakeSoundManager.h"

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On a device without flash folders the settings folder is derived from the folder of this
    // path; the last row of the settings-folder table relies on it.
    ce::SetModulePath(u"\\Program Files\\Velomar\\Velomar.exe");
    ce::SetDeviceConfig(ce::DeviceConfig{});
  }
  void TearDown() override {
    ce::SetModulePath(u"");
    ce::ResetDeviceConfig();
    // A factory left installed would serve later tests too, and the objects made by the factories
    // below write through g_deleted, which is null again once their test has ended.
    AppServices::SetSoundManagerFactory(nullptr);
    AppServices::SetCommSettingsFactory(nullptr);
  }

  // The parent folder must exist before the call. The file stays empty, because the choice of the
  // settings folder asks only whether it is there.
  static void MakeFile(const char16_t* devicePath) {
    ce::HANDLE file = ce::CreateFile(devicePath, ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE) << String(devicePath);
    ce::CloseHandle(file);
  }
  // Makes one level at a time, so a parent goes first. The result is ignored, and a folder that
  // exists already does no harm.
  static void MakeFolder(const char16_t* devicePath) { ce::CreateDirectory(devicePath, nullptr); }
};

TEST_F(ApplicationTest, ApplicationOwnsItsServicesAndIsReachableEverywhere) {
  EXPECT_EQ(Application::Instance(), nullptr);
  EXPECT_EQ(AppServices::Get(), nullptr);
  {
    Application application;
    EXPECT_EQ(Application::Instance(), &application);
    // The constructor registers only the application itself; the services do not exist before
    // InitInstance.
    EXPECT_EQ(AppServices::Get(), nullptr);
    ASSERT_TRUE(application.InitInstance());
    ASSERT_NE(AppServices::Get(), nullptr);
    EXPECT_EQ(AppServices::Get(), application.GetServices());
    EXPECT_NE(AppServices::Get()->GetFileHelper(), nullptr);

    // Not skinned: the skin accessors answer nothing.
    EXPECT_EQ(GetSkinManager(), nullptr);
    EXPECT_EQ(SkinManager::Instance(), nullptr);
    EXPECT_EQ(GetDefaultKeys(), nullptr);
    EXPECT_EQ(GetFocusRenderer(), nullptr);

    // The services go at this call, while the application object lives on until the end of the
    // block and Instance() is cleared by its destructor.
    application.ExitInstance();
    EXPECT_EQ(AppServices::Get(), nullptr);
  }
  EXPECT_EQ(Application::Instance(), nullptr);
}

TEST_F(ApplicationTest, SkinApplicationMakesTheSkinManagerAndFocusPieces) {
  // Declared before the application, so that it is destroyed after it.
  FakeSkinToolkit toolkit;
  SkinApplication application;
  // The default keys belong to the object from its construction; the skin manager and the focus
  // pieces are asked for only after InitInstance.
  EXPECT_NE(GetDefaultKeys(), nullptr);
  ASSERT_TRUE(application.InitInstance());
  SkinManager* manager = GetSkinManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(SkinManager::Instance(), manager);
  EXPECT_TRUE(manager->GetDisplay().IsFrameClassRegistered());
  EXPECT_NE(GetDefaultFocusRenderer(), nullptr);
  EXPECT_NE(GetDefaultFocusSettings(), nullptr);
  // Two focus objects exist, and the settings object, not the plain renderer, is the one in use by
  // default.
  EXPECT_EQ(GetFocusRenderer(), GetDefaultFocusSettings());
  EXPECT_NE(GetDefaultFocusRenderer(), GetDefaultFocusSettings());
  // The global accessor hands out the application's own key record, so a write through one is seen
  // through the other.
  GetDefaultKeys()->select = 13;
  EXPECT_EQ(application.GetDefaultKeys()->select, 13u);

  application.ExitInstance();
  EXPECT_EQ(GetDefaultFocusRenderer(), nullptr);
  EXPECT_EQ(AppServices::Get(), nullptr);
}

TEST_F(ApplicationTest, ExitHandlerEndsTheMessageLoopWithTheCode) {
  ExitHandler handler;
  handler.Exit(99);
  int code = 0;
  // RunUntilIdle answers false when the loop was told to quit, and then stores the exit code.
  EXPECT_FALSE(ce::RunUntilIdle(&code));
  EXPECT_EQ(code, 99);
  // Only the low 16 bits count: 0x1FFFE is cut to 0xFFFE, which reads as -2.
  handler.Exit(0x1FFFE);  // a signed 16-bit number
  EXPECT_FALSE(ce::RunUntilIdle(&code));
  EXPECT_EQ(code, -2);
}

TEST_F(ApplicationTest, SettingsFolderIsTheFirstFlashFolderWithTheAudioSkinOrTheSettingsFile) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> folders;
    std::vector<const char16_t*> files;
    const char16_t* expected;
  } cases[] = {
      {"the second of two holds the audio skin",
       {u"\\ResidentFlash", u"\\Storage"},
       {u"\\Storage\\VMAudio.skn"},
       u"\\Storage\\Settings\\Navigation\\"},
      {"the first one holding either wins",
       {u"\\My Flash Disk", u"\\Storage"},
       {u"\\My Flash Disk\\Velomar.reg", u"\\Storage\\VMAudio.skn"},
       u"\\My Flash Disk\\Settings\\Navigation\\"},
      {"flash folders go in the order of their names, not of the listing",
       {u"\\Flashdisk", u"\\MyFlashDisk"},
       {u"\\Flashdisk\\VMAudio.skn", u"\\MyFlashDisk\\VMAudio.skn"},
       u"\\MyFlashDisk\\Settings\\Navigation\\"},
      {"none holds either: the last one",
       {u"\\ResidentFlash", u"\\Pendo File Store"},
       {},
       u"\\Pendo File Store\\Settings\\Navigation\\"},
      {"a storage card is no candidate",
       {u"\\Storage"},
       {u"\\Storage Card\\VMAudio.skn"},
       u"\\Storage\\Settings\\Navigation\\"},
      {"without flash folders: the program folder", {}, {}, u"\\Program Files\\Velomar\\Settings\\Navigation\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device for each row, so folders and files of one row cannot decide the next.
    ce::TestDeviceRoot root;
    // The card is present in every row, so each of them also shows that a card is not taken for a
    // flash folder.
    ASSERT_TRUE(ce::AddStorageCard(u"Storage Card"));
    MakeFolder(u"\\Program Files");
    MakeFolder(u"\\Program Files\\Velomar");
    for (const char16_t* folder : c.folders) MakeFolder(folder);
    for (const char16_t* file : c.files) MakeFile(file);

    Application application;
    application.InitInstance();
    AppServices* services = AppServices::Get();
    // The name has to be set before Init, since the settings file is named after it.
    services->SetApplicationName(String(u"Velomar"));
    ASSERT_TRUE(services->Init());
    EXPECT_EQ(services->GetSettingsFolder(), StringRef(c.expected));
    // Init creates the folder as well as choosing it; no row makes a Settings folder itself.
    EXPECT_TRUE(PathExists(services->GetSettingsFolder()));
    application.ExitInstance();
  }
}

TEST_F(ApplicationTest, StartUpLoadsTheSettingsOfTheChosenFolderAndMirrorsThemToTheCard) {
  ce::TestDeviceRoot root;
  ASSERT_TRUE(ce::AddStorageCard(u"Storage Card"));
  MakeFolder(u"\\ResidentFlash");
  MakeFolder(u"\\Storage");
  MakeFile(u"\\Storage\\VMAudio.skn");

  // Brings an application up to loaded settings. The returned services belong to the application
  // and are gone after ExitInstance.
  auto start = [](Application& application) {
    application.InitInstance();
    AppServices::Get()->SetApplicationName(String(u"Velomar"));
    AppServices::Get()->Init();
    return AppServices::Get();
  };
  {
    Application application;
    AppServices* services = start(application);
    SettingsStore* store = services->GetSettingsStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetRegistryFile(), StringRef(u"\\Storage\\Settings\\Navigation\\Velomar.reg"));
    ASSERT_TRUE(store->WriteDword(String(u"CommonSettings"), String(u"Build"), 4332));
    services->Shutdown();  // saves the file
    application.ExitInstance();
  }
  EXPECT_TRUE(PathExists(String(u"\\Storage\\Settings\\Navigation\\Velomar.reg")));
  EXPECT_TRUE(PathExists(String(u"\\Storage Card\\Velomar.reg")));
  // The card receives the bare file in its root, without the folder structure, and the flash
  // folder that was not chosen stays untouched.
  EXPECT_FALSE(PathExists(String(u"\\Storage Card\\Settings")));
  EXPECT_FALSE(PathExists(String(u"\\ResidentFlash\\Settings")));

  // The registry forgets; the next start rebuilds it from the file.
  ce::RegDeleteKey(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar");
  {
    // A second application on the same device root stands for the next start: the files are still
    // there, the registry key is not.
    Application application;
    AppServices* services = start(application);
    // Both the variable and the default passed below are 0, so 4332 can come only from the saved
    // file.
    std::uint32_t build = 0;
    EXPECT_TRUE(services->GetSettingsStore()->ReadDword(String(u"CommonSettings"), String(u"Build"), build, 0));
    EXPECT_EQ(build, 4332u);
    services->Shutdown();
    application.ExitInstance();
  }
}

// Points to a vector local to the test below. It must be set whenever an object of the next two
// classes is destroyed, because their destructors write through it unchecked.
std::vector<std::string>* g_deleted = nullptr;

class DeletedSoundManager : public FakeSoundManager {
 public:
  ~DeletedSoundManager() override { g_deleted->push_back("sound manager"); }
};
class FakeCommSettings : public CommSettings {
 public:
  ~FakeCommSettings() override { g_deleted->push_back("connection settings"); }
};

TEST_F(ApplicationTest, ServicesAreMadeOnFirstUseAndShutDownInOrder) {
  ce::TestDeviceRoot root;
  std::vector<std::string> deleted;
  g_deleted = &deleted;
  Application application;
  application.InitInstance();
  AppServices* services = AppServices::Get();

  // A missing factory gives null, and that answer is not kept: once the factories are installed
  // below, the same calls make the objects.
  EXPECT_EQ(services->GetSoundManager(), nullptr);  // no factory installed
  EXPECT_EQ(services->GetSoundPlayer(), nullptr);
  EXPECT_EQ(services->GetVolumeControl(), nullptr);
  EXPECT_EQ(services->GetConnectionSettings(), nullptr);
  AppServices::SetSoundManagerFactory([]() -> SoundService* { return new DeletedSoundManager; });
  AppServices::SetCommSettingsFactory([]() -> CommSettings* { return new FakeCommSettings; });

  // Any of the three interfaces makes the one object; the others are its other faces.
  LevelSource* volume = services->GetVolumeControl();
  ASSERT_NE(volume, nullptr);
  SoundService* sound = services->GetSoundManager();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(services->GetSoundManager(), sound);
  // The interfaces are separate bases whose addresses within the object may differ, so the test
  // goes to the full object first and converts from there before comparing.
  auto* object = dynamic_cast<DeletedSoundManager*>(sound);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(services->GetSoundPlayer(), static_cast<SoundPlayer*>(object));
  EXPECT_EQ(volume, static_cast<LevelSource*>(object));
  ConnectionSettings* connection = services->GetConnectionSettings();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(services->GetConnectionSettings(), connection);
  PortList* ports = services->GetPortList();
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(services->GetPortList(), ports);

  services->Shutdown();
  // The connection settings go first and the sound manager after them, whatever the order in which
  // they were made; here the sound manager was made first.
  EXPECT_EQ(deleted, (std::vector<std::string>{"connection settings", "sound manager"}));
  // After the shut-down a new use makes them again.
  EXPECT_NE(services->GetSoundManager(), nullptr);
  application.ExitInstance();
  // Two deletions came from Shutdown. The third is the sound manager made again after it, which
  // ExitInstance deletes; the connection settings were not asked for again.
  EXPECT_EQ(deleted.size(), 3u);
  g_deleted = nullptr;
}

TEST_F(ApplicationTest, RandomNumbersRepeatForTheSameSeed) {
  AppServices::SeedRandomGenerator(1234);
  std::vector<std::uint16_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(AppServices::Random());
  AppServices::SeedRandomGenerator(1234);
  std::vector<std::uint16_t> second;
  for (int i = 0; i < 20; ++i) second.push_back(AppServices::Random());
  EXPECT_EQ(first, second);
  std::sort(first.begin(), first.end());
  // unique drops only equal neighbours, hence the sort before it. At least 16 of the 20 numbers
  // must differ, which a generator stuck on a few values would fail.
  EXPECT_GT(std::unique(first.begin(), first.end()) - first.begin(), 15);
}

}  // namespace

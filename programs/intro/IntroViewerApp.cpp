/*
 * Starts, runs and ends the getting-started viewer. IntroViewerMain calls InitInstance, pumps
 * messages if that succeeded, then calls ExitInstance. InitInstance builds in a fixed order: the
 * single-instance claim, services and settings, the platform id, language folders, the skin, and
 * last the navigator that opens the first page. ExitInstance takes this down with the users of the
 * skin first and copes with a start that stopped halfway. The free functions turn the command
 * line, module path and OEM text into the start view, skin name and model id.
 */
#include "programs/intro/IntroViewerApp.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SingleInstance.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "programs/intro/LanguageResources.h"
#include "programs/intro/ViewNavigator.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"

namespace {

constexpr ce::DWORD kMaxPath = 260;
constexpr std::size_t kMaxSkinPath = 259;
constexpr int kOemAttempts = 9;
constexpr ce::DWORD kOemRetryMs = 100;
constexpr int kUnknownId = -1;
// Holds the id between calls, with kUnknownId meaning not asked yet. It is atomic, so threads may
// call GetViewerPlatformId at the same time; at worst both ask the device.
std::atomic<int> g_viewerPlatformId{kUnknownId};

std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  // GetNarrow can give null, from which a std::string must not be built.
  return narrow.GetNarrow() ? narrow.GetNarrow() : "";
}

bool BeginsWith(std::u16string_view text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || text[i] != static_cast<unsigned char>(prefix[i])) return false;
  }
  return true;
}

bool Contains(std::u16string_view text, const char* part) {
  std::u16string wide;
  for (const char* c = part; *c; ++c) wide.push_back(static_cast<unsigned char>(*c));
  return text.find(wide) != std::u16string_view::npos;
}

}  // namespace

std::string GetCommandLineArgument(const std::string& commandLine) {
  std::size_t start;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) return {};
    // For "a b" 12 with its quotes, the closing quote is at 4, so the argument starts at 6 and is
    // 12. With nothing behind the quote, start lies past the end and the size check below gives an
    // empty text.
    start = close + 2;  // the quote and one separator
  } else {
    const std::size_t blank = commandLine.find(' ');
    if (blank == std::string::npos) return {};
    start = blank + 1;
  }
  return start < commandLine.size() ? commandLine.substr(start) : std::string();
}

std::string ProgramBaseName(const std::string& modulePath) {
  const std::size_t slash = modulePath.find_last_of("\\/");
  std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  // The search is for the first dot, so Intro.v2.exe gives Intro, not Intro.v2.
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The order of the rules decides when several fit: a text that begins with QX41C and also contains
// Pendo gives 1, not 2, unless the foundation already knew it. Comparisons are case-sensitive. A
// model of 0 from the foundation means no match there.
int ViewerPlatformIdFromOemText(const char16_t* text) {
  if (!text) return 3;
  const std::u16string_view oem(text);
  // The maker's own models, as the foundation knows them, come first.
  if (const int model = PlatformIdFromOemText(text)) return model;
  if (Contains(oem, "Pendo") || Contains(oem, "Marro")) return 1;
  if (BeginsWith(oem, "QX41C")) return 2;
  if (BeginsWith(oem, "QY52C") || BeginsWith(oem, "QY52D")) return 3;
  if (BeginsWith(oem, "QZ63C")) return 10;
  if (BeginsWith(oem, "QY74D")) return 9;
  if (Contains(oem, "Zirbo") || Contains(oem, "Kelpa")) return 4;
  return 3;
}

int GetViewerPlatformId() {
  const int known = g_viewerPlatformId.load();
  if (known != kUnknownId) return known;
  char16_t text[256] = {};
  int id = 1;  // a device that never tells its OEM text
  for (int attempt = 0; attempt < kOemAttempts; ++attempt) {
    // The wait comes before a repeat, not after a failure, so nine failed attempts sleep eight
    // times, 800 ms in all.
    if (attempt > 0) ce::Sleep(kOemRetryMs);
    if (ce::SystemParametersInfo(ce::SPI_GETOEMINFO, sizeof(text), text, 0)) {
      // Ends the text even if the device filled the whole buffer, since the table reads up to a
      // terminator.
      text[255] = 0;
      id = ViewerPlatformIdFromOemText(text);
      break;
    }
  }
  // The fallback 1 is kept as well, so a device that did not answer is not asked again until
  // ResetViewerPlatformId.
  g_viewerPlatformId.store(id);
  return id;
}

void ResetViewerPlatformId() { g_viewerPlatformId.store(kUnknownId); }

IntroViewerApp::IntroViewerApp() = default;

IntroViewerApp::~IntroViewerApp() {
  // Does nothing if ExitInstance has already run. The mutex is closed after it, so the claim lasts
  // until the viewer has shut down.
  ExitInstance();
  if (instanceMutex_) ce::CloseHandle(instanceMutex_);
}

int IntroViewerApp::GetStartView() const {
  const std::string argument = GetCommandLineArgument(commandLine_);
  // atoi gives 0 for an argument that is not a number; -1 stands just for a missing one.
  return argument.empty() ? -1 : std::atoi(argument.c_str());
}

bool IntroViewerApp::LoadSkin(const std::string& baseName) {
  SkinManager* skin = SkinManager::Instance();
  if (!skin) return false;
  // A name moves on to the next if it is too long, cannot be resolved, fails to load or leaves no
  // main frame.
  for (const std::string& name : {baseName + ".skn", std::string("Skin.skn")}) {
    if (name.size() > kMaxSkinPath) continue;
    const std::string path = ResolveSkinFilePath(name.c_str(), nullptr);
    if (!path.empty() && skin->LoadMainFrame(path.c_str(), 0) == SkinManager::kOk && skin->GetMainFrame()) return true;
  }
  return false;
}

int IntroViewerApp::InitInstance() {
  // The claim comes before anything is created, so a second viewer returns without touching the
  // settings or the skin.
  if (!SingleInstance::Claim(instanceMutex_)) return kAnotherRuns;

  application_ = std::make_unique<SkinApplication>();
  application_->InitInstance();
  ce::WCHAR module[kMaxPath] = {};
  const ce::DWORD length = ce::GetModuleFileName(nullptr, module, kMaxPath);
  const std::string baseName = ProgramBaseName(Narrow(String(module, static_cast<int>(length))));

  // The navigator's settings: the same application name and the same settings folder.
  AppServices* services = application_->GetServices();
  if (!services) return kFailed;
  services->SetApplicationName(String(u"Velomar"));
  services->Init();
  services->GetInstanceRecord().SetModuleInstance(instance_);
  TimerManager::Instance();
  MainThreadInvoker::Instance()->CreateHiddenWindow();

  // The viewer knows the models by its own table.
  KeepPlatformIdFromOemInfo(GetViewerPlatformId());
  SkinManager* skin = application_->GetSkinManager();
  if (!skin) return kFailed;
  skin->GetDisplay().SetInstance(instance_);
  skin->CreateMainFrame();
  skin->ShowSplash("SplashScreen.png", true);

  String programFolder;
  programFolder.AssignModuleFolder();
  // Language comes before LoadSkin: Load sets the relative folder, which SetSkinTexts then passes
  // to the skin manager.
  language_ = std::make_unique<LanguageResources>(services->GetSettingsStore(), services->GetSettingsFolder(), programFolder);
  language_->Load();
  skin->SetSkinTexts(Narrow(programFolder).c_str(), Narrow(language_->GetRelativeFolder()).c_str());

  if (!LoadSkin(baseName)) return kFailed;

  SkinToolkit* toolkit = SkinToolkit::Get();
  SkinElement* root = toolkit->GetRoot(skin->GetMainFrame());
  if (root) {
    const SkinRect frame = root->GetRect();
    // Half the spare space on each axis goes before the frame: a width of 480 on a screen of 800
    // gives dx 160. Both edges move by the same amount, so the size is kept.
    const int dx = (GetScreenWidth() - frame.Width()) / 2;
    const int dy = (GetScreenHeight() - frame.Height()) / 2;
    toolkit->SetRootBounds(skin->GetMainFrame(), frame.x1 + dx, frame.x2 + dx, frame.y1 + dy, frame.y2 + dy);
  }
  skin->DestroyPopupFrame();

  // The navigator and exit handler are handed over as raw pointers while this object owns them, so
  // ExitInstance must withdraw both before freeing them.
  navigator_ = std::make_unique<ViewNavigator>();
  skin->RegisterActionTarget(ViewNavigator::kTargetName, navigator_.get());
  exitHandler_ = std::make_unique<ExitHandler>();
  skin->SetExitHandler(exitHandler_.get());
  if (root) root->Show(true);

  navigator_->Start(GetStartView());
  return kStarted;
}

void IntroViewerApp::ExitInstance() {
  // application_ is set right after the claim and cleared at the end, so this check makes a second
  // call, or one after a refused claim, do nothing.
  if (!application_) return;
  SkinManager* skin = application_->GetSkinManager();
  if (navigator_) {
    // Withdraws the target just if it is still this navigator, leaving another registered under
    // the same name alone.
    if (skin && skin->FindActionTarget(ViewNavigator::kTargetName) == navigator_.get()) {
      skin->UnregisterActionTarget(ViewNavigator::kTargetName);
    }
    // The open page must go while the skin manager and main frame still exist, because Close
    // unloads its form through them.
    navigator_->Close();
    navigator_.reset();
  }
  language_.reset();
  if (skin) {
    skin->DestroyMainFrame();
    if (skin->GetExitHandler() == exitHandler_.get()) skin->SetExitHandler(nullptr);
  }
  MainThreadInvoker::Instance()->Destroy();
  // The settings store saves "Velomar.reg" as it goes.
  if (AppServices* services = application_->GetServices()) services->Shutdown();
  application_->ExitInstance();
  application_.reset();
  exitHandler_.reset();
}

int IntroViewerMain(ce::HINSTANCE instance, const std::string& commandLine) {
  IntroViewerApp app;
  app.SetModuleInstance(instance);
  app.SetCommandLine(commandLine);
  const int started = app.InitInstance();
  if (started == IntroViewerApp::kAnotherRuns) return 0;
  if (started == IntroViewerApp::kStarted) {
    ce::MSG msg{};
    // GetMessage gives 0 for WM_QUIT and -1 on an error; the comparison ends the loop for both.
    while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) {
      ce::TranslateMessage(&msg);
      ce::DispatchMessage(&msg);
    }
  }
  app.ExitInstance();
  return 0;
}

#include "app/NavEngineHost.h"

#include <algorithm>
#include <array>
#include <limits>

#include "app/AnsiText.h"
#include "app/MapCatalogues.h"
#include "app/SettingsAccess.h"
#include "engine/NavEngineParams.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapFileHeader.h"
#include "engine/map/MapFileName.h"
#include "guidance/GuidanceInfo.h"
#include "navengine/NavEngine.h"
#include "navengine/NavEngineFactory.h"

NavEngineHost::NavEngineHost(SettingsAccess* settings, std::u16string settingsFilePath, std::u16string programFolder)
    : settings_(settings),
      paths_(settings, std::move(settingsFilePath), std::move(programFolder)),
      language_(kDefaultLanguageCode) {
  language_.major = kVersionMajor;
  language_.minor = kVersionMinor;
  language_.build = kBuild;
}

NavEngineHost::~NavEngineHost() { Stop(); }

void NavEngineHost::FillParams(NavEngineParams& params) {
  params.storage = &paths_;
  params.engineLock = &sharedLock_;
  params.onlineService = &online_;
  params.xmlParser = &xmlParser_;
  params.guidanceLock = &guidanceLock_;
  params.decompressor = &decompression_;
  params.freeMemory = &memoryStatus_;
  params.language = &language_;
  params.memoryPool = &memoryPool_;
  params.lockFactory = &lockFactory_;
  params.workerFactory = &workerFactory_;
  params.uiCalls = &calls_;
  params.roadIcons = GetRoadIconSet();
  params.ticks = &clock_;
  params.icons = icons_;
  params.poiLayers = poiTypes_;
  params.ttiLayers = ttiTypes_;
}

RoadIconSet* NavEngineHost::GetRoadIconSet() {
  return catalogues_ != nullptr ? catalogues_->GetRoadIconSet() : nullptr;
}

NavEngineHost::SpeedWarning NavEngineHost::SpeedWarningFor(std::uint32_t speedLimit, int unitMode) {
  const bool imperial = unitMode == 1;
  SpeedWarning warning{speedLimit > 1, 0xFFFF, imperial ? 2 : 1};
  if (warning.enabled) warning.tolerance = static_cast<std::int32_t>(speedLimit - 1) * (imperial ? 3 : 5);
  return warning;
}

bool NavEngineHost::Create() {
  if (engine_ != nullptr) return true;
  if (!Configure()) return false;
  // The block only carries pointers: the engine keeps its own copies, the services stay here.
  NavEngineParams params;
  FillParams(params);
  NavEngineApi* api = CreateNavEngine(&params);
  if (api == nullptr) return false;
  engine_ = api->GetSelf();
  engine_->Initialize();
  FillMapFileInfo();
  positionFeed_.SetTarget(engine_->GetPositionDispatcher());
  return true;
}

MapFileInfo* NavEngineHost::MakeMapFileInfo(HostMapFileList& files, std::uint32_t index) {
  // Files of regions other than the active one are closed once the engine opened its maps: such a
  // file is opened for the moment and closed again; one the engine holds open stays open.
  const bool opened = files.Open(index) == MapFileList::kDone;
  std::uint64_t size = 0;
  files.GetSize(index, size);
  std::array<std::uint8_t, kMapFileHeaderSize> header{};
  std::uint32_t read = 0;
  const bool whole = files.Read(index, header.data(), 0, 0, kMapFileHeaderSize, &read, 0) == MapFileList::kDone &&
                     read == kMapFileHeaderSize;
  if (opened) files.Close(index);
  const std::u16string& path = files.GetPath(index);
  const std::size_t slash = path.find_last_of(u'\\');
  const std::string name = NarrowAnsi(slash == std::u16string::npos ? path : path.substr(slash + 1));
  const std::string identification = whole ? MapFileName::Read(header.data()).name : std::string();
  const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
  return new MapFileInfo(name.c_str(), bytes, identification.c_str());
}

void NavEngineHost::FillMapFileInfo() {
  GuidanceInfo* guidance = engine_ != nullptr ? engine_->GetGuidanceInfo() : nullptr;
  if (guidance == nullptr) return;
  HostMapFileList& files = paths_.GetMapFiles();
  ScopedLock hold(guidance->lock);
  guidance->mapFiles.RemoveAll();
  for (std::uint32_t index = 0; index < files.GetCount(); ++index) {
    if (!guidance->mapFiles.Add(MakeMapFileInfo(files, index))) break;
  }
}

bool NavEngineHost::Start(bool tmcAvailable, int unitMode) {
  if (engine_ == nullptr) return false;
  if (catalogues_ != nullptr) catalogues_->Load();
  std::uint32_t speedLimit = 0;
  if (settings_ != nullptr) settings_->ReadDword(u"CommonSettings", u"SpeedLimit", speedLimit, 0);
  const SpeedWarning warning = SpeedWarningFor(speedLimit, unitMode);
  engine_->EnableSpeedWarning(warning.enabled);
  engine_->SetSpeedWarningTolerance(warning.tolerance);
  engine_->SetSpeedWarningToleranceUnit(warning.unit);
  const int bound = engine_->BindTrafficSources(tmcAvailable);
  tmcInput_.SetTarget(engine_->GetTmcInput());
  return (bound & 1) != 0;
}

void NavEngineHost::Stop() {
  // Both feeds run on device threads. The TMC adapter forwards under its lock, so clearing its
  // target waits for a forward in progress; the position feed counts the fixes on their way.
  positionFeed_.ClearTargetAndWait();
  tmcInput_.SetTarget(nullptr);
  // The online connection's worker must not call into the engine once it goes.
  online_.GetClient().Stop();
  if (engine_ == nullptr) return;
  engine_->GetSelf()->Destroy();
  engine_ = nullptr;
  // Only now: a render still running until the engine ended read the definitions.
  if (catalogues_ != nullptr) catalogues_->Clear();
}

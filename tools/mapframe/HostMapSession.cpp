/*
 * Brings up the navigation engine over a device image and has it follow a route. Start builds the
 * skin, the catalogues read from it, the settings and the host that uses both, then starts the
 * engine. Route needs that engine: it requests a route, feeds standing fixes at the start point
 * and waits until the guidance data names a followed route. The destructor stops the host before
 * what it uses goes.
 */
#include "tools/mapframe/HostMapSession.h"

#include <chrono>
#include <thread>

#include "app/NavEngineHost.h"
#include "app/PositionRecord.h"
#include "app/SettingsStoreAccess.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/MapViewCatalogues.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "routing/DestinationList.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "tools/skinform/SkinFormSession.h"

namespace {

// The screen the skin is loaded for (its resolution folders); the shields are the same for all.
constexpr int kSkinWidth = 480;
constexpr int kSkinHeight = 272;

// Asks done() before it looks at the clock, so a condition that already holds succeeds even with a
// timeout of 0. With 50 ms the polls fall at about 0, 20, 40 and 60 ms, and the last still counts
// if done() is true by then.
bool WaitFor(int timeoutMs, const auto& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

HostMapSession::HostMapSession() = default;

// The host goes first because it was handed pointers into the settings and catalogues. The icons
// are cleared while skin_ still exists; the members themselves are destroyed only after this body.
HostMapSession::~HostMapSession() {
  Stop();
  host_.reset();
  if (catalogues_ != nullptr) catalogues_->ClearIcons();
}

bool HostMapSession::Start(const std::string& deviceRoot) {
  // Once a host exists, deviceRoot is ignored and the answer is only whether there is an engine.
  if (host_ != nullptr) return host_->GetEngine() != nullptr;
  ce::SetDeviceRoot(deviceRoot);
  const std::u16string program = kProgramFolder;
  ce::SetModulePath(program + u"VelomarApp.exe");
  skin_ = std::make_unique<SkinFormSession>(kSkinWidth, kSkinHeight);
  std::string skinError;
  if (!skin_->LoadSkin("VMSkin.skn", "res\\gb\\", &skinError)) {
    error_ = "the device image " + deviceRoot + " has no skin: " + skinError;
    return false;
  }
  catalogues_ = std::make_unique<MapViewCatalogues>(skin_->Manager());
  store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(program.c_str()), nullptr);
  settings_ = std::make_unique<SettingsStoreAccess>(store_.get());
  host_ = std::make_unique<NavEngineHost>(settings_.get(), program + u"Velomar.reg", program);
  // The catalogues are handed over before Create makes the engine.
  host_->SetIconRegistry(catalogues_->GetIconRegistry());
  host_->SetPoiTypeCatalog(&catalogues_->GetPoiLayerManager()->GetTypeTable());
  host_->SetTtiEventCatalog(catalogues_->GetTtiLayerManager());
  host_->SetMapCatalogues(catalogues_.get());
  if (!host_->Create()) {
    error_ = "the engine was not made over " + deviceRoot;
    return false;
  }
  if (host_->GetPaths().GetMapFiles().GetCount() == 0) {
    error_ = "the device image " + deviceRoot + " holds no map region file (run ./run.sh once)";
    return false;
  }
  host_->Start(false, 0);
  return true;
}

bool HostMapSession::Route(const GeoCoord& from, const GeoCoord& to, int timeoutMs) {
  NavEngine* engine = GetEngine();
  if (engine == nullptr) return false;
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  DestinationRecord record;
  record.latitude = to.latitude;
  record.longitude = to.longitude;
  record.geocodeType = 0;
  DestinationList list;
  list.AddCopy(record);
  RouteOptions options;
  if (!requests->StartWithDestinations(list, options, false)) {
    error_ = "the route request was refused";
    return false;
  }
  requests->ContinueRequest();
  GuidanceInfo* info = engine->GetGuidanceInfo();
  // Three fixes with speed 0 at the same point, a second apart, so this loop alone takes about 3
  // seconds. timeoutMs starts to count after it: with 60000 a call can last about 63 seconds.
  for (int i = 0; i < 3; ++i) {
    PositionRecord fix;
    fix.latitude = from.latitude;
    fix.latitudeValid = 1;
    fix.longitude = from.longitude;
    fix.longitudeValid = 1;
    fix.SetSpeed(0.0);
    fix.satellites = 8;
    fix.satellitesValid = 1;
    fix.fixStatus = PositionRecord::kValidFix;
    fix.tick = ce::GetTickCount();
    host_->GetPositionFeed().OnPosition(fix);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  const bool followed = WaitFor(timeoutMs, [&] {
    // Guidance data is shared with the engine, so the id is read under its lock, which is released
    // between polls.
    ScopedLock hold(info->lock);
    return info->followedRouteId > 0;
  });
  if (!followed) error_ = "no route was followed within the time limit";
  return followed;
}

void HostMapSession::Stop() {
  if (host_ != nullptr) host_->Stop();
}

NavEngine* HostMapSession::GetEngine() const { return host_ != nullptr ? host_->GetEngine() : nullptr; }

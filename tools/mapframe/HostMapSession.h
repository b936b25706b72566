// The map engine as the program runs it: NavEngineHost created and started over a device image
// (its program folder's MapRegions and the storage cards, its settings, and the map catalogues
// read from its skin: the road number shields), for tools that draw what the program would draw.
// A route is requested through the engine's route request manager and followed from fixes handed
// in through the host's position feed, in real time.
#pragma once

#include <memory>
#include <string>

#include "engine/GeoCoord.h"

class MapViewCatalogues;
class NavEngine;
class NavEngineHost;
class SettingsStore;
class SettingsStoreAccess;
class SkinFormSession;

class HostMapSession {
 public:
  // The program folder of the device image, as run.sh lays it out.
  static constexpr const char16_t* kProgramFolder = u"\\Storage\\Velomar\\";

  HostMapSession();
  ~HostMapSession();
  HostMapSession(const HostMapSession&) = delete;
  HostMapSession& operator=(const HostMapSession&) = delete;

  // Makes the host folder the device root, loads the skin of its program folder as the program
  // does (on the calling thread), then creates and starts the engine through the host with the
  // map catalogues of that skin; false with Error() when the image has no skin or no map, or the
  // engine cannot be had.
  bool Start(const std::string& deviceRoot);
  // The vehicle on the road at `from` (fixes a second apart) and a route from there to `to`;
  // waits until the route is followed. False with Error().
  bool Route(const GeoCoord& from, const GeoCoord& to, int timeoutMs = 60000);
  void Stop();

  NavEngine* GetEngine() const;
  NavEngineHost* GetHost() const { return host_.get(); }
  MapViewCatalogues* GetCatalogues() const { return catalogues_.get(); }
  const std::string& Error() const { return error_; }

 private:
  // In this order: the engine ends before the catalogues go, and their icons before the skin.
  std::unique_ptr<SkinFormSession> skin_;
  std::unique_ptr<MapViewCatalogues> catalogues_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsStoreAccess> settings_;
  std::unique_ptr<NavEngineHost> host_;
  std::string error_;
};

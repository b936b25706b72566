// The host's storages and map file list, handed to the engine in the parameter block.
#pragma once

#include <cstdint>

class EngineStorage;
class MapFileList;
class MapFileReadListener;

// Storage kinds the engine takes.
enum StorageKind : std::uint32_t {
  kStorageRouteService = 0,   // route-service folder and section
  kStoragePositionTrace = 1,  // position-trace folder
  kStorageGuidance = 2,       // guidance settings section
  kStoragePoi = 3,
  kStorageRouting = 4,        // routing folder and section
  kStorageUnused5 = 5,
  kStorageDumps = 6,          // dumps folder and section
  kStorageMapMatching = 7,
  kStorageTraffic = 8,        // traffic folder and section
};

class StorageProvider {
 public:
  virtual ~StorageProvider() = default;
  // The storage of a kind, or null for an unknown kind.
  virtual EngineStorage* GetStorage(std::uint32_t kind) = 0;
  // With flag 0: remembers the listener as the receiver of read completions and returns the
  // host's map file list. Null for any other flag (the listener is then left unchanged).
  virtual MapFileList* GetMapFileList(std::uint32_t flag, MapFileReadListener* listener) = 0;
};

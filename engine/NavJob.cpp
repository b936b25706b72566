/*
 * Decides which map-data server a job reads through: the one given to Start, else the shared
 * default. The cache and map-file getters follow the same choice.
 */
#include "engine/NavJob.h"

#include <atomic>

#include "engine/mapserver/MapDataServer.h"

namespace {
std::atomic<MapDataServer*> g_defaultServer{nullptr};
}  // namespace

void NavJob::Start(MapDataServer* server) {
  server_ = server;
  state_ = kStarted;
}

MapDataServer* NavJob::GetServer() const { return server_ != nullptr ? server_ : GetDefaultServer(); }

// Release pairs with the acquire in GetDefaultServer, so a thread that sees the pointer also sees
// the server's earlier initialisation.
void NavJob::SetDefaultServer(MapDataServer* server) { g_defaultServer.store(server, std::memory_order_release); }

MapDataServer* NavJob::GetDefaultServer() { return g_defaultServer.load(std::memory_order_acquire); }

BlockCache* NavJob::GetBlockCache() const {
  MapDataServer* server = GetServer();
  return server != nullptr ? server->GetBlockCache() : nullptr;
}

const MapFilesInfo* NavJob::GetMapFiles() const {
  MapDataServer* server = GetServer();
  return server != nullptr ? server->GetMapFiles() : nullptr;
}

/*
 * Keeps the entry's persisted track and the player's track in step, with handed_ as the memory
 * between them. Activate takes over a track the player got elsewhere, and the base's Activate then
 * configures with it, which leads to OnPersisted handing the player its path.
 */
#include "devices/position/TrackFileProvider.h"

#include "app/ServiceRegistry.h"
#include "app/TrackReplay.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "foundation/FileSystem.h"

bool TrackFileProvider::IsConfigured() {
  return equipment_ != nullptr && !equipment_->GetPersisted().name.IsEmpty();
}

std::string TrackFileProvider::TrackPath(const std::string& name) {
  if (!name.empty() && PathExistsText(name.c_str())) return name;
  char folder[260];
  GetAppFolderNarrow(folder, sizeof folder);
  return std::string(folder) + "Tracks\\" + name;
}

TrackReplay* TrackFileProvider::Player() const {
  PosEquipmentOwner* owner = Owner();
  if (owner == nullptr) return nullptr;
  return dynamic_cast<TrackReplay*>(static_cast<PositionDevice*>(owner->GetDeviceRegistry().Find(kPlayerDeviceId)));
}

bool TrackFileProvider::Activate() {
  TrackReplay* player = Player();
  if (player != nullptr && equipment_ != nullptr) {
    const std::string playing = player->GetTrackName();
    // This must come before the base call, which would otherwise hand the old track back. While
    // handed_ is still empty, whatever track the player has is taken over.
    if (!playing.empty() && playing != handed_) equipment_->GetPersisted().name = String(playing.c_str());
  }
  return PosProvider::Activate();
}

void TrackFileProvider::OnPersisted() {
  TrackReplay* player = Player();
  if (player == nullptr) return;
  const String narrow(kEncodingNarrow, current_.name);
  handed_ = TrackPath(narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "");
  // Both sides are paths as TrackPath gives them, not bare names.
  if (player->GetTrackName() != handed_) player->SetTrackFile(handed_.c_str());
}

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

void TrackFileProvider::OnPersisted() {
  PosEquipmentOwner* owner = Owner();
  if (owner == nullptr) return;
  auto* device = static_cast<PositionDevice*>(owner->GetDeviceRegistry().Find(kPlayerDeviceId));
  auto* player = dynamic_cast<TrackReplay*>(device);
  if (player == nullptr) return;
  const String narrow(kEncodingNarrow, current_.name);
  player->SetTrackFile(TrackPath(narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "").c_str());
}

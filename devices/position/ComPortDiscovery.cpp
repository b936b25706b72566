/*
 * Turns each named slot of the owner's refreshed port list into one descriptor, then marks the
 * discovery done and notifies.
 */
#include "devices/position/ComPortDiscovery.h"

#include <string>

#include "devices/position/PosEquipmentOwner.h"
#include "foundation/PortList.h"

int ComPortDiscovery::Discover() {
  PortList* ports = owner_.GetPortList();
  if (ports == nullptr) return 0;
  Clear();
  ports->Refresh();
  for (int i = 0; i < PortList::kPortCount; ++i) {
    const String* name = ports->GetAt(i);
    if (name == nullptr || name->IsEmpty()) continue;
    // Index 4 gives the id 7454 and the settings "5".
    Add(PosEquipmentDescriptor(kFirstTextId + i, String(), String(std::to_string(i + 1).c_str())));
  }
  SetDone();
  Notify();
  return 1;
}

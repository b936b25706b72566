/*
 * Fills the list in one pass on the caller's thread; a text 7452 that is not empty gives settings
 * "3".
 */
#include "devices/position/PortListDiscovery.h"

#include <string>

#include "devices/position/PosEquipmentOwner.h"

int PortListDiscovery::Discover() {
  Clear();
  for (int i = 0; i < kTexts; ++i) {
    if (owner_.GetText(kFirstTextId + i).empty()) continue;
    Add(PosEquipmentDescriptor(kFirstTextId + i, String(), String(std::to_string(i + 1).c_str())));
  }
  SetDone();
  Notify();
  return 1;
}

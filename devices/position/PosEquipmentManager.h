// The application component that builds the position equipment at start: the entries whose name
// text the skin has (entry 3 always), each with its provider and discovery, loaded and put into
// the equipment registry; then the stored choice (entry 3 when it does not exist) is activated.
// Destroy deletes the entries it made and takes them out of the registry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/frame/AppComponents.h"

class PosEquipment;
class PosEquipmentOwner;

class PosEquipmentManager : public IAppComponent {
 public:
  // Makes what the entries reach of the program from the application core.
  using OwnerMaker = std::function<std::unique_ptr<PosEquipmentOwner>(AppCore&)>;

  static constexpr std::int32_t kDefaultEquipmentId = 3;
  // The entries' name texts: kFirstNameTextId + equipment id.
  static constexpr int kFirstNameTextId = 7370;

  explicit PosEquipmentManager(OwnerMaker makeOwner = {});
  ~PosEquipmentManager() override;
  PosEquipmentManager(const PosEquipmentManager&) = delete;
  PosEquipmentManager& operator=(const PosEquipmentManager&) = delete;

  // Create on the owner that the maker makes; false without a maker or owner.
  bool Create(AppCore& core) override;
  void Destroy(AppCore&) override { Destroy(); }
  bool Start(AppCore&) override { return true; }

  // Builds and registers the entries in the order 2, 3, 1, 5, 0 and returns the result of the
  // selected entry's Activate. The owner must outlive the entries.
  bool Create(PosEquipmentOwner& owner);
  void Destroy();

  // The ids of the entries made, in the order they were made.
  std::vector<std::int32_t> GetEquipmentIds() const;

 private:
  OwnerMaker makeOwner_;
  std::unique_ptr<PosEquipmentOwner> madeOwner_;
  PosEquipmentOwner* owner_ = nullptr;
  std::vector<PosEquipment*> entries_;  // owned
};

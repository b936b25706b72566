// The map item layer (registry id 8): up to 16 map items that the host places on the map through
// the edit interface (the engine hands it out). Items are drawn synchronously in pass 8 at level
// code 0, each only at the scales at which the host's POI type catalogue shows its key. Edits may
// come from any thread; they and the queries hold the provider's lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/MapQueryProvider.h"
#include "engine/map/MapFeature.h"

class LockFactory;
class Lockable;
class PoiTypeCatalog;

// The host's edits of the map item layer.
class MapItemEditor {
 public:
  virtual ~MapItemEditor() = default;
  // Hold the layer across several edits (recursive).
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Stores a copy while fewer than 16 items are stored (a further item is dropped); the layer is
  // marked changed either way. Answers -1.
  virtual int AddItem(const MapItem& item) = 0;
  virtual void RemoveAll() = 0;
  // Removes every item whose key is that one.
  virtual void RemoveByKey(std::uint32_t key) = 0;
};

class MapQueryProvider8 : public MapQueryProvider {
 public:
  static constexpr std::uint32_t kId = 8;
  static constexpr std::uint32_t kCapacity = 16;

  MapQueryProvider8(LockFactory* lockFactory, PoiTypeCatalog* catalog);
  ~MapQueryProvider8() override;

  void Activate() override;
  // Forgets the items; state 0.
  void Deactivate() override;
  int QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

  MapItemEditor* GetEditor() { return &editor_; }
  std::uint32_t GetItemCount() const { return count_; }

 private:
  class Editor : public MapItemEditor {
   public:
    explicit Editor(MapQueryProvider8* owner) : owner_(owner) {}
    void Lock() override;
    void Unlock() override;
    int AddItem(const MapItem& item) override;
    void RemoveAll() override;
    void RemoveByKey(std::uint32_t key) override;

   private:
    MapQueryProvider8* owner_;
  };

  // Marks which stored items are shown at the scale; answers whether any is, and the range.
  bool Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale,
                  std::array<bool, kCapacity>* shown);

  Editor editor_{this};
  LockFactory* lockFactory_;
  PoiTypeCatalog* catalog_;
  std::unique_ptr<Lockable> lock_;
  std::array<MapItem, kCapacity> items_{};
  std::uint32_t count_ = 0;
};

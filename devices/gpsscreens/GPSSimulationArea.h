// The GPS simulation screen ("GPSSimulationArea", the navigation unit's area 4): the replayed
// track's file, and the position, time and speed of its latest record. Records arrive on the
// player's thread and are copied under the screen's lock; the texts change on the user-interface
// thread. Closing drops the updates still queued.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/PositionRecord.h"
#include "app/screen/ScreenForm.h"
#include "foundation/ElementCallback.h"

class PositionManager;
class SkinContainer;
class TrackReplay;

class GPSSimulationArea : public ScreenForm, public PositionListener, public ElementCallback {
 public:
  static constexpr const char* kFormName = "GPSSimulationArea";
  static constexpr std::int32_t kUpdate = 0x800A;
  // The skin's texts for a value the latest record lacks and for no track file set; the German
  // wording stands in for a skin without them.
  static constexpr int kUnknownText = 17412;
  static constexpr int kNoFileText = 17411;
  static constexpr const char* kUnknown = "???????????";
  static constexpr const char* kNoFile = "Keine Datei ge\xF6" "ffnet";

  // Either may be null.
  GPSSimulationArea(PositionManager* positions, TrackReplay* player) : positions_(positions), player_(player) {}
  ~GPSSimulationArea() override;

  void OnLoad() override;
  void OnUnload() override;
  void OnPosition(const PositionRecord& record) override;
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;
  void UpdateTexts();

 private:
  void SetText(const char* name, const std::string& text);

  PositionManager* positions_;
  TrackReplay* player_;
  std::mutex lock_;
  PositionRecord fix_;
  SkinContainer* root_ = nullptr;
  bool open_ = false;
};

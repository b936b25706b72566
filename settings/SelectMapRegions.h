// The map region screen. The map files can serve several regions, one of them active; the
// controller reads them from the engine's map-data service once at start, records them in the
// settings (noticing a change since the previous start), and builds the region screen from the
// settings menu (area 43) and during the start-up sequence (area 44). A chosen region becomes the
// engine's preference, which it opens at the next start: the settings unit then ends the program
// for a restart. User-interface thread only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/screen/AreaDelegate.h"
#include "app/screen/ScreenForm.h"

class ISkinHost;
class SearchServiceHolder;
class SettingsAccess;
class TextListBox;

// A region as the map-data service reports it: world region and vehicle type.
struct MapRegion {
  std::uint32_t id = 255;
  std::uint32_t type = 0;

  friend bool operator==(const MapRegion&, const MapRegion&) = default;
  friend bool operator<(const MapRegion& a, const MapRegion& b) {
    return a.id != b.id ? a.id < b.id : a.type < b.type;
  }
};
std::ostream& operator<<(std::ostream& os, const MapRegion& region);

// No region: what an empty selection answers.
inline constexpr MapRegion kNoMapRegion{255, 0};

class SelectMapRegionsController;

class SelectMapRegions : public ScreenForm {
 public:
  static constexpr int kListElement = 10183;
  static constexpr int kMaxEntryText = 255;

  explicit SelectMapRegions(SelectMapRegionsController& controller) : controller_(controller) {}
  // Lists every region, "<type text>, <region name>", and selects the active one wherever it stands.
  int OnShow() override;
  void OnHide() override;
  // The region of the selected entry; kNoMapRegion when none is selected (or the list is gone).
  MapRegion GetSelectedRegion();

  // The text of one entry (texts missing from the skin show as "???"), cut to kMaxEntryText - 1.
  static std::string EntryText(const char* typeText, const char* nameText);

 private:
  SelectMapRegionsController& controller_;
  TextListBox* list_ = nullptr;
};

class SelectMapRegionsController : public AreaDelegate {
 public:
  static constexpr int kSettingsArea = 43;
  static constexpr int kStartupArea = 44;
  static constexpr int kNameText = 62100;  // + world region
  static constexpr int kTypeText = 62199;  // + vehicle type

  // The service and the settings may be null: no regions, nothing recorded.
  SelectMapRegionsController(ISkinHost* host, SearchServiceHolder* maps, SettingsAccess* settings)
      : host_(host), maps_(maps), settings_(settings) {}
  ~SelectMapRegionsController() override;

  // AreaDelegate: Bind reads the regions (Refresh); Reset does nothing.
  void Bind() override { Refresh(); }
  void Reset() override {}
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // Reads the regions; with none nothing else happens. Otherwise the first one reported is the
  // active region, the list is sorted by id then type, compared with the list recorded at the
  // previous start ("NavDataInputList", "%u,%u;" each) and recorded again.
  void Refresh();
  // The settings unit's confirmation. Without an open form or a selected entry nothing changes. A
  // region other than the active one becomes the service's preference and marks the choice
  // changed; choosing the active region again after such a choice makes it the preference again.
  // Returns whether the choice (still) differs from the active region.
  bool Commit();

  bool IsListChanged() const { return listChanged_; }
  bool IsChoiceChanged() const { return choiceChanged_; }
  int GetRegionCount() const { return static_cast<int>(regions_.size()); }
  const std::vector<MapRegion>& GetRegions() const { return regions_; }
  const MapRegion& GetActiveRegion() const { return active_; }
  SelectMapRegions* GetForm() const { return form_; }
  ISkinHost* GetSkinHost() const { return host_; }

  // The recorded form of a sorted list.
  static std::string ListText(const std::vector<MapRegion>& regions);

 private:
  static const char* FormName(int type);

  ISkinHost* host_;
  SearchServiceHolder* maps_;
  SettingsAccess* settings_;
  bool listChanged_ = false;
  bool choiceChanged_ = false;
  SelectMapRegions* form_ = nullptr;
  int formType_ = 0;
  std::vector<MapRegion> regions_;
  MapRegion active_ = kNoMapRegion;
};

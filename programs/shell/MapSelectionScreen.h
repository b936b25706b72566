// The shell's map selection ("MapSelectionScreen", screen type 5): the map files on the storage
// cards ("<card>\/MapRegions/<name>" and "<card>\/Navi/MapRegions/<name>"), named by the skin texts
// 20200 on ("<file name>,<display text>", any extension) or, for a ".map" file no text names, by
// their path. The skin option `SelectionMode` decides whether the user must choose: "everytime"
// (or none) with two maps or more; "lastNotAvailabel" only when the map stored in the navigator's
// settings file is no longer among them. The chosen path becomes the shell's `CurrentPsf`, which
// "SaveMapAndStart" writes for the navigator.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "skin/SkinMessageHandler.h"

class ShellSettings;

class MapSelectionScreen : public SkinMessageHandler {
 public:
  static constexpr int kFirstNameText = 20200;

  explicit MapSelectionScreen(ShellSettings& settings) : settings_(settings) {}

  // Rebuilds the file and map lists; the number of maps. `CurrentPsf` becomes the last map added.
  int BuildMapList();
  bool IsSelectionNeeded();
  // Fills "MapsTextListBox" sorted by display text when the form opens; follows its selection.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  const std::vector<std::string>& GetFiles() const { return files_; }
  // Path and display text, in the order added.
  const std::vector<std::pair<std::string, std::string>>& GetMaps() const { return maps_; }

 private:
  void CollectMapFiles();
  void SetMap(const std::string& path, const std::string& display);
  bool HasMap(const std::string& path) const;
  // `CurrentPsf` of the navigator's settings file; empty without one.
  static std::string StoredMap();

  ShellSettings& settings_;
  std::vector<std::string> files_;
  std::vector<std::pair<std::string, std::string>> maps_;
};

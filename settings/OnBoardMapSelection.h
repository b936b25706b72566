// The on-board map screens: area 21 lists the map files that the engine's guidance information
// offers, each with its size in MB, and keeps the user's choice (and where the list stood) when it
// is left; area 23 asks to confirm the chosen map. The list belongs to the engine: every read
// takes the guidance information's lock and releases it before returning.
#pragma once

#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "skin/ListDataProvider.h"

class GuidanceInfo;
class MapFileInfo;
class NavEngineApi;
class VirtualDataTextListBox;

// The choice carried between the two screens.
struct OnBoardMapInfo {
  static constexpr int kMaxText = 255;

  virtual ~OnBoardMapInfo() = default;

  int selected = 0;  // index of the chosen entry, -1 none
  int top = 0;       // first visible entry when the list was left
  std::string referenceText;  // the chosen file's identification, at most kMaxText - 1 bytes
  std::string displayText;    // the chosen entry's list text
};

class OnBoardMapConfigArea : public ScreenForm, public ListDataProvider {
 public:
  static constexpr int kListElement = 66;
  static constexpr int kMaxEntryText = 255;

  // The engine may be null (an empty list).
  OnBoardMapConfigArea(NavEngineApi* engine, OnBoardMapInfo& info) : engine_(engine), info_(info) {}

  // Hands the list this form as its data, scrolled and selected as it was left.
  int OnShow() override;
  // Stores where the list stands (first visible entry, selected index, -1 for an empty list); the
  // settings unit calls it before it closes the form, while the list is still there.
  void OnStore() override;
  // Stores the chosen entry's reference and display texts; an index beyond the list empties the
  // reference text, -1 leaves both.
  void OnHide() override;

  // ListDataProvider.
  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  int GetEntryCount() override;

  // "<name> <size>MB" with the size in MB to three decimals, cut to kMaxEntryText - 1 bytes.
  static std::string EntryText(const MapFileInfo& file);

 private:
  GuidanceInfo* Guidance() const;

  NavEngineApi* engine_;
  OnBoardMapInfo& info_;
  VirtualDataTextListBox* list_ = nullptr;
};

class OnBoardMapConfirmArea : public ScreenForm {
 public:
  static constexpr int kTextElement = 220;

  explicit OnBoardMapConfirmArea(OnBoardMapInfo& info) : info_(info) {}
  // Shows the chosen entry's text.
  int OnShow() override;

 private:
  OnBoardMapInfo& info_;
};

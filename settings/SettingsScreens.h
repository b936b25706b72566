// The small settings screens: the about screen (program version and the maps' identification,
// with a unique-id text shown only on request), the error screens (a title and a message by skin
// text number) and the settings start pages, whose RDS-TMC button follows the receiver.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"
#include "settings/TmcStation.h"

class SearchServiceHolder;
class SkinElement;
class TmcComponent;

// The element of the form's tree with that name or id, null when there is none.
SkinElement* FindFormElement(SkinForm* form, const char* name);
SkinElement* FindFormElement(SkinForm* form, int id);

class AboutArea : public ScreenForm {
 public:
  static constexpr const char* kVersion = "2.3A";
  static constexpr const char* kBuild = "4332";
  static constexpr int kMaxText = 256;
  static constexpr int kMapIdBuffer = 255;

  // Null: no maps.
  void SetMapData(const SearchServiceHolder* maps) { maps_ = maps; }
  int OnShow() override;
  void ShowUniqueId();

  // The skin's text with " <version>-<build>" appended, then " <map>" with the map identification
  // cut before its first "_" when it has one. The skin text is kept as written: it is not a
  // format, so a "%" in it shows as it is. Each part is cut to the screen's buffer.
  static std::string VersionText(const char* skinText, const char* mapId);
  // The first usable map file's identification; empty without maps.
  static std::string MapIdentification(const SearchServiceHolder* maps);

 private:
  const SearchServiceHolder* maps_ = nullptr;
};

class SettingErrorArea : public ScreenForm {
 public:
  SettingErrorArea(int messageText, int titleText) : message_(messageText), title_(titleText) {}
  int OnShow() override;
  int GetMessageText() const { return message_; }
  int GetTitleText() const { return title_; }

 private:
  int message_;
  int title_;
};

class SettingStartScreen : public ScreenForm, public TmcStationListener {
 public:
  static constexpr int kTmcElement = 10159;
  void SetTmc(TmcComponent* tmc) { tmc_ = tmc; }
  int OnShow() override;
  void OnStationNotice(int notification) override;

 private:
  void ShowTmcElement(bool show);
  TmcComponent* tmc_ = nullptr;
};

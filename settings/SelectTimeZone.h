// The time zone screen (settings area 38). Its lists come from ranges of skin texts
// ("index,zone name") chosen by the continent of the installed maps; outside Europe the user also
// picks the daylight-saving mode. The choice goes to the time zone manager when the screen closes.
// Europe has one rule for daylight saving, so its form has no mode list and closing it sets the
// mode back to 0 (by the zone's rules).
#pragma once

#include <functional>

#include "app/screen/AreaDelegate.h"
#include "app/screen/ScreenForm.h"
#include "settings/NumberedTexts.h"

class ISkinHost;
class SelectTimeZoneController;
class SkinElement;
class TimeZoneManager;

class SelectTimeZone : public ScreenForm {
 public:
  static constexpr int kZoneDropDown = 10158;
  static constexpr int kDaylightDropDown = 10220;
  static constexpr int kZoneList = 10221;

  explicit SelectTimeZone(SelectTimeZoneController& controller) : controller_(controller) {}

  int OnShow() override;
  void OnStore() override;

  // The property names of a continent's zone range; null for a continent without zones.
  static const char* FirstZoneProperty(int continent);
  static const char* LastZoneProperty(int continent);

 private:
  void FillZones(SkinElement* element);

  SelectTimeZoneController& controller_;
};

class SelectTimeZoneController : public AreaDelegate {
 public:
  static constexpr int kArea = 38;

  // The continent of the installed maps, asked whenever the screen opens (ContinentCodeOfMapRegion
  // of the map-data service's first usable file).
  using ContinentSource = std::function<int()>;

  // Host and manager may be null: no skin host opens no form, no manager shows and stores
  // nothing; no continent source counts as Europe.
  SelectTimeZoneController(ISkinHost* host, TimeZoneManager* zones, ContinentSource continent,
                           SkinTextLookup texts = SkinManagerText)
      : host_(host), zones_(zones), continent_(std::move(continent)), texts_(std::move(texts)) {}
  ~SelectTimeZoneController() override;

  void Bind() override {}
  void Reset() override {}
  // Opens "SelectTimeZoneAndDayLight" outside Europe, else "SelectTimeZone".
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // 0 Europe, 1 North America, 2 Oceania, other values have no zone list.
  int GetContinent() const;
  const char* FormName() const;
  TimeZoneManager* GetTimeZones() const { return zones_; }
  const SkinTextLookup& GetTexts() const { return texts_; }
  SelectTimeZone* GetForm() const { return form_; }

 private:
  ISkinHost* host_;
  TimeZoneManager* zones_;
  ContinentSource continent_;
  SkinTextLookup texts_;
  SelectTimeZone* form_ = nullptr;
  const char* openName_ = nullptr;
};

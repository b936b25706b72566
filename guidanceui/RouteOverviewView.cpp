#include "guidanceui/RouteOverviewView.h"

#include <algorithm>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "engine/ScopedLock.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/MapNameText.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidanceui/RouteListEntryFactory.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "navengine/NavEngineApi.h"
#include "render/RoadIconSet.h"
#include "routing/follow/RouteSegmentName.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"

using namespace screen_readings;

RouteOverviewView::RouteOverviewView(GuidanceInfo* guidanceInfo, NavEngineApi* engine)
    : guidanceInfo_(guidanceInfo), engine_(engine) {}

RouteOverviewView::~RouteOverviewView() {
  // A form taken down without its unload: no notice and no queued refresh may reach it any more.
  GuidanceInfo* info = guidanceInfo_.load();
  if (listening_ && info != nullptr) info->RemoveListener(this);
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

int RouteOverviewView::RoadNumberClassOfDrawnKind(int kind) {
  // The map draws motorways as kind 1, trunk and primary roads as 2, secondary 3, tertiary 4; the
  // road colours are keyed by road-number class (motorway 2, then 3, 4, 5 down the hierarchy).
  static constexpr int kClassOfKind[] = {0, 2, 3, 4, 5};
  return kind >= 0 && kind < static_cast<int>(std::size(kClassOfKind)) ? kClassOfKind[kind] : 0;
}

int RouteOverviewView::RoadNumberClassOf(int signValue, int drawnKind) {
  // The compiled maps carry no drawn kind in the links' name data (it reads 0), while a road
  // number sign carries the class its shield is drawn with: the row then matches the shield.
  constexpr int kFirstClass = 2, kLastClass = 5;
  if (signValue >= kFirstClass && signValue <= kLastClass) return signValue;
  return RoadNumberClassOfDrawnKind(drawnKind);
}

RoadIconSet* RouteOverviewView::FindRoadIcons() const {
  if (roadIcons_ != nullptr) return roadIcons_;
  NavigationComponent* navigation = appCore_ ? appCore_->GetNavigation() : nullptr;
  NavEngineHost* host = navigation ? navigation->GetEngineHost() : nullptr;
  return host ? host->GetRoadIconSet() : nullptr;
}

void RouteOverviewView::OnLoad() {
  ScreenForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  streetList_ = root ? dynamic_cast<ListBox*>(root->FindChildByName(kListName)) : nullptr;
  notAvailable_ = root ? root->FindChildByName(kNotAvailableName) : nullptr;
  NavAppObject* application = NavAppObject::Get();
  appCore_ = application ? application->GetCore() : nullptr;
  if (streetList_ != nullptr) {
    streetList_->SetGenerator(new RouteListEntryFactory(), true);
    streetList_->RefreshLayout(false);
  }
  loaded_ = true;
  if (GuidanceInfo* info = guidanceInfo_.load()) {
    info->AddListener(this);
    listening_ = true;
  }
  if (engine_ != nullptr) engine_->SetGuidanceActive(true);
  // A route whose streets are known already fills the list now: the engine posts a refresh only
  // when they change, which a standing car does not do.
  if (CheckAvailable()) Refresh();
}

void RouteOverviewView::OnUnload() {
  loaded_ = false;
  if (streetList_ != nullptr) ClearStreets();
  if (engine_ != nullptr) engine_->SetGuidanceActive(false);
  // Once removed (under the snapshot's lock) the listener runs no more, so nothing is posted after
  // the cancel below.
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  listening_ = false;
  if (streetList_ != nullptr) streetList_->SetGenerator(nullptr, false);
  MainThreadInvoker::Instance()->CancelForTarget(this);
  streetList_ = nullptr;
  notAvailable_ = nullptr;
  ScreenForm::OnUnload();
}

void RouteOverviewView::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  if (source == nullptr && changes == nullptr) {
    guidanceInfo_ = nullptr;
    listening_ = false;
    return;
  }
  if (!loaded_ || source == nullptr || changes == nullptr) return;
  atDestination_ = IsAtDestination(*source) ? 1 : 0;
  if (LegRemainingDistanceChanged(*changes) || LegStreetsChanged(*changes) || RouteReferenceChanged(*changes)) {
    MainThreadInvoker::Instance()->Post(this, 0, 0, 0, nullptr);
  }
}

void RouteOverviewView::OnCallback(std::int32_t, std::int32_t, std::int32_t, void*) { Refresh(); }

void RouteOverviewView::ShowNotAvailable(int text, bool redraw) {
  if (notAvailable_ == nullptr) return;
  notAvailable_->SetText(notAvailable_->GetTextById(text), redraw);
  notAvailable_->Show(true);
}

bool RouteOverviewView::CheckAvailable() {
  GuidanceInfo* info = guidanceInfo_.load();
  bool routeValid = false, hasStreets = false;
  if (info != nullptr) {
    ScopedLock hold(info->lock);
    routeValid = IsRouteValid(*info);
    // A list the engine has made but not filled yet is no list to show: an empty frame says nothing.
    const RouteSegmentNameList* streets = GetCurrentLegStreetList(*info);
    hasStreets = streets != nullptr && streets->GetCount() > 0;
  }
  if (routeValid && hasStreets) return true;
  ShowNotAvailable(routeValid ? kNoStreetListText : kNoRouteText, true);
  if (streetList_ != nullptr) {
    ClearStreets();
    streetList_->Hide(true);
  }
  return false;
}

void RouteOverviewView::Refresh() {
  if (atDestination_.load() != 0) {
    if (streetList_ != nullptr) {
      ClearStreets();
      streetList_->Hide(true);
    }
    ShowNotAvailable(kAtDestinationText, false);
    return;
  }
  GuidanceInfo* info = guidanceInfo_.load();
  if (streetList_ != nullptr && info != nullptr) {
    int firstVisible = 0;
    {
      ScopedLock hold(info->lock);
      if (!CheckAvailable()) return;
      firstVisible = streetList_->GetFirstVisible();
      ClearStreets();
      AppendStreets(*GetCurrentLegStreetList(*info), GetLegRemainingDistance(*info));
      // The later legs, each after its header, as far as their street lists reach.
      const int legCount = info->legCount;
      for (int leg = std::max(GetCurrentLeg(*info) + 1, 1); leg < legCount; ++leg) {
        auto* header = new RouteListEntryRecord();
        header->legIndex = leg;
        AppendRecord(header);
        const GuidanceLegItem* item = GetLegItem(*info, leg);
        const RouteSegmentNameList* streets = item ? item->record : nullptr;
        if (streets == nullptr) break;
        AppendStreets(*streets, item->distance);
      }
    }
    streetList_->SetFirstVisible(firstVisible);
    streetList_->RefreshLayout(true);
    streetList_->Show(true);
  }
  if (notAvailable_ != nullptr) notAvailable_->Hide(true);
  if (streetList_ != nullptr && streetList_->IsVisible()) streetList_->SetFocus();
}

void RouteOverviewView::AppendRecord(RouteListEntryRecord* record) {
  streetList_->AddEntry(nullptr, -1, nullptr, -1, false, reinterpret_cast<std::intptr_t>(record));
}

void RouteOverviewView::AppendStreets(const RouteSegmentNameList& streets, std::int32_t startDistance) {
  if (streetList_ == nullptr) return;
  RoadIconSet* icons = FindRoadIcons();
  const std::vector<std::int32_t> metres = GetStreetRowMetres(streets, startDistance);
  const int count = streets.GetCount();
  for (int i = 0; i < count; ++i) {
    const RouteSegmentName& item = *streets.GetAt(i);
    auto* record = new RouteListEntryRecord();
    // The names are the map's text; the list shows them in the screen's code page.
    record->name = ScreenTextOfMapName(item.text);
    record->country = item.country;
    record->distance = metres[static_cast<std::size_t>(i)];
    const int roadClass = RoadNumberClassOf(item.signValue, item.nameType);
    if (const RoadIconDef* colours = icons && roadClass != 0 ? icons->FindDefinition(item.country * 100 + roadClass)
                                                             : nullptr) {
      record->backColour = colours->GetTextBackgroundColour();
      record->textColour = colours->GetTextColour();
    }
    // The own name is the second text unless it repeats the first.
    if (item.ownName && !item.ownName->empty() && *item.ownName != item.text) {
      record->secondText = ScreenTextOfMapName(*item.ownName);
    }
    if (!item.directionText.empty()) record->thirdText = ScreenTextOfMapName(item.directionText);
    AppendRecord(record);
  }
}

void RouteOverviewView::ClearStreets() {
  if (streetList_ == nullptr) return;
  for (int i = 0, count = streetList_->GetEntryCount(); i < count; ++i) {
    ListEntry* entry = streetList_->GetEntry(i);
    if (entry == nullptr) continue;
    delete reinterpret_cast<RouteListEntryRecord*>(entry->userData);
    entry->userData = 0;
  }
  streetList_->Clear(false);
}

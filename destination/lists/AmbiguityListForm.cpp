/*
 * Turns the model's search results into list rows and hands the chosen record back to the model.
 * OnLoad prepares header texts and preferred brands and sets the title by the model's list kind.
 * After that a user event calls Rebuild directly, while a request or a valid position fix reaches
 * it through the main thread invoker's queue. Rebuild reads the records under the guidance lock
 * and gives each row a number, remembering the generation it read. SelectRow turns that number
 * back into a record only while the generation still matches, so an outdated row yields no
 * destination.
 */
#include "destination/lists/AmbiguityListForm.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "destination/lists/DestinationListModel.h"
#include "destination/lists/PreferredPetrols.h"
#include "destination/screens/AddressArguments.h"
#include "engine/GeoCoord.h"
#include "engine/Lockable.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"

namespace {

// Counts the terminating zero as well: FormatHeaderText keeps at most 255 characters of a header.
constexpr std::size_t kHeaderBytes = 256;
constexpr int kEntryBytes = 512;
constexpr int kStreetLineLimit = 50;
// A kilometre has 100,000 cm, so 250,000 cm become 2.5 km.
constexpr double kKmPerCm = 1e-5;
// A requested rebuild. OnCallback runs it without keepChoice, so the choice goes back to the first
// row.
constexpr std::int32_t kRebuildCode = 1;
// A rebuild for a new position: the same results with new distances.
constexpr std::int32_t kPositionRebuildCode = 2;

// Found around a position: around the vehicle, near a point, or around on the way.
bool IsAround(const DestinationRecord& record) { return record.poiSearchType >= 2 && record.poiSearchType <= 4; }

// What a row stands for, kept as its entry's data: result i of the shown generation as i + 1, the
// extra entry as 0, the headers as -1 and -2. Never a record's address: a search replaces the
// records (and frees them) before the list is rebuilt, and a new record may take a freed one's place.
constexpr std::intptr_t kExtraRow = 0;
// Result 0 becomes 1 and result 4 becomes 5, so results lie above kExtraRow and headers below it,
// and a plain comparison tells the three kinds of row apart.
std::intptr_t ResultRow(int index) { return static_cast<std::intptr_t>(index) + 1; }
std::intptr_t HeaderRow(int header) { return -1 - static_cast<std::intptr_t>(header); }

}  // namespace

AmbiguityListForm::AmbiguityListForm(DestinationListModel* model, PositionManager* positions)
    : model_(model), positions_(positions) {
  // The headers go through the same formatting as the results in Rebuild. Being without
  // coordinates is what keeps their argument 7 there; an address search with another geocode type
  // has it cleared.
  for (DestinationRecord& header : headers_) {
    header.SetPoiTypeId(static_cast<std::uint32_t>(-1));
    header.poiSearchType = DestinationRecord::kSearchAddress;
    header.geocodeType = DestinationRecord::kNoCoordinates;
  }
}

// OnUnload takes both flags down, so right after it neither step is done a second time.
AmbiguityListForm::~AmbiguityListForm() {
  if (listening_ && positions_ != nullptr) positions_->RemoveListener(this);
  if (queued_) {
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
  }
}

SkinElement* AmbiguityListForm::Find(const char* name) {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

// With the property "Fuel", the skin text "My #!" gives "My Fuel!", and a text without a mark,
// such as " stops", gives "Fuel stops". A null property leaves the skin text as it is, "#"
// included, and a null skin text gives an empty string. A capacity of 0 sets no limit.
std::string AmbiguityListForm::FormatHeaderText(const char* skinText, const char* property, std::size_t capacity) {
  std::string text;
  if (skinText == nullptr) return text;
  if (property == nullptr) {
    text = skinText;
  } else if (const char* mark = std::strchr(skinText, '#')) {
    text.assign(skinText, static_cast<std::size_t>(mark - skinText));
    text += property;
    text += mark + 1;
  } else {
    text = std::string(property) + skinText;
  }
  if (capacity > 0 && text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

void AmbiguityListForm::OnLoad() {
  SkinForm::OnLoad();
  SkinElement* root = GetRootContainer();
  const char* property = root != nullptr ? root->GetProperty("FormatStringPreferredPoi") : nullptr;
  const int headerTexts[2] = {kPreferredHeaderText, kOtherHeaderText};
  for (int i = 0; i < 2; ++i) {
    const char* text = root != nullptr ? root->GetTextById(headerTexts[i]) : nullptr;
    headers_[i].SetName(FormatHeaderText(text, property, kHeaderBytes).c_str());
  }
  // IsPreferred works with this copy until the form is loaded again.
  brands_ = LoadPreferredPetrols(settings_);
  list_ = dynamic_cast<ListBox*>(Find("AmbiguityList"));
  SkinElement* title = Find("Title");
  SkinElement* loading = Find("LoadList");
  SkinElement* similar = Find("SimilarResultsButton");
  // Kinds 0, 4 and 5 build the list during loading. Kinds 1, 2 and 3 only get their title here,
  // and their rows wait for a later rebuild such as the one in OnUserEvent.
  const std::int32_t kind = model_ != nullptr ? model_->listKind : 0;
  if (title != nullptr) {
    // The title can only have been found through the root, so root is not null inside this lambda.
    auto setTitle = [&](int text) {
      if (const char* value = root->GetTextById(text)) title->SetText(value, true);
    };
    switch (kind) {
      case 0:
      case 4:
        if (loading != nullptr) loading->Hide(true);
        setTitle(30010);
        break;
      case 1:
      case 2:
        setTitle(30089);
        break;
      case 3:
        setTitle(30090);
        break;
      case 5:
        if (loading != nullptr) loading->Hide(true);
        // Kind 5 leaves right after hiding the button, because the test further down could show it
        // again. Without such a button it goes on to the rebuild at the end.
        if (similar != nullptr) {
          similar->Hide(true);
          Rebuild();
          return;
        }
        break;
      default:
        break;
    }
  }
  if (similar != nullptr) {
    if (model_ != nullptr && model_->HasSimilarResults()) {
      similar->Show(true);
    } else {
      similar->Hide(true);
    }
  }
  if (kind == 0 || kind == 4 || kind == 5) {
    // Rebuild leaves this index alone when the form has no list, so the earlier choice is dropped
    // before the call.
    if (model_ != nullptr) model_->selectedIndex = -1;
    Rebuild();
  }
}

void AmbiguityListForm::OnUnload() {
  if (listening_) {
    if (positions_ != nullptr) positions_->RemoveListener(this);
    listening_ = false;
  }
  // A rebuild queued on request waits as well as one queued by a position: neither may run on an
  // unloaded form.
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
  queued_ = false;
  // The kind counts for one showing: unless it is set anew, the next load takes the path of kind 0
  // and builds at once.
  if (model_ != nullptr) model_->listKind = 0;
}

// Only events with 0 in second are taken, as PostResultsArrived sends them. The count in first is
// not read, since ShowResultCount uses resultCount_. The loading element goes away only after the
// rows are in place.
void AmbiguityListForm::OnUserEvent(SEV_USER* event) {
  if (event == nullptr || event->second != 0) return;
  Rebuild();
  if (SkinElement* loading = Find("LoadList")) loading->Hide(true);
}

void AmbiguityListForm::RequestRebuild(bool flag) {
  if (!flag) return;
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) {
    // Raised before the post, so the flag is up for as long as the call may wait. Rebuild takes it
    // down.
    queued_ = true;
    invoker->Post(this, kRebuildCode, 0, 0, nullptr);
  }
}

// SetResultCount belongs before this call, as the count is copied into the event here and shown by
// the rebuild that follows.
void AmbiguityListForm::PostResultsArrived() {
  auto* event = new SEV_USER;
  event->first = resultCount_;
  event->second = 0;
  PostEvent(event);
}

// Works with nothing but the record and the invoker, because the list and the model are used on
// the user-interface thread. A fix that is not valid is dropped, and the distances shown stay as
// they are.
void AmbiguityListForm::OnPosition(const PositionRecord& record) {
  if (record.fixStatus != PositionRecord::kValidFix) return;
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Post(this, kPositionRebuildCode, 0, 0, nullptr);
}

// The code is all that a queued call carries. Rebuild reads the records and the position as they
// are when it runs, not as they were when it was posted.
void AmbiguityListForm::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (code == kRebuildCode) Rebuild();
  if (code == kPositionRebuildCode) Rebuild(true);
}

// One brand inside one of the record's type ranges is enough. With no brands loaded nothing is
// preferred, and Rebuild then shows no headers.
bool AmbiguityListForm::IsPreferred(const DestinationRecord& record) const {
  if (record.poiSearchType == DestinationRecord::kSearchAddress) return false;
  const PoiTypeRangeList& ranges = record.GetPoiTypeRanges();
  for (std::uint32_t brand : brands_) {
    for (int i = 0; i < ranges.GetSize(); ++i) {
      if (ranges.GetAt(i).Holds(brand)) return true;
    }
  }
  return false;
}

// 1,234,500 cm become 12.345 km, and in imperial mode about 7.67 miles, before the number is
// formatted. Without a unit manager the value stays in kilometres and is marked "km".
std::string AmbiguityListForm::DistanceText(const DestinationRecord& record, double latitude, double longitude) {
  const GeoCoord here(latitude, longitude);
  const GeoCoord there(record.latitude, record.longitude);
  double value = here.GreatCircleDistanceCm(there) * kKmPerCm;
  UnitManager* units = units_ != nullptr ? units_ : UnitManager::Instance();
  if (units != nullptr && units->GetUnitMode() == UnitManager::kImperial) value = UnitManager::KmToMiles(value);
  const char* symbol = units != nullptr ? units->GetLongUnitSymbol() : "km";
  return FormatBeelineNumber(value) + " " + (symbol != nullptr ? symbol : "");
}

// Runs in a fixed order: what must survive is noted before the list is cleared, the records are
// read and formatted under the guidance lock, and the choice is made after that lock is released,
// because SelectRow takes it again by itself.
void AmbiguityListForm::Rebuild(bool keepChoice) {
  queued_ = false;
  if (list_ == nullptr) {
    ShowResultCount();
    return;
  }
  const int firstVisible = list_->GetFirstVisible();
  // The result the user chose (a tap, the arrow keys); a car that stands sends a fix a second, so
  // selecting the first entry again at each made every other result impossible to take.
  const int keptIndex = keepChoice ? list_->GetSelected() : -1;
  // Row 0 is the default choice further down, so only a later row has to be remembered.
  const ListEntry* kept = keptIndex > 0 ? list_->GetEntry(keptIndex) : nullptr;
  const std::intptr_t keptRow = kept != nullptr ? kept->userData : kExtraRow;
  // Noted before shownGeneration_ takes its new value; comparing the two later tells whether the
  // records are still those of the previous build.
  const std::uint64_t keptGeneration = shownGeneration_;
  list_->Clear(false);
  GuidanceInfo* guidance = model_ != nullptr ? model_->GetGuidanceInfo() : nullptr;
  if (guidance == nullptr) {
    if (model_ != nullptr) model_->selectedIndex = -1;
    ShowResultCount();
    return;
  }
  // The rows below hold bare record pointers, which stay good only while this lock keeps the
  // records from being replaced.
  Lockable* lock = guidance->lock;
  if (lock != nullptr) lock->Lock();
  SkinElement* root = GetRootContainer();
  if (root != nullptr) root->LockPaint();
  // Both coordinates must be valid. They are copied once under the lock, so all distances of a
  // build start from the same point.
  const bool positionKnown = guidance->position.latitudeValid != 0 && guidance->position.longitudeValid != 0;
  const double latitude = guidance->position.latitude;
  const double longitude = guidance->position.longitude;

  DestinationList& results = model_->GetResults();
  // Read under the same lock as the records, so that row numbers and generation belong together.
  shownGeneration_ = results.GetGeneration();
  struct Row {
    DestinationRecord* record;
    std::intptr_t data;
  };
  // Two passes of one order: each group keeps its results in the sequence of the model, and each
  // row keeps the result's index there, whatever its place in the list.
  std::vector<Row> preferred;
  std::vector<Row> others;
  for (int i = 0; i < results.GetCount(); ++i) {
    DestinationRecord* record = results.GetAt(i);
    (IsPreferred(*record) ? preferred : others).push_back(Row{record, ResultRow(i)});
  }
  std::vector<Row> shown;
  // Headers only make sense with something in both groups. For results A, B and C with B alone
  // preferred, the rows are header, B, header, A, C with the data -1, 2, -2, 1, 3.
  const bool headers = !preferred.empty() && !others.empty();
  if (headers) shown.push_back(Row{&headers_[0], HeaderRow(0)});
  shown.insert(shown.end(), preferred.begin(), preferred.end());
  if (headers) shown.push_back(Row{&headers_[1], HeaderRow(1)});
  shown.insert(shown.end(), others.begin(), others.end());

  AddressArguments::Options options;
  options.streetLineLimit = kStreetLineLimit;
  for (const Row& row : shown) {
    DestinationRecord* record = row.record;
    AddressArguments arguments(*record, options);
    std::string streetLine = arguments.Get(6) != nullptr ? arguments.Get(6) : "";
    if (streetLine.size() > static_cast<std::size_t>(kStreetLineLimit)) streetLine.resize(kStreetLineLimit);
    arguments.Set(6, streetLine.c_str());
    // A result of an address search loses argument 7 unless it has no coordinates, which is how
    // the headers keep theirs.
    const bool named = record->poiSearchType != DestinationRecord::kSearchAddress ||
                       record->geocodeType == DestinationRecord::kNoCoordinates;
    if (!named) arguments.Set(7, nullptr);
    arguments.Set(8, nullptr);
    arguments.Set(9, nullptr);
    arguments.Set(11, "^F50^");
    // Declared outside the block below, so that its text lives until FormatAddress has used the
    // arguments.
    std::string distance;
    if (IsAround(*record)) {
      arguments.Set(3, nullptr);
      // Listening starts with the first row that needs a distance; a list of plain addresses is
      // not rebuilt when the vehicle moves.
      if (!listening_ && positions_ != nullptr) {
        // The position manager calls its listeners under its own lock, which a position thread may
        // hold while it waits for the snapshot's lock: never take it holding ours.
        if (lock != nullptr) lock->Unlock();
        positions_->AddListener(this);
        if (lock != nullptr) lock->Lock();
        listening_ = true;
        // Records replaced meanwhile are freed: the rest of the rows waits for their rebuild.
        if (results.GetGeneration() != shownGeneration_) break;
      }
      if (positionKnown) {
        distance = DistanceText(*record, latitude, longitude);
        arguments.Set(8, distance.c_str());
      }
    }
    char text[kEntryBytes] = {};
    // A record that cannot be formatted gets no row. List places and result indexes can differ for
    // this reason too, so the row's data has to be used to find the record.
    if (FormatAddress(root, *record, arguments, AddressArguments::kAmbiguityTemplate, text, sizeof text)) {
      list_->AddEntry(text, -1, nullptr, -1, false, row.data);
    }
  }
  // Taken while the lock is still held, since the results may be replaced once it is released.
  const int shownResults = results.GetCount();
  if (lock != nullptr) lock->Unlock();
  bool extra = false;
  if (model_->IsAlternativeAvailable()) {
    const char* text = root != nullptr ? root->GetTextById(kAlternativeText) : nullptr;
    list_->AddEntry(text != nullptr ? text : "", -1, nullptr, -1, false, kExtraRow);
    extra = true;
  }
  list_->Refresh();
  list_->SetFirstVisible(firstVisible);
  // Only a result keeps its place: the rebuild for a position lists the same records in the same
  // order, and a header or the extra entry is no choice. Results replaced meanwhile are others.
  int chosen = 0;
  // The bounds are tested before the entry is read. If row 3 carried the data 2 before and carries
  // it again, it stays chosen; if another result stands there now, the choice falls back to row 0.
  if (keptRow > kExtraRow && keptGeneration == shownGeneration_ && keptIndex < list_->GetEntryCount() &&
      list_->GetEntry(keptIndex)->userData == keptRow) {
    chosen = keptIndex;
  }
  list_->Select(chosen, true);
  // Counts list rows, headers included, and not results. It is -1 when there is neither a result
  // nor the extra entry.
  model_->selectedIndex = shownResults > 0 || extra ? chosen : -1;
  if (list_->GetEntryCount() > 0 && list_->GetSelected() >= 0) {
    if (ListEntry* entry = list_->GetEntry(list_->GetSelected())) SelectRow(entry->userData, false);
  }
  // Painting stays locked until rows, scroll position and selection are all set, so no half-built
  // list is drawn.
  if (root != nullptr) root->UnlockPaint();
  list_->Invalidate();
  ShowResultCount();
}

// With a limit of 100, a count of 250 is shown as ">100" and a count of 100 as "100", each
// followed by the plural noun; a count of 1 takes the singular.
void AmbiguityListForm::ShowResultCount() {
  if (resultCount_ == -1) return;
  SkinManager* skin = SkinManager::Instance();
  SkinElement* count = skin != nullptr ? skin->FindElement("NumberOfResults") : nullptr;
  if (count == nullptr) return;
  SkinElement* root = GetRootContainer();
  const char* noun = root != nullptr ? root->GetTextById(resultCount_ == 1 ? kOneResultText : kResultsText) : nullptr;
  const char* limitText = root != nullptr ? root->GetTextById(kLimitText) : nullptr;
  const int limit = limitText != nullptr ? std::atoi(limitText) : kDefaultLimit;
  char text[64];
  if (resultCount_ > limit) {
    std::snprintf(text, sizeof text, ">%d %s", limit, noun != nullptr ? noun : "");
  } else {
    std::snprintf(text, sizeof text, "%d %s", resultCount_, noun != nullptr ? noun : "");
  }
  count->SetText(text, true);
}

bool AmbiguityListForm::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (message == nullptr || element == nullptr || message->type != SkinMessage::kSelection || element->GetId() != kListId) {
    return false;
  }
  if (model_ == nullptr || list_ == nullptr) return true;
  // Cleared first, so that each way out below without a destination leaves the model with no
  // selected row.
  model_->selectedIndex = -1;
  const int selected = list_->GetSelected();
  ListEntry* entry = selected >= 0 ? list_->GetEntry(selected) : nullptr;
  // A header, the extra entry, or a result of records replaced since the list was built (their
  // rebuild is queued): no destination.
  if (entry == nullptr || entry->userData <= kExtraRow) return true;
  if (SelectRow(entry->userData, true)) model_->selectedIndex = selected;
  return true;
}

// The sign of the row decides: headers and the extra entry need no lock, as they do not touch the
// results. When a result is refused, SetSelected is not called and the model keeps the record it
// had.
bool AmbiguityListForm::SelectRow(std::intptr_t row, bool tapped) {
  if (row < 0) {
    model_->SetSelected(&headers_[row == HeaderRow(0) ? 0 : 1]);
    return false;
  }
  if (row == kExtraRow) {
    model_->SetSelected(nullptr);
    return false;
  }
  GuidanceInfo* guidance = model_->GetGuidanceInfo();
  Lockable* lock = guidance != nullptr ? guidance->lock : nullptr;
  // Held from the generation test until the model has taken the record, so the results cannot be
  // replaced in between.
  if (lock != nullptr) lock->Lock();
  DestinationList& results = model_->GetResults();
  // Undoes ResultRow: the data 3 stands for result 2.
  const int index = static_cast<int>(row - 1);
  const DestinationRecord* record = results.GetGeneration() == shownGeneration_ && index < results.GetCount()
                                        ? results.GetAt(index)
                                        : nullptr;
  // A tour's placeholder is no destination to tap; a rebuild still marks it as the first row.
  const bool chosen = record != nullptr && !(tapped && record->isDummy);
  if (chosen) model_->SetSelected(record);
  if (lock != nullptr) lock->Unlock();
  return chosen;
}

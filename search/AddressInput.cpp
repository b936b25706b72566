/*
 * Runs the address entry as background jobs, one request at a time. A request checks the busy
 * flag, starts the operation on the current level's object under the lock, records what is pending
 * and hands over with BeginJob. Step then carries a waiting level on and, after an edit, has the
 * next characters listed before it queues the notice. The result getters answer only once a result
 * is ready. The pending fields tie a request to its later steps and are read and written under
 * lock_.
 */
#include "search/AddressInput.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/CityLevel.h"
#include "search/CountryLevel.h"
#include "search/HouseNumberLevel.h"
#include "search/PostcodeLevel.h"
#include "search/RegionLevel.h"
#include "search/StreetLevel.h"

namespace {
// The edits that StartEdit tells apart. These values are not those of AddressLevelBase::Operation,
// where kTypeChar is 1 and not 0, so the two must not be mixed.
enum Operation : int { kTypeChar, kDeleteChar, kSetText, kList, kFetch };
}  // namespace

AddressInput::AddressInput(RoutePointResolver* resolver, LockFactory* locks)
    : SearchInput(resolver, locks), lock_(locks != nullptr ? locks->CreateLock() : nullptr) {
  MapDataServer* server = resolver != nullptr ? &resolver->GetMapDataServer() : nullptr;
  country_ = std::make_unique<CountryLevel>(server);
  region_ = std::make_unique<RegionLevel>(server);
  postcode_ = std::make_unique<PostcodeLevel>(server);
  city_ = std::make_unique<CityLevel>(server);
  street_ = std::make_unique<StreetLevel>(server);
  houseNumber_ = std::make_unique<HouseNumberLevel>(server);
  // The country level is left out: it never waits, so there is nothing to wake it for.
  for (AddressLevelBase* level : {region_.get(), postcode_.get(), city_.get(), street_.get(), houseNumber_.get()}) {
    level->SetWakeListener(GetWake(), 0);
  }
}

// The resolver's worker may be stepping the levels right now: they stay until it has let go.
AddressInput::~AddressInput() { WithdrawFromResolver(); }

bool AddressInput::IsValidLevel(int level) { return (level >= 0 && level <= 4) || level == 7; }

void AddressInput::ListLevels(std::vector<int>& levels) { levels.insert(levels.end(), {0, 2, 1, 3, 4, 7}); }

// Level 0 gives null as well, as does the -1 of pendingLevel_ when nothing is pending, so callers
// handle the country level before they use the result.
AddressLevelBase* AddressInput::Level(int level) const {
  switch (level) {
    case 1:
      return region_.get();
    case 2:
      return postcode_.get();
    case 3:
      return city_.get();
    case 4:
      return street_.get();
    case 7:
      return houseNumber_.get();
    default:
      return nullptr;
  }
}

int AddressInput::SetLevelOption(int level, const std::map<int, std::string>& countryNames) {
  if (!IsValidLevel(level)) return kBusy;
  if (level != 0) return kNotForLevel;
  ScopedLock guard(lock_.get());
  country_->SetNameMap(countryNames);
  return kOk;
}

int AddressInput::SelectLevel(int level, const DestinationList* records) {
  if (IsBusy() || !IsValidLevel(level)) return kBusy;
  ScopedLock guard(lock_.get());
  current_ = level;
  // Null records leave the level's earlier context in place. Records given with level 0 are
  // ignored, as it has no object here.
  if (AddressLevelBase* object = Level(level); object != nullptr && records != nullptr) object->SetContext(*records);
  return kOk;
}

int AddressInput::GetCurrentLevel() const {
  ScopedLock guard(lock_.get());
  return current_;
}

void AddressInput::SetExtendedCharsMode(std::int8_t mode) {
  ScopedLock guard(lock_.get());
  extendedMode_ = mode;
}

std::int8_t AddressInput::GetExtendedCharsMode() const {
  ScopedLock guard(lock_.get());
  return extendedMode_;
}

int AddressInput::TypeChar(std::uint8_t c) { return StartEdit(kTypeChar, c, nullptr); }

int AddressInput::DeleteChar() { return StartEdit(kDeleteChar, 0, nullptr); }

int AddressInput::SetLevelText(const char* text) { return StartEdit(kSetText, 0, text); }

int AddressInput::ListCandidates() { return StartEdit(kList, 0, nullptr); }

int AddressInput::FetchItems(int first, int last) {
  if (IsBusy()) return kBusy;
  {
    ScopedLock guard(lock_.get());
    const int level = current_;
    if (level != 0 && Level(level) == nullptr) return kInvalid;
    // The level may hold the pointer to items_ while it waits, so the list is a member. It is
    // emptied first so that a page does not mix with the one before.
    items_.RemoveAll();
    if (level == 0) {
      country_->FetchItems(&items_, first, last);
    } else {
      Level(level)->FetchItems(&items_, first, last);
    }
    pendingLevel_ = level;
    // A notify code from the start: once the level is done, Step reports the items without listing
    // characters.
    pendingCode_ = kNotifyItems;
    pendingOperation_ = NextOperation();
  }
  // The job begins only when the pending fields are complete; a step that found kNone in them
  // would end it at once.
  BeginJob();
  return kOk;
}

// The level may finish the edit inside this call or be left waiting. Either way the notice comes
// from Step, so the caller need not tell the two apart.
int AddressInput::StartEdit(int operation, std::uint8_t c, const char* text) {
  if (IsBusy()) return kBusy;
  {
    ScopedLock guard(lock_.get());
    const int level = current_;
    if (level != 0 && Level(level) == nullptr) return kInvalid;
    // The house number is set as a whole text only.
    if (level == 7 && operation != kSetText) return kOk;
    if (operation == kSetText) {
      // The level and those that depend on it start again; postcode and city are alternatives.
      if (level == 0) country_->Reset();
      if (level == 1) {
        for (AddressLevelBase* l : {region_.get(), postcode_.get(), city_.get(), street_.get(), houseNumber_.get()}) {
          l->Reset();
        }
      } else if (level >= 2) {
        // Setting a postcode (level 2) resets postcode, street and house number but keeps the
        // city; setting a street (4) resets street and house number; level 7 resets only itself.
        Level(level)->Reset();
        if (level <= 3) street_->Reset();
        if (level <= 4) houseNumber_->Reset();
      }
    }
    const std::string owned = text != nullptr ? text : "";
    if (level == 0) {
      switch (operation) {
        case kTypeChar: country_->TypeChar(c); break;
        case kDeleteChar: country_->DeleteChar(); break;
        case kSetText: country_->SetText(owned.c_str()); break;
        default: break;
      }
    } else {
      AddressLevelBase* object = Level(level);
      switch (operation) {
        case kTypeChar: object->TypeChar(c); break;
        case kDeleteChar: object->DeleteChar(); break;
        case kSetText: object->SetText(owned.c_str()); break;
        default: break;
      }
    }
    pendingLevel_ = level;
    pendingOperation_ = NextOperation();
    if (operation == kList) {
      nextChars_.clear();
      ListNextCharsOf(level);
      pendingCode_ = kNotifyResult;
    } else if (level == 7) {
      // No listing: the characters listed on the level before do not follow a house number.
      nextChars_.clear();
      pendingCode_ = kNotifyResult;
    } else {
      // Indexed by level, so the order here is that of the level numbers and not of the enum:
      // level 3 gives kListCity, whose value is 4. Only levels 0 to 4 get this far.
      static constexpr int kListAfter[] = {kListCountry, kListRegion, kListPostcode, kListCity, kListStreet};
      pendingCode_ = kListAfter[level];
    }
  }
  BeginJob();
  return kOk;
}

void AddressInput::ListNextCharsOf(int level) {
  if (level == 0) {
    country_->ListNextChars(&nextChars_);
  } else {
    Level(level)->ListNextChars(&nextChars_);
  }
}

// Idle counts as done, because a level in state 0 has no operation that a step could carry on.
bool AddressInput::IsLevelDone(int level) const {
  if (level == 0) return true;  // the country level never waits
  const AddressLevelBase* object = Level(level);
  return object == nullptr || object->IsDone() || object->IsIdle();
}

// Typing on level 3 arrives as kListCity: calls step the city level until it is done, then one
// starts the listing and changes the code to kNotifyResult. A later call, with the listing done,
// queues the result notice, and the next one finds kNone and ends the job.
void AddressInput::Step() {
  int notice = kNoNotice;
  std::uint32_t operation = 0;
  {
    ScopedLock guard(lock_.get());
    if (pendingCode_ == kNone) {
      SetJobDone(true);
      ClearBusy();
      return;
    }
    if (!IsLevelDone(pendingLevel_)) {
      Level(pendingLevel_)->Step();
      if (!IsLevelDone(pendingLevel_)) return;
    }
    switch (pendingCode_) {
      case kNotifyResult:
        if (extendedMode_ == 1 && pendingLevel_ >= 2 && pendingLevel_ <= 4 && Level(pendingLevel_) != nullptr) {
          Level(pendingLevel_)->ListExtendedChars();
        }
        notice = kResultNotice;
        break;
      case kNotifyItems:
        notice = kItemsNotice;
        break;
      default:
        // An edit has finished: the next characters follow.
        nextChars_.clear();
        // The listing may have to wait too, so only the code changes here and the next call checks
        // the level again.
        ListNextCharsOf(pendingLevel_);
        pendingCode_ = kNotifyResult;
        return;
    }
    // Copied out under the lock, since the fields are cleared here and the notice is queued after
    // the lock is released.
    operation = pendingOperation_;
    pendingLevel_ = -1;
    pendingCode_ = kNone;
  }
  QueueNotice(notice, operation);
}

bool AddressInput::IsWaitingForInput() {
  // A wake that has come is used up here and answers false, so that the level gets its step even
  // though it still looks as if it were waiting.
  if (TakeWake()) return false;
  ScopedLock guard(lock_.get());
  const AddressLevelBase* object = Level(pendingLevel_);
  // A level waiting for its speller is woken by the reader (the wake listener).
  return pendingCode_ != kNone && object != nullptr && object->IsStep2() && !object->IsPolling();
}

// The caller holds lock_. The country level has no object to restart, so for it only the pending
// fields are cleared.
void AddressInput::CancelLocked() {
  if (pendingCode_ != kNone && Level(pendingLevel_) != nullptr) Level(pendingLevel_)->Restart();
  pendingLevel_ = -1;
  pendingCode_ = kNone;
}

void AddressInput::Stop() {
  ScopedLock guard(lock_.get());
  CancelLocked();
  SetJobDone(true);
}

void AddressInput::Cancel() {
  {
    ScopedLock guard(lock_.get());
    CancelLocked();
  }
  ClearBusy();
}

void AddressInput::ResetLevel() {
  if (IsBusy()) return;
  ScopedLock guard(lock_.get());
  if (current_ == 0) {
    country_->Reset();
  } else if (AddressLevelBase* object = Level(current_)) {
    object->Reset();
  }
}

// For levels 1 to 7 the pointer leads into the level's own buffer, so a later edit changes what it
// shows. Words that the level has moved to its prefix are not in it.
bool AddressInput::GetLevelText(int level, const char** text) const {
  if (!IsValidLevel(level) || text == nullptr) return false;
  ScopedLock guard(lock_.get());
  if (level == 0) {
    *text = country_->GetText();
  } else if (const AddressLevelBase* object = Level(level)) {
    *text = object->GetText();
  } else {
    *text = "";
  }
  return true;
}

int AddressInput::GetResult(int* count) {
  if (!IsResultReady()) return kBusy;
  ScopedLock guard(lock_.get());
  // A house number has no matches to count: *count stays untouched, and a null pointer is accepted
  // here.
  if (current_ == 7) return kOk;
  if (count == nullptr) return kInvalid;
  if (current_ == 0) {
    country_->CountMatches(count);
  } else if (AddressLevelBase* object = Level(current_)) {
    object->CountMatches(count);
  } else {
    return kInvalid;
  }
  return kOk;
}

int AddressInput::GetNextChars(std::vector<std::uint8_t>& chars) const {
  if (!IsResultReady()) return kBusy;
  ScopedLock guard(lock_.get());
  chars.insert(chars.end(), nextChars_.begin(), nextChars_.end());
  return kOk;
}

int AddressInput::GetItemList(DestinationList& items) const {
  if (!IsResultReady()) return kBusy;
  ScopedLock guard(lock_.get());
  // Copies are added behind what the caller's list already holds, so the next fetch can empty
  // items_ without touching them.
  for (int i = 0; i < items_.GetCount(); ++i) items.AddCopy(*items_.GetAt(i));
  return kOk;
}

int AddressInput::GetExtendedNextChars(std::vector<std::uint8_t>& chars) const {
  if (!IsResultReady()) return kBusy;
  ScopedLock guard(lock_.get());
  if (current_ == 0 || current_ == 7) return kOk;
  const AddressLevelBase* object = Level(current_);
  if (object == nullptr) return kInvalid;
  const std::vector<std::uint8_t>& extended = object->GetExtendedChars();
  chars.insert(chars.end(), extended.begin(), extended.end());
  return kOk;
}

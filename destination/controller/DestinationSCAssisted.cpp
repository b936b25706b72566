// The assisted address input of the destination controller: the keyboard's texts go to the
// engine's address input step by step, and its next characters and matches come back to the
// keyboard, its match buttons and the active list model.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "app/SettingsAccess.h"
#include "destination/assisted/EngineAddressInput.h"
#include "destination/controller/DestinationSC.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/lists/AmbiguityListForm.h"
#include "routing/DestinationList.h"
#include "routing/request/RouteRequestManager.h"
#include "search/AddressInput.h"
#include "search/SearchInputFactory.h"

namespace {

// The skin text whose presence lets the keyboard enable only the characters that may follow.
constexpr int kLetterFilterText = 8023;
constexpr int kCountryTextBase = 5000;

}  // namespace

// The input exists while the listener is registered: it is made before and removed after, and a
// notice holds the input's listener lock.
void DestinationSC::AddressListener::OnResultReady() {
  owner_.Post(kNextCharsReady, static_cast<std::int32_t>(owner_.addressInput_->GetNoticedOperation()), 0);
}

void DestinationSC::AddressListener::OnItemsReady() {
  owner_.Post(kItemsReady, static_cast<std::int32_t>(owner_.addressInput_->GetNoticedOperation()), 0);
}

bool DestinationSC::EnsureAddressInput() {
  if (selected_ == nullptr) {
    agentList_.requests.RemoveAll();
    for (RouteRequestManager* request : CollectRequests()) {
      if (!request->IsPrimary()) continue;
      agentList_.requests.Add(request);
      selected_ = request;
    }
  }
  if (addressInput_ != nullptr) return true;
  std::u16string method = u"assistedInput";
  if (settings_ != nullptr) settings_->ReadString(u"CommonSettings", u"InputMethod", method, u"assistedInput");
  if (!IsAssistedInputMethod(method)) return true;
  // Without a request there is no engine to ask.
  if (selected_ == nullptr || selected_->GetSearchInputFactory() == nullptr) return false;
  SearchInput* made = nullptr;
  if (SearchInputFactory::Instance().Create(SearchInputFactory::kAddressInput, &made) != SearchInputFactory::kOk ||
      made == nullptr) {
    return false;
  }
  auto input = std::unique_ptr<AddressInput>(static_cast<AddressInput*>(made));
  // The country level knows the countries by the names the skin shows for them.
  std::map<int, std::string> countries;
  for (int i = 0; i < freeInput_.GetAvailableCountries().GetSize(); ++i) {
    const int number = freeInput_.GetAvailableCountries()[i];
    const char* text = SkinText(kCountryTextBase + number);
    if (text == nullptr || *text == 0) continue;
    const char* hash = std::strchr(text, '#');
    countries[number] = hash != nullptr ? hash + 1 : text;
  }
  input->SetLevelOption(0, countries);
  addressInput_ = std::make_unique<EngineAddressInput>(std::move(input));
  addressInput_->AddListener(&addressListener_);
  relay_.SetInput(addressInput_.get());
  nextChars_.clear();
  inputPump_.Start();
  return true;
}

void DestinationSC::ReleaseAddressInput() {
  inputPump_.Stop();
  relay_.SetInput(nullptr);
  relay_.Clear();
  finishFlag_ = false;
  lettersDue_ = false;
  if (addressInput_ == nullptr) return;
  // Removing the listener waits for a notice in progress; codes it posted before find no input.
  addressInput_->RemoveListener(&addressListener_);
  addressInput_.reset();
}

bool DestinationSC::IsAddressInputBusy() const { return addressInput_ != nullptr && addressInput_->IsBusy(); }

void DestinationSC::PrepareFreshRecord(DestinationRecord& record) {
  record.SetCity("");
  record.SetStreet("");
  record.SetHouseNumber("");
  const String& country = countryText_.IsEmpty() ? freeInput_.countryName : countryText_;
  record.countryCode = static_cast<std::int16_t>(countries_ != nullptr ? countries_->FindCountry(country) : -1);
}

void DestinationSC::ForgetPoi(DestinationRecord& record) {
  record.SetName("");
  record.SetPoiAdditionalInfo("");
  record.SetPoiTelephoneNumber("");
  record.GetPoiTypeRanges().Clear();
  record.poiSearchType = DestinationRecord::kSearchAddress;
  record.poiDistance = 0;
}

void DestinationSC::RelayAddressText(int level, const std::string& text, std::string& stored) {
  if (addressInput_ == nullptr) {
    stored = text;
    return;
  }
  // The level starts again from one record: the street level from the chosen city, the others from
  // the country alone.
  DestinationList restart;
  DestinationListModel* model = ActiveListModel();
  if (level == AssistedAddressRelay::kStreetLevel) {
    DestinationRecord record;
    if (const DestinationRecord* current = GetCurrentRecord()) record.CopyAssign(*current);
    ForgetPoi(record);
    if (model != nullptr) model->SaveRecord(record);
    record.SetStreet("");
    restart.AddCopy(record);
  } else {
    DestinationRecord record;
    PrepareFreshRecord(record);
    if (model != nullptr) model->SaveRecord(record);
    restart.AddCopy(record);
  }
  relay_.RelayText(level, text, stored, restart);
  lettersDue_ = true;
}

void DestinationSC::OnKeyboardText(const char* text) {
  Record(std::string("keyboard text ") + (text ? text : ""));
  if (!freeInput_.assistedInput) return;
  const std::string value = text != nullptr ? text : "";
  switch (state_) {
    case 100:
      RelayAddressText(AssistedAddressRelay::kPostcodeLevel, value, postcodeText_);
      break;
    case 101:
      RelayAddressText(AssistedAddressRelay::kCityLevel, value, cityText_);
      break;
    case 102:
      RelayAddressText(AssistedAddressRelay::kStreetLevel, value, streetText_);
      break;
    case 105:
      if (value.empty() && addressInput_ != nullptr) {
        addressInput_->ClearBusy();
        addressInput_->ResetLevel();
      }
      poiNameText_ = value;
      break;
    case 103:
      if (value.empty()) {
        addressKeyboard_.HideMatchButtons();
      } else {
        addressKeyboard_.ShowMoreHouseNumberMatches();
      }
      freeInput_.assistedHouseNumber = String(value.c_str());
      break;
    default:
      break;
  }
}

void DestinationSC::OnCountryText(const String& text) {
  Record("country text");
  if (text.Compare(countryText_) == 0) return;
  countryText_ = text;
  chosenAddress_.CopyAssign(DestinationRecord());
  freeInput_.ResetInputState(text);
  workingRecord_.CopyAssign(DestinationRecord());
  addressKeyboard_.ClearText();
}

void DestinationSC::InputHouseNumber(const char* text) {
  if (addressInput_ == nullptr) return;
  DestinationRecord record;
  if (const DestinationRecord* current = GetCurrentRecord()) record.CopyAssign(*current);
  // The number belongs to the street the address screen shows, when it is the one chosen.
  if (IsChosenAddress(chosenAddress_)) record.CopyAssign(chosenAddress_);
  ForgetPoi(record);
  if (DestinationListModel* model = ActiveListModel()) model->SaveRecord(record);
  DestinationList list;
  list.AddCopy(record);
  addressInput_->SelectLevel(AssistedAddressRelay::kHouseNumberLevel, &list);
  finishFlag_ = true;
  addressInput_->SetLevelText(text != nullptr ? text : "");
  freeInput_.assistedHouseNumber = String(text != nullptr ? text : "");
}

void DestinationSC::NotifyHouseNumberLetters() {
  // Digits, letters (folded to capitals by the keyboard) and the two separators of numbers such as
  // "12a", "3/5" or "7-9": a symbol typed into the number would only make its lookup fail.
  static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/-";
  AllowedLetters allowed{kLetters, static_cast<int>(sizeof kLetters - 1)};
  notifier_.Notify(reinterpret_cast<std::uintptr_t>(&allowed), static_cast<std::uintptr_t>(-1), 0);
}

void DestinationSC::PumpPendingInput() {
  if (relay_.Pump()) PerformOwnAction("10260");
}

void DestinationSC::FinishAddressInput() {
  if (state_ != 103) GotoState(10, true, false);
  relay_.Finish();
}

void DestinationSC::FinishAssistedInput() {
  if (relay_.HasPending()) {
    relay_.Queue(AssistedAddressRelay::kFinishCommand);
    return;
  }
  DestinationListModel* model = ActiveListModel();
  if (model != nullptr) model->Clear();
  switch (state_) {
    case 100:
      if (model != nullptr) model->listKind = 1;
      break;
    case 101:
      if (model != nullptr) model->listKind = 2;
      break;
    case 102:
      if (streetText_.empty()) {
        GotoState(11, true, false);
        return;
      }
      if (model != nullptr) model->listKind = 3;
      break;
    case 103:
      if (model != nullptr) model->listKind = 4;
      relay_.Finish();
      return;
    case 105:
      if (model != nullptr) model->listKind = 5;
      GotoState(114, true, false);
      return;
    default:
      break;
  }
  relay_.Finish();
  GotoState(10, true, false);
}

void DestinationSC::OnNextCharsReady(std::uint32_t operation) {
  // A notice of an input released meanwhile finds nothing to read. Nor does one that waited while
  // the pump or a typed letter started the next step (the input goes idle once it has posted its
  // notice): while that step runs its result reads as none, all keys off and no match, and
  // clearing the busy state would let a fetch run over the step; once it has finished, its
  // results are not this notice's. That step's own notice follows.
  if (addressInput_ == nullptr || !addressInput_->HasResultOf(operation)) return;
  const int count = addressInput_->GetMatchCount();
  addressInput_->GetNextChars(nextChars_);
  addressInput_->ClearBusy();
  if (finishFlag_) {
    finishFlag_ = false;
    FinishAddressInput();
  }
  if (state_ == 100 || state_ == 101 || state_ == 102) {
    const std::string& text = state_ == 100 ? postcodeText_ : state_ == 101 ? cityText_ : streetText_;
    if (!text.empty() && !relay_.HasPending()) {
      relay_.FetchMatches();
    } else if (text.empty()) {
      if (state_ == 102) {
        addressKeyboard_.ShowStreetMatches("", "", "");
      } else {
        addressKeyboard_.ShowCityMatches("", "", "");
      }
    }
  }
  if (state_ == 103) {
    NotifyHouseNumberLetters();
  } else {
    // The keys that lead on: the next characters, and what the relay and the levels type as one
    // of them (a sharp s as SS, a dash or another separator as a blank; the postcode keeps them).
    const std::string letters = TypableLetters(std::string(nextChars_.begin(), nextChars_.end()), state_ != 100);
    AllowedLetters allowed{letters.c_str(), static_cast<int>(letters.size())};
    const bool filter = SkinText(kLetterFilterText) != nullptr;
    notifier_.Notify(filter ? reinterpret_cast<std::uintptr_t>(&allowed) : 0, static_cast<std::uintptr_t>(count), 0);
  }
  // A sharp s is typed as two steps: the letters of its first one are not yet those of the text.
  const std::deque<std::uint8_t>& pending = relay_.GetPending();
  lettersDue_ = std::any_of(pending.begin(), pending.end(), [](std::uint8_t step) {
    return step != AssistedAddressRelay::kFetchCommand && step != AssistedAddressRelay::kFinishCommand;
  });
  PumpPendingInput();
}

void DestinationSC::ShowMatchLines(const DestinationList& items) {
  std::string lines[3];
  for (int i = 0; i < 3 && i < items.GetCount(); ++i) {
    const DestinationRecord& item = *items.GetAt(i);
    switch (state_) {
      case 100:
        lines[i] = std::string(item.GetZip()) + "^n^" + item.GetCity();
        break;
      case 101:
        lines[i] = CityMatchLine(item.GetCity());
        break;
      default:
        // A long street name breaks between its words, as a place's does.
        lines[i] = CityMatchLine(item.GetStreet());
        break;
    }
  }
  if (state_ == 102) {
    addressKeyboard_.ShowStreetMatches(lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
  } else {
    addressKeyboard_.ShowCityMatches(lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
  }
}

void DestinationSC::OnItemsReady(std::uint32_t operation) {
  // The items of a fetch that a later step has followed are those of a shorter or other text than
  // the field shows (the item list stays until the next fetch): shown, they would offer a street
  // that the text excludes, drawn for a moment or, on a busy device, left on the buttons.
  if (addressInput_ == nullptr || !addressInput_->HasResultOf(operation)) return;
  DestinationList items;
  addressInput_->GetItems(items);
  addressInput_->ClearBusy();
  if (DestinationListModel* model = ActiveListModel()) {
    model->GetResults().AssignFrom(items);
    const int reference = history_.empty() ? 100 : static_cast<int>(history_.front() & 0xFFFF);
    if (state_ == 103 || reference == 103) {
      if (items.GetCount() == 1) {
        // The house number typed that the street turns out not to have is named on the summary;
        // the back step is the house number keyboard, to type another.
        DestinationRecord asked(*items.GetAt(0));
        asked.SetHouseNumber(PoiController::Ansi(freeInput_.assistedHouseNumber).c_str());
        NotePartlyFound(asked, *items.GetAt(0));
        if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(*items.GetAt(0));
        chosenAddress_.CopyAssign(*items.GetAt(0));
        freeInput_.SetDestination(*items.GetAt(0));
        freeInput_.SaveStreet(*items.GetAt(0));
        GotoState(11, true, false);
      } else {
        model->listKind = 4;
        GotoState(10, true, false);
      }
    } else if (state_ == 100 || state_ == 101 || state_ == 102) {
      // Matches of a shorter text than the field shows (letters typed meanwhile still wait) would
      // offer places that the text excludes; the matches of the whole text follow.
      if (!relay_.HasPending()) ShowMatchLines(items);
    } else if (auto* ambiguity = dynamic_cast<AmbiguityListForm*>(ambiguityForm_)) {
      ambiguity->PostResultsArrived();
    }
  }
  PumpPendingInput();
}

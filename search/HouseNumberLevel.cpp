/*
 * Turns the streets of the context into results at a house number, one map reference at a time.
 * FetchItems resets the work and NextReference picks a reference; RunOwnSteps then takes it
 * through the record fetch, the name and detail reads, the placing of the number and the search
 * for an address point. Complete files the result in one of three lists and sets state 4, which
 * leads to the next reference; when none is left, state 7 merges the lists into the caller's. The
 * steps share the reference, entry and route point in hand, so references are worked on strictly
 * one after another.
 */
#include "search/HouseNumberLevel.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/NameCodec.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "foundation/TextFunctions.h"
#include "search/CityRecord.h"
#include "search/MapObjectReference.h"

namespace {

// A null text gives an empty string, so callers can compare without a check of their own.
std::string UpperCased(const char* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(*text)));
  return out;
}

// Records without ids get 0, so two of them count as having the same first id.
std::uint32_t FirstId(const DestinationRecord& r) { return r.sguNumbers.GetSize() > 0 ? r.sguNumbers[0] : 0; }

bool Holds(const DestinationList& list, const DestinationRecord& r) {
  for (int i = 0; i < list.GetCount(); ++i) {
    if (HouseNumberLevel::IsSameResult(*list.GetAt(i), r)) return true;
  }
  return false;
}

}  // namespace

// point_ is declared after number_ and so is destroyed before it; stopping the work here keeps
// number_ from being left with a pointer to a freed point.
HouseNumberLevel::~HouseNumberLevel() { CancelItems(); }

// Reading ends at the first character that is no digit: "12a" gives 12. The stop inside the loop
// keeps the value within 32 bits: 1234567890 ends after nine digits as 123456789.
std::uint32_t HouseNumberLevel::NumberOf(const char* text) {
  std::uint32_t n = 0;
  for (const char* c = text; c != nullptr && *c >= '0' && *c <= '9'; ++c) {
    if (n > 99999999) break;  // far beyond any house number: the leading digits are enough
    n = n * 10 + static_cast<std::uint32_t>(*c - '0');
  }
  return n;
}

// Sameness does not carry over: a can equal b by position and b equal c by texts while a and c
// differ. Which records survive a merge therefore depends on the order they are added in.
bool HouseNumberLevel::IsSameResult(const DestinationRecord& a, const DestinationRecord& b) {
  if (a.latitude == b.latitude && a.longitude == b.longitude) return true;
  if (a.cityClusterId == b.cityClusterId && a.cityAdminNumber == b.cityAdminNumber && FirstId(a) == FirstId(b) &&
      a.streetId == b.streetId) {
    return true;
  }
  return std::strcmp(a.GetStreet(), b.GetStreet()) == 0 && std::strcmp(a.GetCity(), b.GetCity()) == 0 &&
         std::strcmp(a.GetZip(), b.GetZip()) == 0;
}

// out is not emptied first, so records it already holds also keep duplicates away. Of two equal
// results the one added earlier stays.
void HouseNumberLevel::MergeResults(DestinationList& found, DestinationList& numbered, DestinationList& plain,
                                    DestinationList& out) {
  for (int i = 0; i < found.GetCount(); ++i) {
    if (!Holds(out, *found.GetAt(i))) out.AddCopy(*found.GetAt(i));
  }
  for (int i = 0; i < plain.GetCount(); ++i) {
    const DestinationRecord& r = *plain.GetAt(i);
    // Once the number was found somewhere, the numbered streets are left out, and a plain street
    // equal to one of them goes with them.
    if (Holds(out, r) || (found.GetCount() > 0 && Holds(numbered, r))) continue;
    out.AddCopy(r);
  }
  for (int i = 0; found.GetCount() == 0 && i < numbered.GetCount(); ++i) {
    if (!Holds(out, *numbered.GetAt(i))) out.AddCopy(*numbered.GetAt(i));
  }
  found.RemoveAll();
  numbered.RemoveAll();
  plain.RemoveAll();
}

void HouseNumberLevel::SetText(const char* text) {
  StoreText(text);
  FinishOperation();
}

void HouseNumberLevel::FetchItems(DestinationList* list, int, int) {
  // Must come before out_ is set, because CancelItems clears it together with the results of an
  // earlier fetch.
  CancelItems();
  NavJob::Start(GetServer());
  out_ = list;
  record_ = 0;
  reference_ = 0;
  if (out_ == nullptr) {
    FinishOperation();
    return;
  }
  NextReference();
}

void HouseNumberLevel::NextReference() {
  const DestinationList& context = GetContext();
  // A record without references (or whose references are used up) gives way to the next one.
  while (record_ < context.GetCount() && reference_ >= context.GetAt(record_)->GetMapRefCount()) {
    ++record_;
    reference_ = 0;
  }
  if (record_ >= context.GetCount()) {
    SetStep7();
    return;
  }
  const DestinationRecord& r = *context.GetAt(record_);
  // The index moves on before the reference is tried, so state 4 can call NextReference again
  // after a success and a failure alike.
  ref_ = *r.GetMapRefAt(reference_++);
  countryRecord_ = nullptr;
  const MapFilesInfo* files = GetMapFiles();
  const MapFileEntry* file = files != nullptr && files->IsUsable() && ref_.file < files->GetEntries().GetCount()
                                 ? files->GetEntries().GetAt(ref_.file)
                                 : nullptr;
  // The lookup takes the code as one byte, so values outside 0 to 255 are refused: 300 would be
  // cut to 44 and could match another country.
  if (file != nullptr && file->IsOpen() && file->GetCountryTable() != nullptr && r.countryCode >= 0 &&
      r.countryCode <= 255) {
    countryRecord_ = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(),
                                                 static_cast<std::uint8_t>(r.countryCode));
  }
  if (countryRecord_ == nullptr) {
    SetStep4();  // the file is gone: the reference gives nothing
    return;
  }
  fetch_.Start(ref_.record, ref_.file, countryRecord_, GetServer());
  SetStep5();
}

// A job that is not done returns with the state unchanged, so the next call steps the same job
// again.
void HouseNumberLevel::RunOwnSteps() {
  switch (GetState()) {
    case kStep4:
      NextReference();
      break;
    case kStep5:
      fetch_.Step();
      if (!fetch_.IsDone()) return;
      StartObjectReads();
      break;
    case kStep6:
      // Both reads are stepped in the same call so that neither waits for the other to finish.
      if (!name_.IsDone()) name_.Step();
      if (!detail_.IsDone()) detail_.Step();
      if (!name_.IsDone() || !detail_.IsDone()) return;
      StartNumber();
      break;
    case kStep8:
      number_.Step();
      if (!number_.IsDone()) return;
      // Set before Complete runs, which uses it to choose between numbered_ and plain_.
      numbersPresent_ = number_.HasNumbers();
      locating_ = false;
      if (!number_.IsFound()) {
        point_->SetHouseNumber("");
        Complete();
        break;
      }
      StartAddressPoint();
      break;
    case kStep9:
      addressPoint_.Step();
      if (!addressPoint_.IsDone()) return;
      // Without an address point, the position number_ worked out along the street stays.
      if (addressPoint_.IsFound()) {
        GeoCoord house;
        house.SetFromMapPoint(addressPoint_.GetPosition());
        point_->latitude = house.latitude;
        point_->longitude = house.longitude;
      }
      Complete();
      break;
    case kStep7: {
      MergeResults(found_, numbered_, plain_, *out_);
      out_ = nullptr;
      FinishOperation();
      break;
    }
    default:
      break;
  }
}

void HouseNumberLevel::StartObjectReads() {
  // Cleared first, so that a fetch without a record does not leave the previous reference's entry
  // in use.
  entry_ = PartTableEntry();
  if (fetch_.GetRecord() != nullptr) {
    const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
    entry_ = PartTable(record, fetch_.GetTrailing(), fetch_.GetTrailingSize()).GetEntry(ref_.entry);
  }
  if (!entry_.IsValid() || !DecodeStreetReference(entry_, ref_.object, object_) || object_.elements.empty()) {
    SetStep4();  // the reference names no street
    return;
  }
  name_.Start(ref_.object, entry_, GetServer());
  detail_.Start(ref_.object, entry_, GetServer());
  SetStep6();
}

// number_ gets a bare pointer to point_, so the point must live until that job is done or
// restarted. The street's middle is set beforehand because the result stays there when the number
// is not found.
void HouseNumberLevel::StartNumber() {
  const DestinationRecord& r = *GetContext().GetAt(record_);
  point_ = std::make_unique<RoutePoint>();
  point_->SetFromDestination(r);
  GeoCoord middle;
  if (detail_.GetMidpoint(middle)) {
    point_->latitude = middle.latitude;
    point_->longitude = middle.longitude;
  }
  point_->SetHouseNumber(GetText());
  locating_ = true;
  number_.Start(NumberOf(GetText()), object_, point_.get(), GetServer());
  SetStep8();
  // Steps at once, so an answer that is already there is used in this call. The nesting is
  // bounded, since Complete only sets state 4.
  RunOwnSteps();
}

void HouseNumberLevel::StartAddressPoint() {
  MapPoint onRoad;
  onRoad.SetFromGeoCoord(GeoCoord(point_->latitude, point_->longitude));
  const char* street = name_.IsEmpty() ? point_->GetStreet() : name_.GetName().CStr();
  seeking_ = true;
  addressPoint_.Start(onRoad, street, GetText(), GetServer());
  SetStep9();
  RunOwnSteps();
}

void HouseNumberLevel::Complete() {
  locating_ = false;
  seeking_ = false;
  const DestinationRecord& base = *GetContext().GetAt(record_);
  char zip[PartTableEntry::kPostcodeCapacity] = {};
  if (entry_.GetPostcode(zip) && zip[0] != 0) point_->SetZip(zip);
  if (!name_.IsEmpty()) {
    const char* name = name_.GetName().CStr();
    // Compared without regard to case, so a name that differs only in capitals is not repeated.
    // Otherwise both are shown: "Broadway" and "ROUTE 9" are joined as "Broadway (ROUTE 9)" before
    // title casing.
    if (UpperCased(name) != UpperCased(point_->GetStreet())) {
      const std::string official = TitleCasedName(name);
      point_->SetOfficialStreetName(official.c_str());
      const std::string street = TitleCasedName((std::string(point_->GetStreet()) + " (" + name + ")").c_str());
      point_->SetStreet(street.c_str());
    }
  }
  auto* result = new DestinationRecord(base);
  point_->StoreToDestination(*result);
  result->geocodeType = 0;
  result->slot = ref_.file;
  // The place's names from its record, when the street lies in the context's place.
  const CityRecord record(fetch_.GetRecord(), fetch_.GetRecordSize());
  if (record.IsValid() && ref_.record == base.cityClusterId && !record.ReadFlags().partKeys) {
    const char* main = record.GetPartEntry(0).GetNameList().First();
    // Number 0 stands for the place without a part, so no part name is looked up then.
    const char* part = base.cityAdminNumber != 0 ? record.GetPartEntry(base.cityAdminNumber).GetNameList().First() : nullptr;
    if (part != nullptr) result->SetCitySuburbName(TitleCasedName(part).c_str());
    // countryRecord_ is not null here, as NextReference enters state 5 only with a country record.
    const bool partOnly = (countryRecord_[MapCountryTable::kRecordFlagsAt] & MapCountryTable::kFlagNoMainName) != 0;
    if (main != nullptr && !partOnly) {
      std::string city = TitleCasedName(main);
      result->SetCityName(city.c_str());
      // A main name A and a part B are shown as "A/B"; a part named like its place is not
      // repeated.
      if (part != nullptr && std::strcmp(part, main) != 0) city += "/" + TitleCasedName(part);
      result->SetCity(city.c_str());
    } else if (partOnly) {
      const char* shown = part != nullptr ? part : main;
      if (shown != nullptr) result->SetCity(TitleCasedName(shown).c_str());
    }
  }
  if (result->GetHouseNumber()[0] != 0) {
    found_.Add(result);
  } else if (numbersPresent_) {
    numbered_.Add(result);
  } else {
    plain_.Add(result);
  }
  point_.reset();
  SetStep4();
}

// number_ is restarted before point_ is freed, because it writes through that pointer. The two
// flags tell whether number_ and addressPoint_ are at work; clearing them keeps a second call from
// restarting those jobs again.
void HouseNumberLevel::CancelItems() {
  fetch_.Restart();
  name_.Restart();
  detail_.Restart();
  if (locating_) number_.Restart();
  if (seeking_) addressPoint_.Restart();
  locating_ = false;
  seeking_ = false;
  point_.reset();
  found_.RemoveAll();
  numbered_.RemoveAll();
  plain_.RemoveAll();
  out_ = nullptr;
}

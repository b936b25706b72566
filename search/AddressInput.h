// The hierarchical address entry of the destination screens: a country, a postcode or a place, a
// street and a house number, narrowed level by level by typing.
// Every request only starts work and returns at once; the route point resolver's worker steps the
// levels, and the listeners hear OnResultReady after every edit (with the next characters listed)
// and OnItemsReady after a fetch.
//
// Levels: 0 country, 1 region, 2 postcode, 3 city, 4 street, 7 house number. The house number is
// a whole text: typing, deleting and listing on level 7 answer 0 and start nothing, setting its
// text ends with a result notice without a listing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "routing/DestinationList.h"
#include "search/SearchInput.h"

class AddressLevelBase;
class CountryLevel;

class AddressInput : public SearchInput {
 public:
  enum Result : int { kOk = 0, kInvalid = -1, kBusy = -2, kNotForLevel = -4 };

  AddressInput(RoutePointResolver* resolver, LockFactory* locks);
  ~AddressInput() override;

  // Level 0: the names of the map country codes; other levels -4, invalid ones -2.
  int SetLevelOption(int level, const std::map<int, std::string>& countryNames);
  static bool IsValidLevel(int level);
  // 0, 2, 1, 3, 4, 7.
  static void ListLevels(std::vector<int>& levels);
  // Makes the level current and hands it the records chosen above (not level 0); -2 for an
  // invalid level or while busy.
  int SelectLevel(int level, const DestinationList* records);
  int GetCurrentLevel() const;
  void SetExtendedCharsMode(std::int8_t mode);
  std::int8_t GetExtendedCharsMode() const;

  // Editing: 0 started, -1 invalid level, -2 busy.
  int TypeChar(std::uint8_t c);
  int DeleteChar();
  // Resets the level and those below it, then sets the text.
  int SetLevelText(const char* text);
  int ListCandidates();
  int FetchItems(int first, int last);
  // Resets the current level's object only; nothing while busy.
  void ResetLevel();
  bool GetLevelText(int level, const char** text) const;

  // Results, once ready (else -2).
  int GetResult(int* count);
  int GetNextChars(std::vector<std::uint8_t>& chars) const;
  int GetItemList(DestinationList& items) const;
  int GetExtendedNextChars(std::vector<std::uint8_t>& chars) const;
  // Abandons the operation in progress and clears the busy flag.
  void Cancel();

  // ResolverInputJob
  void Step() override;
  // The resolver's cancel: the pending level operation is cancelled and forgotten.
  void Stop() override;
  bool IsWaitingForInput() override;

 private:
  enum Pending : int {
    kNone = 0,
    kNotifyResult = 1,
    kNotifyItems = 2,
    kListCountry = 3,
    kListCity = 4,
    kListStreet = 5,
    kListPostcode = 6,
    kListRegion = 8,
  };
  // The level object of an address level (1-4, 7), null for others.
  AddressLevelBase* Level(int level) const;
  // Under the input lock.
  int StartEdit(int operation, std::uint8_t c, const char* text);
  void CancelLocked();
  bool IsLevelDone(int level) const;
  void ListNextCharsOf(int level);

  std::unique_ptr<Lockable> lock_;
  int current_ = 0;
  std::int8_t extendedMode_ = 0;
  DestinationList items_;
  std::vector<std::uint8_t> nextChars_;
  int pendingLevel_ = -1;
  int pendingCode_ = kNone;
  // The serial of the operation pending work belongs to (SearchInput::NextOperation).
  std::uint32_t pendingOperation_ = 0;
  std::unique_ptr<CountryLevel> country_;
  std::unique_ptr<AddressLevelBase> region_, postcode_, city_, street_, houseNumber_;
};

// The relay of the assisted address input: each change of an address field's text becomes one step
// of the engine's address input (type the character added at the end, delete the last one, or
// start the level again with the whole text), and the steps the busy input refused wait in a queue
// that the input pump works off in order. User-interface thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class DestinationList;

// What the relay asks of the engine's address input (the search library's AddressInput, or a
// scripted one in tests). Answers: 0 started, kBusy busy, other values refused.
class AddressInputPort {
 public:
  static constexpr int kBusy = -2;
  virtual ~AddressInputPort() = default;
  virtual int TypeChar(std::uint8_t c) = 0;
  virtual int DeleteChar() = 0;
  virtual int SetLevelText(const char* text) = 0;
  virtual int ListCandidates() = 0;
  virtual int FetchItems(int first, int last) = 0;
  virtual int SelectLevel(int level, const DestinationList* records) = 0;
  virtual void ResetLevel() = 0;
  virtual void ClearBusy() = 0;
};

class AssistedAddressRelay {
 public:
  // Address levels of the fields.
  static constexpr int kPostcodeLevel = 2, kCityLevel = 3, kStreetLevel = 4, kHouseNumberLevel = 7;
  // Queued commands; every other byte is a character to type.
  static constexpr std::uint8_t kDeleteCommand = 1, kFinishCommand = 2, kFetchCommand = 3;

  explicit AssistedAddressRelay(AddressInputPort* input) : input_(input) {}

  // The field's new text for the level against the text stored for it, which becomes the new one.
  // A character added at the end is typed and the last one removed is deleted; any other change (a
  // text picked from a list, two characters fewer, a change inside) starts the level again with the
  // whole text, so that the input always searches what the field shows. An empty text starts the
  // level again with its candidates listed. restart is the one-record list the level is selected
  // with when it starts again. The input reads each character as the map's names spell it
  // (SearchSpelling): a sharp s is typed, and deleted, as the two letters ss.
  void RelayText(int level, const std::string& text, std::string& stored, const DestinationList& restart);
  // Works off the oldest queued step; true when it was the finish command, which the caller then
  // carries out (the queue is empty afterwards).
  bool Pump();
  // The input is finished: behind waiting steps the finish command is queued; without, all matches
  // are fetched (the finish command queued while the input is busy).
  void Finish();
  // The next-character matches are asked for; queued while the input is busy.
  void FetchMatches();
  void Queue(std::uint8_t step) { pending_.push_back(step); }
  bool HasPending() const { return !pending_.empty(); }
  const std::deque<std::uint8_t>& GetPending() const { return pending_; }
  void Clear() { pending_.clear(); }
  void SetInput(AddressInputPort* input) { input_ = input; }

 private:
  void Restart(int level, const std::string& text, const DestinationList& restart);
  void Type(std::uint8_t c);
  void Delete();

  AddressInputPort* input_;
  std::deque<std::uint8_t> pending_;
};

// A typed text as the address input looks it up: the map's names keep a sharp s as SS (their
// index keys are what a user types, Straße as STRASSE), so every sharp s becomes ss.
std::string SearchSpelling(const std::string& typed);
// The characters the keyboard lets the user type where the address input offers these next
// characters: each of them; a sharp s where an S may follow (it is typed as ss); and where a
// blank may follow on a level that reads separators as blanks (every level but the postcode's),
// the separators ("-", "/", ".", "'" ...), each of which that level types as a blank.
std::string TypableLetters(const std::string& next, bool separatorsAsBlank);

// The text of a city match button: a name with a slash breaks the line after the first slash
// ("^n^"); a name without one may break after every blank ("^b^").
std::string CityMatchLine(const std::string& name);
// "assistedInput" in any letter case.
bool IsAssistedInputMethod(const std::u16string& method);

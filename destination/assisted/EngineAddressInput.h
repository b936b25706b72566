// The relay's port over the engine's address input: the calls pass straight through, and the
// results the controller reads after a notice are here too. The input is owned: it leaves the
// resolver when this goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "destination/assisted/AssistedAddressRelay.h"

class AddressInput;
class DestinationList;
class SearchInputListener;

class EngineAddressInput : public AddressInputPort {
 public:
  explicit EngineAddressInput(std::unique_ptr<AddressInput> input);
  ~EngineAddressInput() override;
  EngineAddressInput(const EngineAddressInput&) = delete;
  EngineAddressInput& operator=(const EngineAddressInput&) = delete;

  int TypeChar(std::uint8_t c) override;
  int DeleteChar() override;
  int SetLevelText(const char* text) override;
  int ListCandidates() override;
  int FetchItems(int first, int last) override;
  int SelectLevel(int level, const DestinationList* records) override;
  void ResetLevel() override;
  void ClearBusy() override;

  // The level's match count (0xFFFF: too many); 0 while none is known (the house number level
  // gives none).
  int GetMatchCount();
  // Replaces chars with the characters that may follow.
  void GetNextChars(std::vector<std::uint8_t>& chars);
  // Replaces items with copies of the fetched items.
  void GetItems(DestinationList& items);
  void AddListener(SearchInputListener* listener);
  void RemoveListener(SearchInputListener* listener);
  bool IsBusy() const;
  // The results are those of the step with this serial (as its notice told it): false once a
  // later step has started, even when that one has finished already, which makes the notice stale
  // (that step's own notice follows).
  bool HasResultOf(std::uint32_t operation) const;
  // Inside a listener's call: the serial of the step it is told about.
  std::uint32_t GetNoticedOperation() const;
  AddressInput* Get() const { return input_.get(); }

 private:
  std::unique_ptr<AddressInput> input_;
};

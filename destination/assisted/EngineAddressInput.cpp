/*
 * Passes the relay's steps on to the owned address input and returns its answers unchanged, so a
 * busy answer reaches the relay's queue. Only the result readers add something: they turn a
 * missing result into 0 or empty the caller's container first.
 */
#include "destination/assisted/EngineAddressInput.h"

#include "routing/DestinationList.h"
#include "search/AddressInput.h"

// The input must not be null, since the calls below use it unchecked.
EngineAddressInput::EngineAddressInput(std::unique_ptr<AddressInput> input) : input_(std::move(input)) {}

// Defined here because the header only declares AddressInput, and the unique_ptr needs the full
// type to delete it.
EngineAddressInput::~EngineAddressInput() = default;

int EngineAddressInput::TypeChar(std::uint8_t c) { return input_->TypeChar(c); }
int EngineAddressInput::DeleteChar() { return input_->DeleteChar(); }
int EngineAddressInput::SetLevelText(const char* text) { return input_->SetLevelText(text); }
int EngineAddressInput::ListCandidates() { return input_->ListCandidates(); }
int EngineAddressInput::FetchItems(int first, int last) { return input_->FetchItems(first, last); }
int EngineAddressInput::SelectLevel(int level, const DestinationList* records) { return input_->SelectLevel(level, records); }
void EngineAddressInput::ResetLevel() { input_->ResetLevel(); }
void EngineAddressInput::ClearBusy() { input_->ClearBusy(); }
bool EngineAddressInput::HasResultOf(std::uint32_t operation) const { return input_->IsResultOf(operation); }
std::uint32_t EngineAddressInput::GetNoticedOperation() const { return input_->GetNoticedOperation(); }

bool EngineAddressInput::IsBusy() const { return input_->IsBusy(); }

int EngineAddressInput::GetMatchCount() {
  int count = 0;
  // 0 can mean no matches or no result yet, as every answer but kOk gives it.
  return input_->GetResult(&count) == AddressInput::kOk ? count : 0;
}

void EngineAddressInput::GetNextChars(std::vector<std::uint8_t>& chars) {
  chars.clear();
  input_->GetNextChars(chars);
}

void EngineAddressInput::GetItems(DestinationList& items) {
  // Emptied first, so items of an earlier fetch cannot remain among the new ones.
  items.RemoveAll();
  input_->GetItemList(items);
}

void EngineAddressInput::AddListener(SearchInputListener* listener) { input_->AddListener(listener); }
void EngineAddressInput::RemoveListener(SearchInputListener* listener) { input_->RemoveListener(listener); }

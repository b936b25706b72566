/*
 * Keeps the engine's address input in step with a text field. RelayText compares the new text with
 * the stored one and types, deletes or restarts the level; steps that meet a busy input land in
 * pending_, which Pump works off from the front, one per call. Restart empties that queue, and a
 * finish command reaching its front hands control back to the caller. The free functions at the
 * end prepare spellings, keyboard letters and button texts.
 */
#include "destination/assisted/AssistedAddressRelay.h"

#include "foundation/LetterFolding.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationList.h"

void AssistedAddressRelay::Restart(int level, const std::string& text, const DestinationList& restart) {
  // The queued steps belong to the old text, so they go before the whole new text is set, even
  // when there is no input.
  pending_.clear();
  if (input_ == nullptr) return;
  input_->ClearBusy();
  input_->ResetLevel();
  input_->SelectLevel(level, &restart);
  // The street level keeps what the city level chose: it is reset once more after the selection.
  if (level == kStreetLevel) input_->ResetLevel();
  if (text.empty()) {
    input_->ListCandidates();
  } else {
    input_->SetLevelText(text.c_str());
  }
}

void AssistedAddressRelay::Type(std::uint8_t c) {
  // While anything waits, a new character queues behind it without the input being asked, or it
  // would overtake earlier letters.
  if (!pending_.empty() || input_->TypeChar(c) == AddressInputPort::kBusy) pending_.push_back(c);
}

void AssistedAddressRelay::Delete() {
  if (!pending_.empty()) {
    pending_.pop_back();
    return;
  }
  if (input_->DeleteChar() == AddressInputPort::kBusy) pending_.push_back(kDeleteCommand);
}

void AssistedAddressRelay::RelayText(int level, const std::string& text, std::string& stored,
                                     const DestinationList& restart) {
  if (input_ != nullptr) {
    // Berl to Berli counts as added, but Berl to Barli does not, because the old text must be the
    // exact beginning of the new.
    const bool added = text.size() == stored.size() + 1 && text.compare(0, stored.size(), stored) == 0;
    const bool removed = text.size() + 1 == stored.size() && stored.compare(0, text.size(), text) == 0;
    if (!text.empty() && added) {
      // A sharp s added to Stra is one byte here but two typed letters, so the loop runs twice.
      for (const char c : SearchSpelling(text.substr(stored.size()))) Type(static_cast<std::uint8_t>(c));
    } else if (!text.empty() && removed) {
      for (std::size_t n = SearchSpelling(stored.substr(text.size())).size(); n > 0; --n) Delete();
    } else {
      Restart(level, SearchSpelling(text), restart);
    }
  }
  stored = text;
}

void AssistedAddressRelay::FetchMatches() {
  if (input_ != nullptr && input_->FetchItems(0, 3) == AddressInputPort::kBusy) pending_.push_back(kFetchCommand);
}

void AssistedAddressRelay::Finish() {
  // One page of matches, the most a list shows.
  constexpr int kAllMatches = 255;
  if (!pending_.empty()) {
    pending_.push_back(kFinishCommand);
    return;
  }
  if (input_ != nullptr && input_->FetchItems(0, kAllMatches) == AddressInputPort::kBusy) {
    pending_.push_back(kFinishCommand);
  }
}

bool AssistedAddressRelay::Pump() {
  if (pending_.empty()) return false;
  const std::uint8_t step = pending_.front();
  // Tested before the input, so a waiting finish is reported even when no input is set.
  if (step == kFinishCommand) {
    pending_.clear();
    return true;
  }
  if (input_ == nullptr) return false;
  int answer = 0;
  if (step == kDeleteCommand) {
    answer = input_->DeleteChar();
  } else if (step == kFetchCommand) {
    answer = input_->FetchItems(0, 3);
  } else {
    answer = input_->TypeChar(step);
  }
  // A refused step stays for the next pump.
  if (answer == 0) pending_.pop_front();
  return false;
}

std::string SearchSpelling(const std::string& typed) {
  std::string spelled;
  spelled.reserve(typed.size());
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) == latin1::kSharpS) {
      spelled += "ss";
    } else {
      spelled += c;
    }
  }
  return spelled;
}

std::string TypableLetters(const std::string& next, bool separatorsAsBlank) {
  std::string letters = next;
  // Looks in the engine's own offer, not in the growing result, so added characters never trigger
  // further ones.
  const auto offers = [&next](char c) { return next.find(c) != std::string::npos; };
  if ((offers('S') || offers('s')) && !offers(static_cast<char>(latin1::kSharpS))) {
    letters += static_cast<char>(latin1::kSharpS);
  }
  if (separatorsAsBlank && offers(' ')) {
    for (int c = 1; c < 256; ++c) {
      const auto separator = static_cast<unsigned char>(c);
      if (GetLetterGroup(separator, 0) == 0 && !offers(static_cast<char>(separator))) {
        letters += static_cast<char>(separator);
      }
    }
  }
  return letters;
}

std::string CityMatchLine(const std::string& name) {
  const std::size_t slash = name.find('/');
  // Frankfurt/Oder becomes Frankfurt/^n^Oder, and blanks in such a name get no mark; Bad Doberan
  // becomes Bad ^b^Doberan.
  if (slash != std::string::npos) return name.substr(0, slash + 1) + "^n^" + name.substr(slash + 1);
  std::string line;
  for (char c : name) {
    line += c;
    if (c == ' ') line += "^b^";
  }
  return line;
}

bool IsAssistedInputMethod(const std::u16string& method) {
  static constexpr char16_t kMethod[] = u"assistedinput";
  // The minus 1 drops the terminating zero, leaving 13; equal lengths also keep the index inside
  // kMethod.
  if (method.size() != sizeof kMethod / sizeof kMethod[0] - 1) return false;
  for (std::size_t i = 0; i < method.size(); ++i) {
    char16_t c = method[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kMethod[i]) return false;
  }
  return true;
}

/*
 * Keeps a cursor in a trie of country names and answers typing, deleting, counting and listing
 * from the node it stands on. Each of these operations first has the trie built if there is none,
 * then moves or reads the cursor at once and ends in SetDone, so nothing is left for Step. The
 * accepted text follows the cursor, and a text that leads nowhere parks the cursor on a childless
 * spare node outside the trie.
 */
#include "search/CountryLevel.h"

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/DestinationList.h"

CountryLevel::CountryLevel(MapDataServer* server) {
  NavJob::Start(server);
  SetIdle();
}

CountryLevel::~CountryLevel() = default;

void CountryLevel::Load() {
  // The root is made before any file is read, so a build that finds no usable file leaves an empty
  // trie, which stays until Reset.
  if (root_) return;
  root_ = std::make_unique<CountryTrieNode>();
  current_ = root_.get();
  const MapFilesInfo* files = GetMapFiles();
  const std::uint32_t count = files != nullptr && files->IsUsable() ? files->GetEntries().GetCount() : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const MapFileEntry* file = files->GetEntries().GetAt(i);
    if (file == nullptr || !file->IsOpen() || file->GetCountryTable() == nullptr) continue;
    std::vector<std::int32_t> codes;
    MapCountryTable::CollectCodes(file->GetCountryTable(), file->GetCountryTableSize(), codes);
    for (const std::int32_t code : codes) {
      const std::uint8_t* record = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(),
                                                               static_cast<std::uint8_t>(code));
      // Only countries whose places can be searched.
      const std::uint8_t* index = record != nullptr ? record + MapCountryTable::kPlaceNameIndexAt : nullptr;
      if (index == nullptr || (ReadU32Le(index) == 0 && ReadU16Le(index + 4) == 0)) continue;
      const auto name = names_.find(code);
      if (name == names_.end() || name->second.empty()) continue;
      AddName(name->second, static_cast<std::int16_t>(code));
    }
  }
}

void CountryLevel::AddName(const std::string& name, std::int16_t code) {
  CountryTrieNode* node = root_.get();
  // Names with the same beginning share nodes. An empty name would mark the root itself as a
  // country, which is why Load skips it.
  for (const char c : name) node = node->Add(static_cast<std::uint8_t>(c));
  // The first file that names a country wins; a name that begins a longer one is a country too.
  if (!node->IsTerminal()) node->MakeTerminal(name.c_str(), code);
}

void CountryLevel::Append(std::uint8_t c) {
  if (length_ >= kMaxText) return;
  text_[length_++] = static_cast<char>(c);
  text_[length_] = 0;
}

void CountryLevel::TypeChar(std::uint8_t c) {
  Load();
  // A character without a child changes neither cursor nor text. On the empty node this holds for
  // every character.
  if (CountryTrieNode* child = current_->Find(c)) {
    current_ = child;
    Append(c);
  }
  SetDone();
}

void CountryLevel::DeleteChar() {
  Load();
  // Tested first because the empty node has no parent. With GERMANY alone in the trie,
  // SetText("GEX") keeps "GE"; this step returns to the node of "GE" and removes no character, as
  // the X was never appended.
  if (current_ == &empty_) {
    // Back to the candidates of the text kept.
    current_ = emptyFrom_;
  } else if (CountryTrieNode* parent = current_->GetParent()) {
    current_ = parent;
    if (length_ > 0) text_[--length_] = 0;
  }
  SetDone();
}

void CountryLevel::SetText(const char* text) {
  Load();
  current_ = root_.get();
  length_ = 0;
  text_[0] = 0;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    CountryTrieNode* child = current_->Find(static_cast<std::uint8_t>(*p));
    if (child == nullptr) {
      // Nothing continues the text: the rest finds nothing either.
      emptyFrom_ = current_;
      current_ = &empty_;
      break;
    }
    current_ = child;
    Append(static_cast<std::uint8_t>(*p));
  }
  SetDone();
}

void CountryLevel::ListNextChars(std::vector<std::uint8_t>* list) {
  Load();
  if (list != nullptr) {
    for (const auto& [c, child] : current_->Children()) list->push_back(c);
  }
  SetDone();
}

void CountryLevel::CountMatches(int* out) {
  Load();
  if (out != nullptr) *out = current_->CountTerminals();
  SetDone();
}

void CountryLevel::FetchItems(DestinationList* list, int first, int last) {
  Load();
  std::vector<const DestinationRecord*> records;
  current_->CollectRecords(records);
  for (int i = 0; list != nullptr && i < static_cast<int>(records.size()); ++i) {
    if (i >= first && i <= last) list->AddCopy(*records[static_cast<std::size_t>(i)]);
  }
  SetDone();
}

void CountryLevel::Reset() {
  // Both pointers lead into nodes that the next reset frees. A null cursor is fine here because
  // the operations call Load before they use it.
  current_ = nullptr;
  emptyFrom_ = nullptr;
  root_.reset();
  length_ = 0;
  text_[0] = 0;
  SetIdle();
}

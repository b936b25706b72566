/*
 * Stores the dynamic strings of a phrase list and appends phrases to that list. A stored string
 * gets a negative id, which GetText turns back into its slot. The methods that append take the
 * next free index and answer the new one, so calls can be chained. Ids hold until ClearDynamic,
 * which frees the owned strings and restarts the numbering at -1, so it belongs after the list was
 * played.
 */
#include "voice/prompters/PhraseTable.h"

#include <cstring>
#include <new>

#include "guidance/GuidanceNotice.h"

int PutPhrase(int* ids, int index, int id) {
  if (index >= 0 && index < PhraseTable::kListSize) ids[index] = id;
  return index + 1;
}

int PutPhrases(int* ids, int index, std::initializer_list<int> rows) {
  for (int row : rows) index = PutPhrase(ids, index, row);
  return index;
}

PhraseTable::PhraseTable(const char* ontoWord, const char* towardsWord, int languageId)
    : ontoWord_(ontoWord), towardsWord_(towardsWord), languageId_(languageId) {}

PhraseTable::~PhraseTable() { ClearDynamic(); }

const char* PhraseTable::GetText(int id) const {
  if (id >= 0) return id < GetCount() ? GetRowText(id) : nullptr;
  // Id -1 is slot 0 and id -10 is slot 9. kNoDynamic (-11) gives slot 10 and so null.
  const int slot = -1 - id;
  return slot < kDynamicSlots ? dynamicText_[slot] : nullptr;
}

int PhraseTable::AddDynamic(const char* text, bool copy) {
  if (text == nullptr || *text == '\0' || dynamicCount_ >= kDynamicSlots) return kNoDynamic;
  const std::size_t length = std::strlen(text);
  const bool endsInBlank = text[length - 1] == ' ';
  const char* stored = text;
  bool owned = false;
  // Only a text that already ends in a blank is kept as the caller's pointer; it must then stay
  // alive until ClearDynamic.
  if (!endsInBlank || copy) {
    char* made = new (std::nothrow) char[length + 2];
    if (made == nullptr) return kNoDynamic;
    std::memcpy(made, text, length);
    made[length] = ' ';
    // "A4" has length 2 and fills four bytes: the text, the blank and the end. For "A4 " the end
    // overwrites the blank just added, so there is never a second one.
    made[endsInBlank ? length : length + 1] = '\0';
    stored = made;
    owned = true;
  }
  dynamicText_[dynamicCount_] = stored;
  dynamicOwned_[dynamicCount_] = owned;
  // Counting first makes the id one below the negated slot: slot 0 answers -1.
  return -++dynamicCount_;
}

int PhraseTable::AddCleanedDynamic(const char* text, const char* separators) {
  // Unlike AddDynamic, this takes an empty text and adds no blank at the end.
  if (text == nullptr || dynamicCount_ >= kDynamicSlots) return kNoDynamic;
  const std::size_t length = std::strlen(text);
  char* made = new (std::nothrow) char[length + 1];
  if (made == nullptr) return kNoDynamic;
  for (std::size_t i = 0; i < length; ++i) {
    const bool separator = separators != nullptr && std::strchr(separators, text[i]) != nullptr;
    made[i] = separator ? ' ' : text[i];
  }
  made[length] = '\0';
  dynamicText_[dynamicCount_] = made;
  dynamicOwned_[dynamicCount_] = true;
  return -++dynamicCount_;
}

void PhraseTable::ClearDynamic() {
  for (int i = 0; i < kDynamicSlots; ++i) {
    if (dynamicOwned_[i]) delete[] dynamicText_[i];
    dynamicText_[i] = nullptr;
    dynamicOwned_[i] = false;
  }
  dynamicCount_ = 0;
}

int PhraseTable::AddNamePhrases(int* ids, int index, const char* word, const char* name, int language,
                                const char* separators, bool* said) {
  if (said != nullptr) *said = false;
  if (language != languageId_ || name == nullptr || *name == '\0') return index;
  // When no slot is free the entry becomes kNoDynamic, and the index still moves on.
  index = PutPhrase(ids, index, AddDynamic(word, false));
  index = PutPhrase(ids, index, AddCleanedDynamic(name, separators));
  if (said != nullptr) *said = true;
  return index;
}

int PhraseTable::AddStreetPhrases(int* ids, int index, const char* word, const GuidanceNotice& notice, bool* said) {
  return AddNamePhrases(ids, index, word, notice.GetRoadName(), notice.GetRoadNameValue(), "\\", said);
}

int PhraseTable::AddSignpostPhrases(int* ids, int index, const GuidanceNotice& notice, bool* said) {
  return AddNamePhrases(ids, index, towardsWord_, notice.GetExtraText(), notice.GetExtraValue(), "/", said);
}

int PhraseTable::AddRoadTextPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice,
                                    bool* said) {
  bool added = false;
  if (roadNumber != nullptr && *roadNumber != '\0') {
    index = PutPhrase(ids, index, AddDynamic(ontoWord_, true));
    index = PutPhrase(ids, index, AddDynamic(roadNumber, false));
    added = true;
  }
  bool signpost = false;
  index = AddSignpostPhrases(ids, index, notice, &signpost);
  added = added || signpost;
  // A road number or a signpost already names the road, so the street name is only the fallback.
  if (!added) index = AddStreetPhrases(ids, index, ontoWord_, notice, &added);
  if (said != nullptr) *said = added;
  return index;
}

void ClearPhraseList(int* ids) {
  for (int i = 0; i < PhraseTable::kListSize; ++i) ids[i] = PhraseTable::kEnd;
}

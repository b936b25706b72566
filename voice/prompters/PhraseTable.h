// The vocabulary of one language for its prompter: rows of a recorded phrase (a WAV path relative
// to the audio folder) and its speech text, plus the dynamic strings of the phrase list being
// built (street names, signpost directions, road numbers). A phrase list holds row ids from 0 up
// and dynamic ids -1 to -10 (slot 0 to 9) and ends at the first kEnd.
#pragma once

#include <initializer_list>

class GuidanceNotice;

class PhraseTable {
 public:
  static constexpr int kListSize = 24;
  static constexpr int kEnd = -9999;
  static constexpr int kDynamicSlots = 10;
  // What AddDynamic answers when every slot is in use: an id that names no text, so it plays
  // nothing and the rest of the list still does.
  static constexpr int kNoDynamic = -kDynamicSlots - 1;

  PhraseTable(const char* ontoWord, const char* towardsWord, int languageId);
  // Frees the owned dynamic strings.
  virtual ~PhraseTable();
  PhraseTable(const PhraseTable&) = delete;
  PhraseTable& operator=(const PhraseTable&) = delete;

  // The row's WAV path and speech text; null outside the rows.
  virtual const char* GetWav(int id) const = 0;
  virtual const char* GetRowText(int id) const = 0;
  virtual int GetCount() const = 0;

  // The row text for a row id, the dynamic string for -1 to -10, else null.
  const char* GetText(int id) const;
  // Stores text in the next slot: with a blank appended (owned) when it does not end in one, as
  // an owned copy when copy is asked, else the caller's pointer. Answers its id.
  int AddDynamic(const char* text, bool copy);
  // Stores an owned copy in which every character among the separators became a blank.
  int AddCleanedDynamic(const char* text, const char* separators);
  void ClearDynamic();
  int GetDynamicCount() const { return dynamicCount_; }

  // Append the word and the notice's street name, or the towards word and its signpost text, at
  // ids[index] when that text is set and in the table's language. The next free index; said (when
  // given) tells whether anything was appended.
  int AddStreetPhrases(int* ids, int index, const char* word, const GuidanceNotice& notice, bool* said);
  int AddSignpostPhrases(int* ids, int index, const GuidanceNotice& notice, bool* said);
  // The road after a manoeuvre as text: the onto word and the road number when there is one, the
  // signpost when it is in the table's language, and the street name when neither was said.
  int AddRoadTextPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice, bool* said);

  const char* GetOntoWord() const { return ontoWord_; }
  const char* GetTowardsWord() const { return towardsWord_; }
  int GetLanguageId() const { return languageId_; }

 private:
  int AddNamePhrases(int* ids, int index, const char* word, const char* name, int language, const char* separators,
                     bool* said);

  const char* dynamicText_[kDynamicSlots] = {};
  bool dynamicOwned_[kDynamicSlots] = {};
  int dynamicCount_ = 0;
  const char* ontoWord_;
  const char* towardsWord_;
  int languageId_;
};

// Writes id at ids[index] when the index lies inside a phrase list and answers index + 1 either
// way, so that a list that would run over its end keeps its first entries and nothing is written
// beyond it.
int PutPhrase(int* ids, int index, int id);
// Writes the ids one after another from ids[index], each as PutPhrase does; answers the index after
// the last.
int PutPhrases(int* ids, int index, std::initializer_list<int> rows);
// Fills a whole phrase list with the end mark.
void ClearPhraseList(int* ids);

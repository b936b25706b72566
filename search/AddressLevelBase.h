// What every level of the address input shares: the typed text and the speller node it stands
// at, the root search that the level builds on its first operation (and again after a reset),
// the word rule, and the item pages built from the root's collected matches.
//
// Operations return at once. One that has to wait for map data leaves the level in state 2; the
// owner steps the level (Step) on its worker until it is done (state 12) again; a wake listener
// (SetWakeListener) is told on the reader's thread when something has come. States: 0 no root
// yet, 1 working, 2 waiting for a speller node, 3 matches collected, 4-9 the level's own
// item-building steps, 12 done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"
#include "routing/DestinationList.h"
#include "search/SearchMatch.h"

class MultiMapLevelRoot;
class SpellerNode;

class AddressLevelBase : public NavJob, public NavJobCallback {
 public:
  static constexpr int kMaxText = 99;
  static constexpr int kMaxPageItems = 100;
  // The stored operations (and the report tags of their waits).
  enum Operation : int {
    kNoOperation = 0,
    kTypeChar = 1,
    kDeleteChar = 2,
    kSetText = 3,
    kListNextChars = 4,
    kCountMatches = 5,
    kFetchItems = 6,
    kCollected = 7,
    kRootReady = 8,
  };

  // separatorMode 1: separators are typed as blanks.
  explicit AddressLevelBase(int separatorMode, MapDataServer* server = nullptr);
  ~AddressLevelBase() override;

  NavJob* GetInterface() override { return this; }
  // Carries a waiting operation on: steps the node it waits for, or builds collected items.
  void Step() override;
  // Cancels a waiting operation; a root that was still opening is dropped (the next operation
  // builds it again).
  void Restart() override;
  // A speller node's report, on the thread that steps the level: only recorded here, acted on
  // when the node's step has returned.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t tag, std::uintptr_t value) override;

  // The records chosen on the level above (copies); the root built next uses them.
  virtual void SetContext(const DestinationList& records) { context_.AssignFrom(records); }
  const DestinationList& GetContext() const { return context_; }
  // Told (0, value, 0) on the delivering thread when map data that the level waits for has come.
  void SetWakeListener(NavJobCallback* wake, std::uintptr_t value) {
    wake_ = wake;
    wakeValue_ = value;
  }

  void TypeChar(std::uint8_t c);
  void DeleteChar();
  virtual void SetText(const char* text);
  // The characters that may follow, appended to list (which must outlive a wait).
  void ListNextChars(std::vector<std::uint8_t>* list);
  // The number of names below the typed text (0xFFFF: too many) into *out.
  void CountMatches(int* out);
  // Builds the items first .. last - 1 (at most 100) into list.
  virtual void FetchItems(DestinationList* list, int first, int last);
  // The level waits (state 2) on work that its steps carry on without a wake (record reads).
  virtual bool IsPolling() const { return false; }
  // Drops the root and every node, the text and the words before it; state 0.
  void Reset();
  // With one name source left: the characters that must follow the text.
  void ListExtendedChars();

  const char* GetText() const { return text_; }
  const std::string& GetWordPrefix() const { return prefix_; }
  const std::vector<std::uint8_t>& GetExtendedChars() const { return extended_; }
  SpellerNode* GetCurrentNode() const { return current_; }
  SpellerNode* GetRoot() const { return root_.get(); }
  // The typed character as the level types it (upper case, separators as blanks in mode 1).
  std::uint8_t MapChar(std::uint8_t c) const;

 protected:
  // Makes the root node (SetRoot) and starts it with the level as listener and kRootReady as
  // tag: 0 done at once, 1 waiting.
  virtual int BuildRoot() = 0;
  // Builds the records of matches first .. first + count - 1 into out. It may go on in states
  // 4-9 (the level's Step handles them and calls FinishOperation); else the level is done after.
  virtual void BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) = 0;
  // Steps of states 4-9.
  virtual void RunOwnSteps() {}
  // Releases what a page being built holds.
  virtual void CancelItems() {}

  void SetRoot(std::unique_ptr<SpellerNode> root);
  NavJobCallback* GetWake() const { return wake_; }
  std::uintptr_t GetWakeValue() const { return wakeValue_; }
  // Keeps the text as the level's typed text (at most kMaxText characters), without typing it.
  void StoreText(const char* text);
  // Starts a level root over the context and the level's server.
  int StartLevelRoot(std::unique_ptr<MultiMapLevelRoot> root);
  void FinishOperation();
  MatchWorkSpace& GetWorkSpace() { return space_; }
  // How many of the matches a page from first shows: min(count, matches - first, 100), at least 0.
  static int PageSize(int matches, int first, int count);

 private:
  void Dispatch();
  void OnNodeResult(int tag);
  void Wait(SpellerNode* node);
  void DoTypeChar();
  void DoDeleteChar();
  void DoListNextChars();
  void DoFetchItems();
  void Feed();
  void Append(std::uint8_t c);
  void ApplyWordRule();
  // The node ends a complete word (a source that may take it on is added to the root).
  bool EndsCompleteWord(SpellerNode* node);
  static bool HasCompleteMatch(const SpellerNode* node);
  void ClearOperation();

  int separatorMode_;
  std::unique_ptr<SpellerNode> root_;
  SpellerNode* current_ = nullptr;
  SpellerNode* saved_ = nullptr;
  char text_[kMaxText + 1] = {};
  int length_ = 0;
  std::string prefix_;
  DestinationList context_;
  std::vector<SearchMatch> matches_;
  MatchWorkSpace space_;
  std::vector<std::uint8_t> extended_;
  std::string feed_;
  std::size_t feedAt_ = 0;
  NavJobCallback* wake_ = nullptr;
  std::uintptr_t wakeValue_ = 0;

  // The operation in hand.
  int operation_ = kNoOperation;
  std::uint8_t char_ = 0;
  std::vector<std::uint8_t>* nextChars_ = nullptr;
  int* countOut_ = nullptr;
  DestinationList* items_ = nullptr;
  int first_ = 0;
  int count_ = 0;
  SpellerNode* waitingFor_ = nullptr;
  SpellerNode* advanced_ = nullptr;
  int report_ = -1;  // the tag of a report not yet acted on
};

// A vertical list whose rows are real elements: for every entry that fits on the page the list
// clones its own description into a numbered icon (or button) that shows the entry's text and
// state. The list keeps a selected and a first visible entry, moves the selection by keys, taps
// and scroll messages, pages, wraps around at the ends, draws separator lines between the rows and
// reports selection (message 24) and execution (29) to its named action targets. Where the entries
// come from is left to the derived class. Many changes in one step cost one layout: the list
// posts itself a user event and lays the page out when it arrives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "skin/SkinContainer.h"

class NumberedElementGenerator;
struct ListEntry;

class ListBoxBase : public SkinContainer {
 public:
  static constexpr int kKind = 36;
  static constexpr int kSelectionMessage = 24;
  static constexpr int kExecuteMessage = 29;
  // Separator styles.
  static constexpr int kNoLine = 0, kShortLine = 1, kFullLine = 2;
  // A press that moves up to this many pixels is a tap; further, it drags the rows.
  static constexpr int kDragThreshold = 8;

  explicit ListBoxBase(SkinNode* node);
  ~ListBoxBase() override;

  // ---- Entries (the derived class's).
  // Null outside 0..count-1; a temporary entry belongs to the caller.
  virtual ListEntry* GetEntry(int index) = 0;
  virtual int GetEntryCount() = 0;
  virtual bool SelectNext();
  virtual bool SelectPrevious();
  virtual void OnFirstVisibleChanged(int selected, int first) {
    (void)selected;
    (void)first;
  }

  // ---- Selection and page.
  // Out-of-range indices and the selected one are refused; with layoutNow the page is laid out at
  // once, else when the posted user event arrives.
  bool Select(int index, bool layoutNow);
  void SetFirstVisible(int index);
  // The selected entry's text; without whole only what follows its first "#". Null when nothing
  // is selected or the entry has no text.
  std::optional<std::string> GetSelectedText(bool whole);
  NumberedElementGenerator* GetGenerator() const { return generator_; }
  // Takes a generator (owned when own is set).
  void SetGenerator(NumberedElementGenerator* generator, bool own);
  // The element of one entry as a child of parent, made by that generator (the list's own when
  // null) with that minimum height (the list's when negative); null without generator or entry.
  SkinElement* CreateEntryElement(int index, const SkinRect& bounds, SkinContainer* parent, bool focusedSelection,
                                  bool selected, int minHeight, NumberedElementGenerator* generator);
  // Sends the execute message unless the list is empty or prevents selection.
  void Execute();
  void PageUp();
  void PageDown();
  // With now the page is laid out at once; else once, when the posted user event arrives.
  void RefreshLayout(bool now);

  int GetSelected() const { return selected_; }
  int GetFirstVisible() const { return firstVisible_; }
  int GetLastVisible() const { return lastVisible_; }
  int GetLaidOutFirst() const { return laidOutFirst_; }
  const std::vector<SkinElement*>& GetEntryElements() const { return entries_; }
  int GetLayoutCount() const { return layoutCount_; }
  int GetBorder() const { return border_; }
  int GetSeparatorStyle() const { return separatorStyle_; }
  bool IsCircular() const { return circular_; }

  // ---- Element operations.
  bool HandleMessage(SkinMessage* message) override;
  void Destroy() override;
  SkinRect GetLocalRect() override;
  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnResized(const SkinRect& oldRect) override;
  void OnUserEvent(SEV_USER* event) override;
  bool OnLoaded() override;
  bool OnScroll(ScrollMessage* message) override;
  void RoutePointerEvent(SkinElement* element, SEV_MOUSE* event) override;
  void OnPointerDown(int, int) override {}
  void OnPointerUp(int, int) override {}
  void OnDoubleClick(int, int) override {}
  void OnDragOver(int, int, SkinElement*) override {}
  void OnFocusLost(SkinElement*, int, bool) override {}

 protected:
  // Lays the page out when anything changed since the last layout.
  void LayOut();
  void PostLayout();
  void DestroyEntryElements();

  int entryGap_ = 0;
  int selectHotKey_ = 0;
  int executeHotKey_ = 0;
  std::string executeTarget_, executeAction_;
  bool hasExecuteTarget_ = false, hasExecuteAction_ = false;
  std::string selectTarget_, selectAction_;
  bool hasSelectTarget_ = false, hasSelectAction_ = false;
  int selectKey_ = 0;
  int executeKey_ = 0;
  std::vector<SkinElement*> entries_;
  int separatorStyle_ = kNoLine;
  int selected_ = 0;
  int firstVisible_ = 0;
  int laidOutSelection_ = -1;
  int minEntryHeight_ = 0;
  int laidOutFirst_ = -1;
  bool dirty_ = true;
  int lastVisible_ = -1;
  bool bottomUp_ = false;
  bool circular_ = true;
  bool executeOnTap_ = true;
  bool showLastEntry_ = false;
  bool preventSelection_ = false;
  bool scrollPage_ = false;
  int border_ = 1;
  Colour separatorColour_;
  bool ownsGenerator_ = false;
  NumberedElementGenerator* generator_ = nullptr;
  int layoutCount_ = 0;

 private:
  // The rows follow a finger that drags them: the first visible entry moves by whole rows.
  void DragRows(int y);
  int RowHeight() const;

  bool pointerDown_ = false;
  bool dragged_ = false;
  int pressY_ = 0;
  int pressFirst_ = 0;

  const char* NodeValue(const char* name) const;
  void SendAction(int type, bool hasTarget, const std::string& target, bool hasAction, const std::string& action);
};

// The getting-started viewer's page navigation, the action target "Help": "Next", "Previous",
// "View-<id>" and "Exit" from the pages' buttons. One page is open at a time, as the form its view
// record names, filled by a ViewContent. A page exists when the skin has a text of its id
// (9000 to 9999); missing ids are skipped, explicit previous and next ids in a record override
// the id order, and the page number counts from the "FirstView" page to the "LastView" one.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ActionTarget.h"
#include "programs/intro/ViewContent.h"
#include "programs/intro/ViewRecord.h"

class ViewNavigator : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "Help";
  static constexpr int kContentsView = 9000;
  static constexpr int kFirstStartView = 9001;
  // The page numbering follows explicit ids, which may form a loop: after this many steps
  // without reaching a marker the number is unknown.
  static constexpr int kMaxNumberingSteps = 1000;

  enum Mode { kFirst = 0, kNext = 1, kPrevious = 2, kGiven = 3, kEnd = 4 };

  // Texts from the skin manager's main frame.
  ViewNavigator();
  // Texts from the lookup (the page forms still open through the skin manager).
  explicit ViewNavigator(ViewTextLookup texts);
  ~ViewNavigator() override;

  bool OnAction(const char* action, SkinElement* element) override;

  // The first page: 9001 at the first start (`Help` `GettingStarted` 0, then set to 1) or
  // without a settings store, else the given view (-1: none).
  void Start(int view);
  void Go(int mode, int view);
  void ShowView(int id);
  void HideView(int id);
  // Closes the open page.
  void Close();

  bool Exists(int id) const;
  ViewRecord ReadRecord(int id) const;
  // The following (preceding) page; 9000 and false when there is none.
  bool NextView(int id, int& next) const;
  bool PreviousView(int id, int& previous) const;
  // The page's position from the first page and the count up to the last one; 0 when unknown
  // (no marker reached, a loop, or more pages than 8 bits hold).
  std::uint8_t CountFromFirst(int id) const;
  std::uint8_t CountToLast(int id, std::uint8_t position) const;

  int GetCurrentView() const { return current_; }
  ViewContent* GetContent() const { return content_.get(); }

 private:
  ViewTextLookup texts_;
  int current_ = -1;
  std::unique_ptr<ViewContent> content_;
};

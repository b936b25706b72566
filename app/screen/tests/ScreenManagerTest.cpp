// The screen manager's switching as tables of cases: the back history with its cycle removal and
// limit, Back and the home unit, overlays by priority with the modal lock and the pending unit,
// keyboard forms that replace the menu and area, and the order of the form factories' calls.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen/ScreenManager.h"
#include "support/ScreenFakes.h"

namespace {

// Drives the screen manager with recording fakes and compares the exact sequence of calls it
// makes. Host, main menu and units write to one shared log, so the order between leaving a unit,
// closing its forms, opening new ones and selecting a button can be checked across objects. Units
// are named by letters, which keeps scripts, histories and log entries short. TakeLog empties the
// log, so tests call it just before the step they want to examine.
class ScreenManagerTest : public ::testing::Test {
 protected:
  // The unit of that letter, made on first use and bound to the manager (menu 1, area 2).
  RecordingUnit* Unit(char letter) {
    // Indexing the map inserts an empty pointer for a new letter, which the test below fills.
    // Later calls return the same unit, so its state and binding carry over within a test.
    auto& unit = units_[letter];
    if (!unit) {
      unit = std::make_unique<RecordingUnit>(log_, std::string(1, letter));
      unit->Bind(&manager_, 1, 2);
    }
    return unit.get();
  }

  // Runs the operations of a script: a letter activates that unit with push, "<" goes back.
  void Run(const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
      if (word == "<") {
        manager_.Back(false);
      } else {
        // Only the first character of a word counts. The second argument asks for a deferred
        // switch, the third for the unit being left to be pushed on the history.
        manager_.Activate(Unit(word[0]), false, true);
      }
    }
  }

  std::string Name(IFunctionUnit* unit) const {
    for (const auto& [letter, owned] : units_) {
      if (owned.get() == unit) return std::string(1, letter);
    }
    // "-" means no unit at all, while "?" is a unit that is not in the map, so a stray pointer
    // shows up in a failed comparison instead of passing as empty.
    return unit ? "?" : "-";
  }

  std::string History() const {
    std::string names;
    // Oldest entry first: after the script "X A B" the result is "XA", and the current unit B is
    // not part of it.
    for (IFunctionUnit* unit : manager_.GetHistory()) names += Name(unit);
    return names;
  }

  std::string Current() { return Name(manager_.GetCurrentScreen()); }

  Log TakeLog() {
    Log taken;
    // The swap leaves log_ empty, so the next call returns only what was recorded since this one.
    taken.swap(log_);
    return taken;
  }

  // Declared first because the host, the menu and the units keep using this log; members are built
  // in declaration order and destroyed in reverse. For the same reason the manager follows the
  // host and menu it points to.
  Log log_;
  RecordingHost host_{log_};
  RecordingMainMenu menu_{log_};
  ScreenManager manager_{&host_, &menu_, &menu_};
  std::map<char, std::unique_ptr<RecordingUnit>> units_;
};

TEST_F(ScreenManagerTest, HistoryKeepsTheWayBackWithoutRepeatedCycles) {
  struct Case {
    const char* what;
    const char* script;
    const char* history;
    const char* current;
  };
  // A push records the unit being left. In "X A B A B" the plain record would be X A B A; the
  // repeated part is taken off and XA remains, as on the first visit of B. In the last case twelve
  // units are left, X and A to K; A is dropped, while X, the oldest, stays as the way back to the
  // start.
  const Case cases[] = {
      {"the first unit pushes nothing", "X", "", "X"},
      {"re-entering the current unit with an empty history pushes it", "X X", "X", "X"},
      {"re-entering the current unit with a history records nothing", "X A A", "X", "A"},
      {"from a shown unit X, A B A B looks like the first visit of B", "X A B A B", "XA", "B"},
      {"from no current unit A B A B only ends in A", "A B A B", "ABA", "B"},
      {"a cycle of three units is popped when walked again", "X A B C A B C", "XAB", "C"},
      {"Back takes the last entry off", "X A B <", "X", "A"},
      {"Back twice", "X A B < <", "", "X"},
      {"the twelfth entry removes the second-oldest", "X A B C D E F G H I J K L", "XBCDEFGHIJK", "L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a manager without current unit.
    ScreenManager fresh(&host_, &menu_, &menu_);
    // Units left from the previous case are bound to a manager that no longer exists, so every
    // case makes its own.
    units_.clear();
    std::istringstream words(c.script);
    std::string word;
    while (words >> word) {
      if (word == "<") {
        fresh.Back(false);
      } else {
        RecordingUnit* unit = Unit(word[0]);
        // Unit() binds a new unit to the fixture's manager, so it has to be bound to the fresh one
        // before it is activated.
        unit->Bind(&fresh, 1, 2);
        fresh.Activate(unit, false, true);
      }
    }
    std::string history;
    for (IFunctionUnit* unit : fresh.GetHistory()) history += Name(unit);
    EXPECT_EQ(history, c.history);
    EXPECT_EQ(Name(fresh.GetCurrentScreen()), c.current);
    EXPECT_LE(fresh.GetHistory().size(), static_cast<std::size_t>(ScreenManager::kMaxHistory));
  }
}

TEST_F(ScreenManagerTest, BackWithoutHistoryGoesHomeOrRefuses) {
  Run("X");
  // With neither a history nor a home unit Back has no destination: it returns false and leaves X
  // shown.
  EXPECT_FALSE(manager_.Back(false));
  EXPECT_EQ(Current(), "X");
  manager_.SetHomeScreen(Unit('H'));
  EXPECT_TRUE(manager_.Back(false));
  EXPECT_EQ(Current(), "H");
  // Going home by Back does not push X, so a further Back would not return to it.
  EXPECT_EQ(History(), "");
}

TEST_F(ScreenManagerTest, OverlaysOfEqualPriorityKeepTheFirstOnTop) {
  Run("X");
  // Gives X a button id, so that its return at the end is visible in the log as "select 4".
  manager_.RegisterScreen(4, Unit('X'));
  RecordingUnit* first = Unit('O');
  RecordingUnit* second = Unit('P');
  first->SetOverlay(5, false);
  EXPECT_EQ(Current(), "O");
  // The covered unit is kept as pending, which is what the manager returns to when the last
  // overlay ends.
  EXPECT_EQ(manager_.GetPending(), Unit('X'));
  second->SetOverlay(5, false);
  EXPECT_EQ(Current(), "O") << "the first of equal priority stays on top";
  EXPECT_EQ(manager_.GetOverlays().size(), 2u);
  TakeLog();
  first->ClearOverlay();
  EXPECT_EQ(Current(), "P");
  // P enters only now: while it was covered by O it was registered as an overlay but opened no
  // forms.
  EXPECT_EQ(TakeLog(), (Log{"O leave", "O destroy menu 1", "O destroy area 2", "P enter", "P create menu 1",
                            "P create area 2"}));
  second->ClearOverlay();
  EXPECT_EQ(Current(), "X") << "the last overlay returns to the pending unit";
  EXPECT_EQ(manager_.GetPending(), nullptr);
  EXPECT_EQ(TakeLog(), (Log{"P leave", "P destroy menu 1", "P destroy area 2", "X enter", "X create menu 1",
                            "X create area 2", "select 4"}));
  // A higher priority comes on top; a deferred activation waits for the overlays' end.
  second->SetOverlay(3, false);
  first->SetOverlay(9, false);
  EXPECT_EQ(Current(), "O");
  // Accepted although overlays are shown, but only as the new pending unit. A takes the place of X
  // there, so A appears once both overlays are gone.
  EXPECT_TRUE(manager_.Activate(Unit('A'), true, false));
  EXPECT_EQ(Current(), "O");
  first->ClearOverlay();
  EXPECT_EQ(Current(), "P");
  second->ClearOverlay();
  EXPECT_EQ(Current(), "A");
}

TEST_F(ScreenManagerTest, TheLastOverlayGoesAlsoWhenNothingWasShownUnderIt) {
  RecordingUnit* overlay = Unit('O');
  overlay->SetOverlay(5, false);
  EXPECT_EQ(Current(), "O");
  TakeLog();
  overlay->ClearOverlay();
  // With no pending unit the manager ends without a current one, and the overlay's forms still
  // have to be closed.
  EXPECT_EQ(Current(), "-");
  EXPECT_EQ(TakeLog(), (Log{"O leave", "O destroy menu 1", "O destroy area 2"}));
  EXPECT_EQ(overlay->LiveForms(), 0);
}

TEST_F(ScreenManagerTest, AModalOverlayLocksTheMainMenuUntilANonModalTopOrTheEnd) {
  Run("X");
  RecordingUnit* modal = Unit('M');
  RecordingUnit* plain = Unit('N');
  // Discards the calls from showing X, so that front() below is the first call caused by the modal
  // overlay.
  TakeLog();
  modal->SetOverlay(5, true);
  EXPECT_TRUE(manager_.IsLocked());
  // The menu is locked before any form is changed.
  EXPECT_EQ(TakeLog().front(), "lock");
  // While locked, activating, going back and refreshing all return false, even a refresh of the
  // modal unit itself.
  EXPECT_FALSE(manager_.Activate(Unit('A'), false, true));
  EXPECT_FALSE(manager_.Back(false));
  EXPECT_FALSE(manager_.RefreshScreen(modal));
  EXPECT_EQ(Current(), "M");
  // While locked a new overlay is only recorded, even one on top.
  plain->SetOverlay(9, false);
  EXPECT_EQ(Current(), "M");
  // N outranks M with 9 against 5, yet no form is touched until the lock ends.
  EXPECT_EQ(TakeLog(), Log{});
  modal->ClearOverlay();
  EXPECT_FALSE(manager_.IsLocked());
  EXPECT_EQ(Current(), "N");
  EXPECT_EQ(TakeLog().front(), "unlock");
  plain->ClearOverlay();
  // X and not A: the activation refused during the lock left nothing pending.
  EXPECT_EQ(Current(), "X");
  // A modal overlay alone: hiding it unlocks and returns.
  modal->SetOverlay(5, true);
  TakeLog();
  modal->ClearOverlay();
  EXPECT_EQ(TakeLog().front(), "unlock");
  EXPECT_EQ(Current(), "X");
}

TEST_F(ScreenManagerTest, TransitionsCallTheFormFactoriesInOrder) {
  struct Case {
    const char* what;
    // Prepares the units; X is shown first with menu 1 and area 2, then the manager switches.
    void (*prepare)(RecordingUnit& x, RecordingUnit& a);
    Log expected;
  };
  // Forms are closed menu first, then area, and opened in the same order. Whenever the menu
  // request yields no form it is repeated after the area, which is why "create menu" appears twice
  // both for the null menu and for type -1. A keyboard with the area to itself replaces both
  // requests.
  const Case cases[] = {
      {"another unit: old forms closed, then new opened",
       [](RecordingUnit&, RecordingUnit& a) { a.SetTypes(3, 4); },
       {"X leave", "X destroy menu 1", "X destroy area 2", "A enter", "A create menu 3", "A create area 4"}},
      {"a menu that makes no form is tried again after the area",
       [](RecordingUnit&, RecordingUnit& a) {
         a.SetTypes(3, 4);
         a.SetNullMenu(3);
       },
       {"X leave", "X destroy menu 1", "X destroy area 2", "A enter", "A create menu 3", "A create area 4",
        "A create menu 3"}},
      {"a keyboard beside the forms", [](RecordingUnit&, RecordingUnit& a) { a.SetKeyboard(true, false); },
       {"X leave", "X destroy menu 1", "X destroy area 2", "A enter", "A create menu 1", "A create area 2",
        "A create keyboard"}},
      {"a keyboard with the area to itself", [](RecordingUnit&, RecordingUnit& a) { a.SetKeyboard(true, true); },
       {"X leave", "X destroy menu 1", "X destroy area 2", "A enter", "A create keyboard own"}},
      {"no menu and no area", [](RecordingUnit&, RecordingUnit& a) { a.SetTypes(-1, -1); },
       {"X leave", "X destroy menu 1", "X destroy area 2", "A enter", "A create menu -1", "A create area -1",
        "A create menu -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    units_.clear();
    ScreenManager manager(&host_, &menu_, &menu_);
    RecordingUnit* x = Unit('X');
    RecordingUnit* a = Unit('A');
    x->Bind(&manager, 1, 2);
    a->Bind(&manager, 1, 2);
    manager.Activate(x, false, false);
    // Runs after X is shown and before the switch, so that only the switch itself meets the
    // changed settings; the log is then emptied of X's opening calls.
    c.prepare(*x, *a);
    TakeLog();
    manager.Activate(a, false, true);
    EXPECT_EQ(TakeLog(), c.expected);
    // Leaving the new unit closes exactly what it opened.
    manager.Activate(x, false, true);
    // Counts forms made minus forms destroyed, so a leaked form or one destroyed twice fails here,
    // and a menu that was never made must not be destroyed.
    EXPECT_EQ(a->LiveForms(), 0);
  }
}

TEST_F(ScreenManagerTest, AUnitRefreshesOnlyWhatChanged) {
  struct Case {
    const char* what;
    void (*change)(RecordingUnit& a);
    Log expected;
  };
  // SetArea, SetMenu and SetMenuAndArea refresh the shown unit by themselves, while SetKeyboard
  // only stores the request and needs an explicit RefreshScreen. No row logs an enter or leave, as
  // the unit stays current.
  const Case cases[] = {
      {"another area", [](RecordingUnit& a) { a.SetArea(5); }, {"A destroy area 2", "A create area 5"}},
      {"another menu", [](RecordingUnit& a) { a.SetMenu(7); }, {"A destroy menu 1", "A create menu 7"}},
      {"the same types", [](RecordingUnit& a) { a.SetMenuAndArea(1, 2); }, {}},
      {"a keyboard that takes the area closes area and menu",
       [](RecordingUnit& a) {
         a.SetKeyboard(true, true);
         a.GetScreenManager()->RefreshScreen(&a);
       },
       {"A destroy area 2", "A destroy menu 1", "A create keyboard own"}},
      {"a keyboard beside the forms", [](RecordingUnit& a) {
         a.SetKeyboard(true, false);
         a.GetScreenManager()->RefreshScreen(&a);
       },
       {"A create keyboard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    units_.clear();
    ScreenManager manager(&host_, &menu_, &menu_);
    RecordingUnit* a = Unit('A');
    a->Bind(&manager, 1, 2);
    manager.Activate(a, false, false);
    TakeLog();
    c.change(*a);
    EXPECT_EQ(TakeLog(), c.expected);
  }
}

TEST_F(ScreenManagerTest, LeavingAKeyboardThatReplacedTheFormsReopensMenuAndArea) {
  Run("A");
  RecordingUnit* a = Unit('A');
  a->SetKeyboard(true, true);
  manager_.RefreshScreen(a);
  TakeLog();
  a->SetKeyboard(false, false);
  manager_.RefreshScreen(a);
  // The keyboard is closed before the forms return, and both are created again because the
  // keyboard had closed them.
  EXPECT_EQ(TakeLog(), (Log{"A destroy keyboard own", "A create menu 1", "A create area 2"}));
  // Switching to another unit from a full keyboard closes only the keyboard.
  a->SetKeyboard(true, true);
  manager_.RefreshScreen(a);
  TakeLog();
  Run("B");
  // No destroy entries for menu 1 or area 2 may appear: the keyboard had already closed them, and
  // closing them again would destroy forms that are gone.
  EXPECT_EQ(TakeLog(), (Log{"A leave", "A destroy keyboard own", "B enter", "B create menu 1", "B create area 2"}));
}

TEST_F(ScreenManagerTest, ScreenIdsSelectEnableAndDisableButtons) {
  Run("X");
  manager_.RegisterScreen(2, Unit('A'));
  // The same unit under a second id. The later one wins, so the calls below name button 7 and not
  // 2.
  manager_.RegisterScreen(7, Unit('A'));
  manager_.RegisterObject(1, Unit('A'));
  EXPECT_EQ(menu_.screens[2], Unit('A'));
  // Objects are looked up by their own ids, apart from the screen ids; an id that was not
  // registered gives null.
  EXPECT_EQ(manager_.GetObjectById(1), Unit('A'));
  EXPECT_EQ(manager_.GetObjectById(9), nullptr);
  TakeLog();
  Run("A");
  EXPECT_EQ(TakeLog().back(), "select 7") << "a unit under several ids keeps the last";
  EXPECT_TRUE(manager_.DisableScreenButton(Unit('A')));
  EXPECT_TRUE(manager_.EnableScreenButton(Unit('A')));
  // X was never registered under an id, so there is no button to change: the call returns false
  // and adds nothing to the log.
  EXPECT_FALSE(manager_.EnableScreenButton(Unit('X')));
  EXPECT_EQ(TakeLog(), (Log{"disable 7", "enable 7"}));
}

}  // namespace

// The controller's side of the assisted address input without a searching engine: whether the
// address input is made (the input method in any letter case, a request to ask, an engine that
// can search), the request it selects on the way, and the results of an input that is gone.
#include <gtest/gtest.h>

#include <string>

#include "search/SearchInputFactory.h"
#include "support/DestinationControllerFixture.h"

namespace {

using destination_test::DestinationControllerTest;

// Counts what the unit's notifier hands to the keyboard.
class AssistedKeyboardProbe : public NotifierListener {
 public:
  void Notify(std::uintptr_t, std::uintptr_t, std::uintptr_t, int, int) override { ++notices; }
  int notices = 0;
};

TEST_F(DestinationControllerTest, TheAddressInputIsMadeOnlyForTheAssistedMethodAndASearchingEngine) {
  struct Case {
    const char* what;
    const char16_t* method;  // null: not set (assisted by default)
    bool withRequest;
    bool ensured;
  };
  // The engine of these tests has no route point resolver, so the factory makes no input.
  const Case cases[] = {
      {"another method needs no input", u"standardInput", true, true},
      {"the method in other letter case asks for one, which cannot be made", u"ASSISTEDINPUT", true, false},
      {"no method set means assisted", nullptr, true, false},
      {"no request to ask", u"assistedInput", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.strings.clear();
    if (c.method != nullptr) settings_.strings[u"CommonSettings/InputMethod"] = c.method;
    requests_.clear();
    engine_.jobs.clear();
    RouteRequestManager* request = c.withRequest ? AddRequest(1) : nullptr;
    if (request != nullptr) request->searchInputs = &SearchInputFactory::Instance();
    auto controller = Make();
    EXPECT_EQ(controller->EnsureAddressInput(), c.ensured);
    EXPECT_FALSE(controller->HasAddressInput());
    EXPECT_FALSE(controller->IsInputPumpRunning());
    // The last primary request is selected on the way.
    EXPECT_EQ(controller->GetSelectedRequest(), request);
    controller->Deactivate();
  }
}

TEST_F(DestinationControllerTest, ResultsOfAnAddressInputThatIsGoneAreIgnored) {
  AddRequest(1);
  auto controller = Make();
  controller->SetAssistedInput(true);
  AssistedKeyboardProbe keyboard;
  controller->GetNotifier()->AddListener(&keyboard);
  controller->GotoState(101, true, false);
  // The keyboard's text goes nowhere, and the codes the input posted before it went find nothing.
  controller->OnKeyboardText("NEU");
  controller->OnCallback(DestinationSC::kNextCharsReady, 0, 0, nullptr);
  controller->OnCallback(DestinationSC::kItemsReady, 0, 0, nullptr);
  EXPECT_EQ(keyboard.notices, 0);
  EXPECT_TRUE(controller->GetNextChars().empty());
  EXPECT_FALSE(controller->GetAddressRelay().HasPending());
  EXPECT_EQ(controller->GetState(), 101);
  controller->GetNotifier()->RemoveListener(&keyboard);
  controller->Deactivate();
}

}  // namespace

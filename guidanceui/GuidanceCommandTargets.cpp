/*
 * Connects the skin's guidance commands to the screens in two stages: Register hands over the
 * units, which stay set, and Start later adds the engine and the screen manager, which Stop takes
 * away again. The parts receive the addresses of the member handlers, so this object must stay in
 * place while it is registered.
 */
#include "guidanceui/GuidanceCommandTargets.h"

#include "app/frame/HmiParts.h"
#include "foundation/MainThreadInvoker.h"
#include "navengine/NavEngineApi.h"

void GuidanceCommandTargets::Register(HmiParts& parts, const Units& units) {
  viewSwitch_.SetNavigationMenu(units.navigation);
  viewSwitch_.SetMapUnit(units.map);
  viewSwitch_.SetSwitchSettings(units.switchSettings);
  commands_.SetNavigationMenu(units.navigation);
  commands_.SetDestinationUnit(units.destination);
  parts.SetActionTarget(LastPromptRepeatHandler::kTargetName, &promptRepeat_);
  parts.SetActionTarget(GuidanceViewSwitchHandler::kTargetName, &viewSwitch_);
  parts.SetActionTarget(GuidanceCommandHandler::kTargetName, &commands_);
  parts.AddPartStart(this);
}

void GuidanceCommandTargets::Start(const HmiPartContext& context) {
  promptRepeat_.SetEngine(context.engine);
  promptRepeat_.SetScreenManager(context.screens);
  viewSwitch_.SetEngine(context.engine);
  viewSwitch_.SetScreenManager(context.screens);
  commands_.SetScreenManager(context.screens);
  viewSwitch_.Listen(context.engine != nullptr ? context.engine->GetGuidanceInfo() : nullptr);
}

// Listening ends before the queue is cleared, so that a later snapshot change cannot queue another
// switch. Start with an empty context then nulls the pointers.
void GuidanceCommandTargets::Stop() {
  viewSwitch_.Listen(nullptr);
  MainThreadInvoker::Instance()->CancelForTarget(&viewSwitch_);
  Start(HmiPartContext{});
}

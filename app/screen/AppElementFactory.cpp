/*
 * Finds the maker for a skin node by the node's class property and runs it when the toolkit's own
 * factory has made nothing. Element and container makers sit in separate lists that share the same
 * add and find code. A counter, raised while the toolkit's element factory runs, keeps the
 * program's containers out of that step.
 */
#include "app/screen/AppElementFactory.h"

#include "foundation/TextFunctions.h"
#include "skin/SkinContainer.h"
#include "skin/SkinNode.h"

template <class Maker>
bool AppElementFactory::Add(std::vector<std::pair<std::string, Maker>>& makers, const char* className, Maker maker) {
  if (className == nullptr || *className == '\0' || !maker) return false;
  for (auto& entry : makers) {
    if (CompareTextsNoCase(entry.first.c_str(), className) == 0) {
      // Replaced in place, so a name occurs at most once in a list and the search can stop at the
      // first match.
      entry.second = std::move(maker);
      return true;
    }
  }
  makers.emplace_back(className, std::move(maker));
  return true;
}

// The result points into the list, so a maker must not register another of its kind while it runs:
// growing the vector would move the entries.
template <class Maker>
const Maker* AppElementFactory::Find(const std::vector<std::pair<std::string, Maker>>& makers, SkinNode* node) {
  const char* className = node != nullptr ? node->GetProperty("class") : nullptr;
  if (className == nullptr || *className == '\0') return nullptr;
  for (const auto& entry : makers) {
    if (CompareTextsNoCase(entry.first.c_str(), className) == 0) return &entry.second;
  }
  return nullptr;
}

bool AppElementFactory::AddElementMaker(const char* className, ElementMaker maker) {
  return Add(elementMakers_, className, std::move(maker));
}

bool AppElementFactory::AddContainerMaker(const char* className, ContainerMaker maker) {
  return Add(containerMakers_, className, std::move(maker));
}

void AppElementFactory::SetNavigationSource(NavEngineApi* engine) {
  navigationSource_ = engine;
  // The source is already stored, so a listener that asks the factory sees the new engine.
  // Listeners must not add others during this loop.
  for (const auto& listener : navigationSourceListeners_) listener(engine);
}

bool AppElementFactory::AddNavigationSourceListener(NavigationSourceListener listener) {
  if (!listener) return false;
  // The current source is not passed on here; the listener first hears of one at the next
  // SetNavigationSource.
  navigationSourceListeners_.push_back(std::move(listener));
  return true;
}

SkinContainer* AppElementFactory::CreateContainer(SkinNode* node) {
  if (SkinContainer* container = SkinExtElementFactory::CreateContainer(node)) return container;
  if (askingToolkit_ > 0) return nullptr;
  const ContainerMaker* maker = Find(containerMakers_, node);
  return maker != nullptr ? (*maker)(node, *this) : nullptr;
}

SkinElement* AppElementFactory::CreateElement(SkinNode* node) {
  // A count rather than a flag, so a nested CreateElement call does not end the outer one's guard.
  ++askingToolkit_;
  SkinElement* element = SkinExtElementFactory::CreateElement(node);
  --askingToolkit_;
  if (element != nullptr) return element;
  // A class registered in both lists is made as a container.
  if (const ContainerMaker* maker = Find(containerMakers_, node)) {
    element = (*maker)(node, *this);
  } else if (const ElementMaker* maker = Find(elementMakers_, node)) {
    element = (*maker)(node, *this);
  }
  // The program's elements get the focus frame as the toolkit's do.
  if (element != nullptr && !*node->GetProperty("nofocusrenderer")) element->SetFocusRenderer(GetFocusRenderer());
  return element;
}

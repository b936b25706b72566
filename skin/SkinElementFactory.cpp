#include "skin/SkinElementFactory.h"

#include "foundation/TextFunctions.h"
#include "skin/LogicalScrollBar.h"
#include "skin/SimpleScrollBar.h"
#include "skin/SkinContainer.h"
#include "skin/SkinNode.h"
#include "skin/SkinText.h"

namespace {

const char* ClassOf(SkinNode* node) {
  const char* value = node ? node->GetProperty("class") : nullptr;
  return value && *value ? value : nullptr;
}

bool Is(const char* a, const char* b) { return CompareTextsNoCase(a, b) == 0; }

}  // namespace

SkinContainer* SkinElementFactory::CreateContainerWithProps(SkinNode* properties, SkinNode* classNode) {
  SkinContainer* container = CreateContainer(classNode);
  if (container && properties) container->ApplyContainerProperties(properties);
  return container;
}

SkinContainer* SkinElementFactory::CreateContainer(SkinNode* node) {
  if (!node) return new SkinContainer();
  const char* name = ClassOf(node);
  return name && Is(name, "skincontainer") ? new SkinContainer(node) : nullptr;
}

SkinElement* SkinElementFactory::CreateElement(SkinNode* node) {
  if (SkinContainer* container = CreateContainer(node)) return container;
  const char* name = ClassOf(node);
  if (!name) return nullptr;
  if (Is(name, "skintext") || Is(name, "skindynamictext")) return new SkinText(node);
  if (Is(name, "logicalscrollbar")) return new LogicalScrollBar(node);
  if (Is(name, "simplescrollbar")) return new SimpleScrollBar(node);
  return nullptr;
}

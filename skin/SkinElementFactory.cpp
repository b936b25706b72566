/*
 * Turns the "class" property of a description node into a newly allocated element. CreateElement
 * first offers the node to CreateContainer and then walks a chain of name comparisons that ignore
 * case, so a missing, empty or unknown class ends in null. CreateContainerWithProps takes its
 * class from one node and its container properties from another. The factory has no state and
 * keeps no pointer to what it creates, so the object belongs to the caller.
 */
#include "skin/SkinElementFactory.h"

#include "foundation/TextFunctions.h"
#include "skin/BitmapScrollBarFiller.h"
#include "skin/DropDown.h"
#include "skin/LauncherButton.h"
#include "skin/ListBox.h"
#include "skin/ListBoxButton.h"
#include "skin/LogicalScrollBar.h"
#include "skin/NStateButton.h"
#include "skin/NStateIcon.h"
#include "skin/NStateIconAnimation.h"
#include "skin/ProgressBar.h"
#include "skin/RadioButton.h"
#include "skin/SimpleScrollBar.h"
#include "skin/SimpleScrollBarFiller.h"
#include "skin/SkinButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinIcon.h"
#include "skin/SkinNode.h"
#include "skin/SkinScrollBarButton.h"
#include "skin/SkinText.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"
#include "skin/UniversalButton.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

// A null node, a missing property and an empty string all become null here, so callers need a
// single check before comparing names.
const char* ClassOf(SkinNode* node) {
  const char* value = node ? node->GetProperty("class") : nullptr;
  return value && *value ? value : nullptr;
}

bool Is(const char* a, const char* b) { return CompareTextsNoCase(a, b) == 0; }

// A button its skin node refused (it said why in the log) is left out of the form.
SkinElement* Accepted(NStateButton* button) {
  // The button has not been handed to anyone yet, so it must be deleted here. The caller of
  // CreateElement then sees null, just as for an unknown class.
  if (!button->IsRefused()) return button;
  delete button;
  return nullptr;
}

}  // namespace

SkinContainer* SkinElementFactory::CreateContainerWithProps(SkinNode* properties, SkinNode* classNode) {
  SkinContainer* container = CreateContainer(classNode);
  // The container is null when classNode names another class; with a null classNode a default
  // container is built and still receives the properties.
  if (container && properties) container->ApplyContainerProperties(properties);
  return container;
}

SkinContainer* SkinElementFactory::CreateContainer(SkinNode* node) {
  // A null node and a node without a class differ: the first gives a default container, the second
  // null. CreateElement(nullptr) therefore returns a container too.
  if (!node) return new SkinContainer();
  const char* name = ClassOf(node);
  return name && Is(name, "skincontainer") ? new SkinContainer(node) : nullptr;
}

SkinElement* SkinElementFactory::CreateElement(SkinNode* node) {
  // This call is virtual, so a derived factory that overrides CreateContainer also changes what is
  // tried first here.
  if (SkinContainer* container = CreateContainer(node)) return container;
  const char* name = ClassOf(node);
  if (!name) return nullptr;
  // In table order: the first name that matches decides.
  if (Is(name, "universalbutton")) return new UniversalButton(node, true, true);
  // The three universal variants share one class and differ in the two flags: both set, the first
  // alone, or the second alone.
  if (Is(name, "doubleclickbutton")) return new UniversalButton(node, true, false);
  if (Is(name, "secondmeaningbutton")) return new UniversalButton(node, false, true);
  if (Is(name, "skinbutton") || Is(name, "pushbutton")) return new SkinButton(node, true);
  if (Is(name, "launcherbutton")) return new LauncherButton(node, true);
  if (Is(name, "listboxbutton") || Is(name, "scrollbarbutton")) return new ListBoxButton(node);
  if (Is(name, "radiobutton")) return new RadioButton(node);
  if (Is(name, "letterradiobutton")) return new LetterRadioButton(node);
  // The three classes wrapped in Accepted can be refused after construction; the other elements
  // are returned as constructed.
  if (Is(name, "nstatebutton")) return Accepted(new NStateButton(node, 0));
  if (Is(name, "togglebutton")) return Accepted(new ToggleButton(node));
  if (Is(name, "tristatebutton")) return Accepted(new TriStateButton(node));
  if (Is(name, "skinicon")) return new SkinIcon(node, true);
  if (Is(name, "nstateicon")) return new NStateIcon(node, 0);
  if (Is(name, "tristateicon")) return new TriStateIcon(node);
  if (Is(name, "twostateicon")) return new TwoStateIcon(node);
  if (Is(name, "progressbar")) return new ProgressBar(node);
  if (Is(name, "nstateiconanimation")) return new NStateIconAnimation(node);
  if (Is(name, "skintext") || Is(name, "skindynamictext")) return new SkinText(node);
  if (Is(name, "textlistbox")) return new TextListBox(node);
  if (Is(name, "virtualdatatextlistbox")) return new VirtualDataTextListBox(node);
  if (Is(name, "textdropdownbox")) return new TextDropDownBox(node);
  if (Is(name, "dropdown")) return new DropDown(node);
  if (Is(name, "listbox")) return new ListBox(node);
  if (Is(name, "simplescrollbarfiller")) return new SimpleScrollBarFiller(node);
  if (Is(name, "bitmapscrollbarfiller")) return new BitmapScrollBarFiller(node);
  if (Is(name, "logicalscrollbar")) return new LogicalScrollBar(node);
  if (Is(name, "simplescrollbar")) return new SimpleScrollBar(node);
  if (Is(name, "skinscrollbarbutton")) return new SkinScrollBarButton(node);
  return nullptr;
}

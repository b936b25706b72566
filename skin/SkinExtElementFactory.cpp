/*
 * Builds skin elements from nodes: the base factory is asked first, and two classes of its own are
 * tried only when that yields nothing. Whatever comes out then gets the shared focus renderer.
 */
#include "skin/SkinExtElementFactory.h"

#include "foundation/TextFunctions.h"
#include "skin/FocusRenderer.h"
#include "skin/LauncherButton.h"
#include "skin/SkinEditField.h"
#include "skin/SkinNode.h"

SkinExtElementFactory::SkinExtElementFactory(FocusFrameRenderer* focusRenderer)
    : focusRenderer_(focusRenderer ? focusRenderer : &PlatformFocusFrameRenderer::Instance()) {}

SkinElement* SkinExtElementFactory::CreateElement(SkinNode* node) {
  SkinElement* element = SkinElementFactory::CreateElement(node);
  if (!element && node) {
    const char* name = node->GetProperty("class");
    if (CompareTextsNoCase(name, "launchfromregistrybutton") == 0) {
      element = new LaunchFromRegistryButton(node);
    } else if (CompareTextsNoCase(name, "skineditfield") == 0 || CompareTextsNoCase(name, "skineditfieldw32") == 0) {
      element = new SkinEditField(node);
    }
  }
  // An empty property value counts as absent, since only its first character is tested.
  if (element && !(node && *node->GetProperty("nofocusrenderer"))) element->SetFocusRenderer(focusRenderer_);
  return element;
}

// The toolkit in place until a real one is installed: nothing can be built, so the skin manager's
// operations fail or answer nothing instead of reaching a missing object. Test toolkits derive
// from it and override what they need.
#pragma once

#include "foundation/SkinToolkit.h"

// Adds no fields of its own, so the answers never depend on earlier calls or their order. A
// derived toolkit that overrides a Create method should override the matching Delete as well,
// since the one inherited from here frees nothing.
class NullSkinToolkit : public SkinToolkit {
 public:
  // Both procedures are ce::DefWindowProc, so a window class can be registered with them before a
  // real toolkit is there.
  ce::WNDPROC FrameWindowProc() override;
  ce::WNDPROC EditSubclassProc() override;
  // Null means that no frame was made; callers have to check before they keep the result.
  SkinFrame* CreateFrame(DisplayEnvironment&, void*, bool) override;
  void DeleteFrame(SkinFrame*) override;
  void OpenFrame(SkinFrame*) override;
  void CloseFrame(SkinFrame*) override;
  void DispatchEvent(SkinFrame*, SEV_EVENT*, std::intptr_t) override;
  SkinElement* HitTest(SkinFrame*, int, int, int) override;
  void SetFocus(SkinFrame*, SkinElement*) override;
  SkinElement* FindFormElement(SkinFrame*, const char*) override;
  const char* GetText(SkinFrame*, int) override;
  void SetRootBounds(SkinFrame*, int, int, int, int) override;
  SkinElement* FindElementById(SkinFrame*, int) override;
  SkinElement* GetRoot(SkinFrame*) override;
  SkinForm* GetActiveForm(SkinFrame*) override;
  SkinFont* GetFont(SkinFrame*, int) override;
  bool AddBitmap(SkinFrame*, int, const char*) override;
  // The two references are outputs, and this version does not write them.
  bool GetBitmapSize(SkinFrame*, int, int&, int&) override;
  void ReleaseBitmap(SkinFrame*, int) override;
  BitmapReference* CreateBitmapReference(SkinFrame*, const char*) override;
  SkinElement* FindChildByName(SkinElement*, const char*) override;
  SkinElement* FindChildById(SkinElement*, int) override;
  // -1 for every element, including null.
  int GetId(SkinElement*) override;
  int GetWidth(SkinElement*) override;
  int GetHeight(SkinElement*) override;
  void Invalidate(SkinElement*) override;
  void Update(SkinElement*) override;
  // Null for every property name, the same answer a caller gets from GetText.
  const char* GetProperty(SkinElement*, const char*) override;
  void SetBounds(SkinElement*, int, int, int, int) override;
  void SetBackground(SkinElement*, BitmapReference*) override;
  SkinElement* GetFormRoot(SkinForm*) override;
  void SetFullScreen(SkinForm*) override;
  FormManager* CreateFormManager() override;
  void DeleteFormManager(FormManager*) override;
  void LoadSkinFile(FormManager*, const char*, SkinFrame*, int) override;
  // False for every form, so a caller can treat the form as not built; DestroyForm likewise
  // reports that nothing was destroyed.
  bool BuildForm(FormManager*, const char*, ElementFactory*, int, SkinFrame*, SkinElement*) override;
  bool DestroyForm(FormManager*, const char*, SkinFrame*, int) override;
  ElementFactory* CreateElementFactory(DefaultFocusRenderer*) override;
  void DeleteElementFactory(ElementFactory*) override;
  DefaultFocusRenderer* CreateFocusRenderer() override;
  void DeleteFocusRenderer(DefaultFocusRenderer*) override;
  FocusRendererSet* CreateFocusRendererSet() override;
  void DeleteFocusRendererSet(FocusRendererSet*) override;
};

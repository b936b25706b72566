// The skin toolkit behind the foundation's SkinToolkit interface: frames, their events and the
// element look-ups the skin manager and the screens use. Programs install it before the
// application object is initialised.
#pragma once

#include "foundation/NullSkinToolkit.h"

// The class has no fields of its own: whatever a call needs comes in with its arguments, so one
// instance serves all frames. Calls not overridden here keep the behaviour of NullSkinToolkit.
class SkinToolkitImpl : public NullSkinToolkit {
 public:
  // Installs the one toolkit and the poster of the frames' wake-up events.
  static void Install();
  // Sets the toolkit, the drawing factory and the event poster back to null.
  static void Uninstall();

  // These two are plain static functions of the form and edit classes, fit to be given to the
  // window system as they are.
  ce::WNDPROC FrameWindowProc() override;
  ce::WNDPROC EditSubclassProc() override;

  // Pair each CreateFrame with a DeleteFrame; opening and closing are separate steps between them.
  SkinFrame* CreateFrame(DisplayEnvironment& display, void* parent, bool popup) override;
  void DeleteFrame(SkinFrame* frame) override;
  void OpenFrame(SkinFrame* frame) override;
  void CloseFrame(SkinFrame* frame) override;
  // Takes over the event, even when the frame is null.
  void DispatchEvent(SkinFrame* frame, SEV_EVENT* event, std::intptr_t parameter) override;
  SkinElement* HitTest(SkinFrame* frame, int x, int y, int argument) override;
  void SetFocus(SkinFrame* frame, SkinElement* element) override;
  // Null when there is no frame.
  const char* GetText(SkinFrame* frame, int number) override;
  void SetRootBounds(SkinFrame* frame, int left, int right, int top, int bottom) override;
  SkinElement* FindElementById(SkinFrame* frame, int id) override;
  SkinElement* GetRoot(SkinFrame* frame) override;
  SkinFont* GetFont(SkinFrame* frame, int number) override;
  SkinForm* GetActiveForm(SkinFrame* frame) override;

  bool AddBitmap(SkinFrame* frame, int id, const char* file) override;
  // False when the bitmap or its surface is missing; the sizes are written only on success.
  bool GetBitmapSize(SkinFrame* frame, int id, int& width, int& height) override;
  void ReleaseBitmap(SkinFrame* frame, int id) override;
  // The caller owns the result until SetBackground takes it.
  BitmapReference* CreateBitmapReference(SkinFrame* frame, const char* description) override;

  SkinElement* FindChildByName(SkinElement* container, const char* name) override;
  SkinElement* FindChildById(SkinElement* container, int id) override;
  // -1 for a null element.
  int GetId(SkinElement* element) override;
  int GetWidth(SkinElement* element) override;
  int GetHeight(SkinElement* element) override;
  void Invalidate(SkinElement* element) override;
  void Update(SkinElement* element) override;
  const char* GetProperty(SkinElement* element, const char* name) override;
  void SetBounds(SkinElement* element, int xFrom, int xTo, int yFrom, int yTo) override;
  // Takes over the reference even when the element is null.
  void SetBackground(SkinElement* element, BitmapReference* reference) override;

  DefaultFocusRenderer* CreateFocusRenderer() override;
  void DeleteFocusRenderer(DefaultFocusRenderer* renderer) override;
  FocusRendererSet* CreateFocusRendererSet() override;
  void DeleteFocusRendererSet(FocusRendererSet* set) override;

  // Managers made here go back through DeleteFormManager.
  FormManager* CreateFormManager() override;
  void DeleteFormManager(FormManager* manager) override;
  void LoadSkinFile(FormManager* manager, const char* name, SkinFrame* frame, int argument) override;
  bool BuildForm(FormManager* manager, const char* name, ElementFactory* factory, int argument, SkinFrame* frame,
                 SkinElement* parent) override;
  // The request's rectangle, if there is one, is both input and output.
  bool BuildFormRequest(FormManager* manager, const FormBuildRequest& request, SkinFrame* frame) override;
  bool DestroyForm(FormManager* manager, const char* name, SkinFrame* frame, int argument) override;
  // Null when the name leads to no form node.
  SkinElement* FindFormElement(SkinFrame* frame, const char* formName) override;
  // The caller gives the factory back through DeleteElementFactory.
  ElementFactory* CreateElementFactory(DefaultFocusRenderer* focusRenderer) override;
  void DeleteElementFactory(ElementFactory* factory) override;

  SkinElement* GetFormRoot(SkinForm* form) override;
  void SetFullScreen(SkinForm* form) override;
};

// What the foundation's application objects and skin manager need of the skin toolkit: frames,
// forms, elements, bitmaps, the form manager and the focus renderers. The toolkit's own classes
// stay opaque here; the toolkit implements this interface over them and installs it before the
// application object is initialised. Tests install a fake.
#pragma once

#include <cstdint>

#include "platform/Windows.h"

class BitmapReference;
class DefaultFocusRenderer;
class DisplayEnvironment;
class ElementFactory;
class FocusRendererSet;
class FormManager;
class SEV_EVENT;
class SkinElement;
class SkinFont;
class SkinForm;
class SkinFrame;
class SkinMessageHandler;
struct DisplayRect;

// A form to build with everything the screens give: the form object bound to the form's root,
// a message handler added to it, whether to repaint and to focus, and a rectangle that applies
// when the form has no coordinates of its own (it receives the one in use).
struct FormBuildRequest {
  const char* name = nullptr;
  ElementFactory* factory = nullptr;
  SkinForm* form = nullptr;
  SkinMessageHandler* handler = nullptr;
  SkinElement* parent = nullptr;
  bool repaint = false;
  bool focus = true;
  DisplayRect* rect = nullptr;
};

class SkinToolkit {
 public:
  // The installed toolkit; without one, a toolkit that builds nothing (every frame, form and
  // object it is asked for is null, every query answers nothing).
  static SkinToolkit* Get();
  // Null uninstalls.
  static void Install(SkinToolkit* toolkit);

  virtual ~SkinToolkit() = default;

  // Window procedures of the frame and child windows and of the native edit field.
  virtual ce::WNDPROC FrameWindowProc() = 0;
  virtual ce::WNDPROC EditSubclassProc() = 0;

  // Frames: one loaded skin each (window, root container, texts, fonts, bitmaps, forms).
  virtual SkinFrame* CreateFrame(DisplayEnvironment& display, void* parent, bool popup) = 0;
  virtual void DeleteFrame(SkinFrame* frame) = 0;
  virtual void OpenFrame(SkinFrame* frame) = 0;
  virtual void CloseFrame(SkinFrame* frame) = 0;
  // Takes a posted event into the frame's queue; called on any thread.
  virtual void DispatchEvent(SkinFrame* frame, SEV_EVENT* event, std::intptr_t parameter) = 0;
  virtual SkinElement* HitTest(SkinFrame* frame, int x, int y, int argument) = 0;
  virtual void SetFocus(SkinFrame* frame, SkinElement* element) = 0;
  // The built element of the frame's form of that name, null when absent.
  virtual SkinElement* FindFormElement(SkinFrame* frame, const char* formName) = 0;
  virtual const char* GetText(SkinFrame* frame, int number) = 0;
  virtual void SetRootBounds(SkinFrame* frame, int left, int right, int top, int bottom) = 0;
  virtual SkinElement* FindElementById(SkinFrame* frame, int id) = 0;
  virtual SkinElement* GetRoot(SkinFrame* frame) = 0;
  virtual SkinForm* GetActiveForm(SkinFrame* frame) = 0;
  virtual SkinFont* GetFont(SkinFrame* frame, int number) = 0;

  // The frame's bitmap list.
  virtual bool AddBitmap(SkinFrame* frame, int id, const char* file) = 0;
  // The size of the image under the id; false when there is none.
  virtual bool GetBitmapSize(SkinFrame* frame, int id, int& width, int& height) = 0;
  // Releases and deletes the image entry under the id.
  virtual void ReleaseBitmap(SkinFrame* frame, int id) = 0;
  // A new reference to an image of the frame's bitmap list ("name or id,x,y,width,height"), or
  // null (nothing kept) when the description cannot be resolved.
  virtual BitmapReference* CreateBitmapReference(SkinFrame* frame, const char* description) = 0;

  // Elements.
  virtual SkinElement* FindChildByName(SkinElement* container, const char* name) = 0;
  virtual SkinElement* FindChildById(SkinElement* container, int id) = 0;
  virtual int GetId(SkinElement* element) = 0;
  virtual int GetWidth(SkinElement* element) = 0;
  virtual int GetHeight(SkinElement* element) = 0;
  virtual void Invalidate(SkinElement* element) = 0;
  virtual void Update(SkinElement* element) = 0;
  virtual const char* GetProperty(SkinElement* element, const char* name) = 0;
  virtual void SetBounds(SkinElement* element, int xFrom, int xTo, int yFrom, int yTo) = 0;
  // The element takes the reference as its background.
  virtual void SetBackground(SkinElement* element, BitmapReference* reference) = 0;

  // Forms.
  virtual SkinElement* GetFormRoot(SkinForm* form) = 0;
  virtual void SetFullScreen(SkinForm* form) = 0;

  // The form manager: loads skin files and builds and destroys forms.
  virtual FormManager* CreateFormManager() = 0;
  virtual void DeleteFormManager(FormManager* manager) = 0;
  virtual void LoadSkinFile(FormManager* manager, const char* name, SkinFrame* frame, int argument) = 0;
  virtual bool BuildForm(FormManager* manager, const char* name, ElementFactory* factory, int argument,
                         SkinFrame* frame, SkinElement* parent) = 0;
  // The whole request; a toolkit without it builds the short way.
  virtual bool BuildFormRequest(FormManager* manager, const FormBuildRequest& request, SkinFrame* frame) {
    return BuildForm(manager, request.name, request.factory, request.repaint ? 1 : 0, frame, request.parent);
  }
  virtual bool DestroyForm(FormManager* manager, const char* name, SkinFrame* frame, int argument) = 0;
  // The application's element factory, made with the default focus renderer.
  virtual ElementFactory* CreateElementFactory(DefaultFocusRenderer* focusRenderer) = 0;
  virtual void DeleteElementFactory(ElementFactory* factory) = 0;

  // The application's focus pieces.
  virtual DefaultFocusRenderer* CreateFocusRenderer() = 0;
  virtual void DeleteFocusRenderer(DefaultFocusRenderer* renderer) = 0;
  virtual FocusRendererSet* CreateFocusRendererSet() = 0;
  virtual void DeleteFocusRendererSet(FocusRendererSet* set) = 0;
};

/*
 * Carries the toolkit calls of the foundation over to the skin's own frames, elements and form
 * managers. Install registers one static toolkit, one static drawing factory and the poster that
 * turns a dispatcher wake-up into a queued SEV_DISPATCH event. Nearly all other methods check
 * their pointers, cast the foundation's types to the skin's classes and forward the call, with a
 * neutral result such as null, false, 0 or -1 when a pointer is missing. The Create and Delete
 * methods pair up, so objects made here are also deleted here.
 */
#include "skin/SkinToolkitImpl.h"

#include <memory>

#include "foundation/DisplayEnvironment.h"
#include "foundation/OSMainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "skin/BitmapReference.h"
#include "skin/FocusRenderer.h"
#include "skin/FormManager.h"
#include "skin/NativeEditForm.h"
#include "skin/SkinElementFactory.h"
#include "skin/SkinExtElementFactory.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinContainer.h"
#include "skin/SkinDrawing.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrameImpl.h"

namespace {
// Both objects are static and hold for the whole program; Install hands out their addresses, so
// nobody may delete them.
SkinToolkitImpl g_toolkit;
SkinDrawing g_drawing;

// The cast is unchecked. It holds for frames from CreateFrame, which makes nothing but
// SkinFrameImpl; a frame of another class must not be passed to the toolkit.
SkinFrameImpl* AsFrame(SkinFrame* frame) { return static_cast<SkinFrameImpl*>(frame); }

// IsContainer is asked before the static cast, so a plain element gives null and the child
// look-ups find nothing instead of reading it as a container.
SkinContainer* AsContainer(SkinElement* element) {
  return element && element->IsContainer() ? static_cast<SkinContainer*>(element) : nullptr;
}

// The dispatcher's window message becomes one wake-up event for its frame.
void PostDispatchEvent(SkinFrame* targetFrame) {
  // Without a manager there is no queue to post to, so the wake-up is dropped before an event is
  // allocated.
  SkinManager* manager = SkinManager::Instance();
  if (!manager) return;
  auto* event = new SEV_DISPATCH();
  event->targetFrame = targetFrame;
  manager->PostEvent(event, 0);
}
}  // namespace

void SkinToolkitImpl::Install() {
  SkinToolkit::Install(&g_toolkit);
  SkinDrawingFactory::Install(&g_drawing);
  OSMainThreadInvoker::SetDispatchEventPoster(PostDispatchEvent);
}

// Takes the registrations back in the reverse order of Install: the poster goes first, so no new
// wake-up event is posted while the drawing factory and the toolkit are being withdrawn.
void SkinToolkitImpl::Uninstall() {
  OSMainThreadInvoker::SetDispatchEventPoster(nullptr);
  SkinDrawingFactory::Install(nullptr);
  SkinToolkit::Install(nullptr);
}

ce::WNDPROC SkinToolkitImpl::FrameWindowProc() { return SkinForm::StaticWindowProc; }

ce::WNDPROC SkinToolkitImpl::EditSubclassProc() { return NativeEditForm::SubclassProc; }

// The parent and popup arguments have no effect here. The caller owns the frame and gives it back
// through DeleteFrame.
SkinFrame* SkinToolkitImpl::CreateFrame(DisplayEnvironment& display, void*, bool) {
  return new SkinFrameImpl(display, nullptr);
}

void SkinToolkitImpl::DeleteFrame(SkinFrame* frame) { delete AsFrame(frame); }

void SkinToolkitImpl::OpenFrame(SkinFrame* frame) {
  if (frame) AsFrame(frame)->Open();
}

void SkinToolkitImpl::CloseFrame(SkinFrame* frame) {
  if (frame) AsFrame(frame)->Close();
}

// The event is handed over with the call: without a frame it is deleted here, so the caller must
// not touch it afterwards in either case.
void SkinToolkitImpl::DispatchEvent(SkinFrame* frame, SEV_EVENT* event, std::intptr_t) {
  if (!frame) {
    delete event;
    return;
  }
  AsFrame(frame)->DispatchEvent(event, false);
}

SkinElement* SkinToolkitImpl::HitTest(SkinFrame* frame, int x, int y, int argument) {
  return frame ? AsFrame(frame)->HitTest(x, y, argument != 0) : nullptr;
}

void SkinToolkitImpl::SetFocus(SkinFrame* frame, SkinElement* element) {
  if (frame) frame->SetFocus(element);
}

const char* SkinToolkitImpl::GetText(SkinFrame* frame, int number) {
  return frame ? AsFrame(frame)->GetText(number) : nullptr;
}

void SkinToolkitImpl::SetRootBounds(SkinFrame* frame, int left, int right, int top, int bottom) {
  if (frame) AsFrame(frame)->SetRootBounds(left, right, top, bottom);
}

// Searches from the frame's root container, whereas FindChildById starts at the container it is
// given.
SkinElement* SkinToolkitImpl::FindElementById(SkinFrame* frame, int id) {
  return frame ? AsFrame(frame)->GetRootContainer()->FindChildById(id) : nullptr;
}

SkinElement* SkinToolkitImpl::GetRoot(SkinFrame* frame) { return frame ? frame->GetRoot() : nullptr; }

SkinFont* SkinToolkitImpl::GetFont(SkinFrame* frame, int number) { return frame ? frame->GetFont(number) : nullptr; }

SkinElement* SkinToolkitImpl::FindChildByName(SkinElement* container, const char* name) {
  SkinContainer* parent = AsContainer(container);
  return parent ? parent->FindChildByName(name) : nullptr;
}

SkinElement* SkinToolkitImpl::FindChildById(SkinElement* container, int id) {
  SkinContainer* parent = AsContainer(container);
  return parent ? parent->FindChildById(id) : nullptr;
}

// A missing element has the id -1, since 0 could be taken for a real id; the sizes below use 0.
int SkinToolkitImpl::GetId(SkinElement* element) { return element ? element->GetId() : -1; }

int SkinToolkitImpl::GetWidth(SkinElement* element) { return element ? element->GetWidth() : 0; }

int SkinToolkitImpl::GetHeight(SkinElement* element) { return element ? element->GetHeight() : 0; }

void SkinToolkitImpl::Invalidate(SkinElement* element) {
  if (element) element->Invalidate();
}

void SkinToolkitImpl::Update(SkinElement* element) {
  if (element) element->Update();
}

const char* SkinToolkitImpl::GetProperty(SkinElement* element, const char* name) {
  return element ? element->GetProperty(name) : nullptr;
}

void SkinToolkitImpl::SetBounds(SkinElement* element, int xFrom, int xTo, int yFrom, int yTo) {
  if (element) element->SetBounds(xFrom, xTo, yFrom, yTo);
}

// The frame's own form is what counts as its active form.
SkinForm* SkinToolkitImpl::GetActiveForm(SkinFrame* frame) { return frame ? AsFrame(frame)->GetOwnForm() : nullptr; }

bool SkinToolkitImpl::AddBitmap(SkinFrame* frame, int id, const char* file) {
  return frame && AsFrame(frame)->GetBitmaps().AddBitmap(id, file) != 0;
}

bool SkinToolkitImpl::GetBitmapSize(SkinFrame* frame, int id, int& width, int& height) {
  // GetBitmap hands over an object that is deleted on return. A bitmap without a surface counts as
  // missing, and width and height are then left as the caller set them.
  std::unique_ptr<SkinBitmap> bitmap(frame ? AsFrame(frame)->GetBitmaps().GetBitmap(id) : nullptr);
  if (!bitmap || !bitmap->GetSurface()) return false;
  width = bitmap->GetWidth();
  height = bitmap->GetHeight();
  return true;
}

void SkinToolkitImpl::ReleaseBitmap(SkinFrame* frame, int id) {
  if (frame) AsFrame(frame)->GetBitmaps().RemoveBitmap(id);
}

BitmapReference* SkinToolkitImpl::CreateBitmapReference(SkinFrame* frame, const char* description) {
  if (!frame) return nullptr;
  // The drawing factory also reports whether the description held a colour; that answer is
  // dropped, and the caller gets the reference alone.
  bool hasColour = false;
  return g_drawing.CreateBitmapReference(description, &AsFrame(frame)->GetBitmaps(), hasColour);
}

void SkinToolkitImpl::SetBackground(SkinElement* element, BitmapReference* reference) {
  if (element) {
    element->SetBackgroundBitmap(reference);
  } else {
    // The reference is given away by the call, so with no element to take it, it is deleted here
    // rather than leaked.
    delete reference;
  }
}

SkinElement* SkinToolkitImpl::GetFormRoot(SkinForm* form) { return form ? form->GetElement() : nullptr; }

void SkinToolkitImpl::SetFullScreen(SkinForm* form) {
  // This only switches full screen on; the interface offers no way back through this method.
  if (form) form->SetFullScreen(true);
}

DefaultFocusRenderer* SkinToolkitImpl::CreateFocusRenderer() { return new DefaultFocusRenderer(); }

void SkinToolkitImpl::DeleteFocusRenderer(DefaultFocusRenderer* renderer) { delete renderer; }

FocusRendererSet* SkinToolkitImpl::CreateFocusRendererSet() { return new FocusRendererSet(); }

void SkinToolkitImpl::DeleteFocusRendererSet(FocusRendererSet* set) { delete set; }

FormManager* SkinToolkitImpl::CreateFormManager() { return new FormManager(); }

void SkinToolkitImpl::DeleteFormManager(FormManager* manager) { delete manager; }

void SkinToolkitImpl::LoadSkinFile(FormManager* manager, const char* name, SkinFrame* frame, int argument) {
  // The manager reports nothing back here, so a missing manager or frame is as silent as a load.
  if (manager && frame) manager->LoadSkinFile(name, AsFrame(frame), argument);
}

// The short form of BuildFormRequest: no existing form, no handler and no rectangle, with the
// focus always asked for. A nonzero argument asks for the repaint. The factory must be a
// SkinElementFactory, as the cast does not check it.
bool SkinToolkitImpl::BuildForm(FormManager* manager, const char* name, ElementFactory* factory, int argument,
                                SkinFrame* frame, SkinElement* parent) {
  if (!manager || !frame) return false;
  return manager->BuildForm(name, static_cast<SkinElementFactory*>(factory), nullptr, nullptr, AsFrame(frame), parent,
                            argument != 0, true, nullptr);
}

bool SkinToolkitImpl::BuildFormRequest(FormManager* manager, const FormBuildRequest& request, SkinFrame* frame) {
  if (!manager || !frame) return false;
  // The foundation's DisplayRect is copied into a local SkinRect, because the form manager works
  // on the skin's type and may change it.
  SkinRect rect;
  if (request.rect) rect = SkinRect{request.rect->xFrom, request.rect->xTo, request.rect->yFrom, request.rect->yTo};
  // The rectangle is passed only when the request has one, so the manager can tell no rectangle
  // from an empty one.
  const bool built = manager->BuildForm(request.name, static_cast<SkinElementFactory*>(request.factory), request.form,
                                        request.handler, AsFrame(frame), request.parent, request.repaint,
                                        request.focus, request.rect ? &rect : nullptr);
  // Copied back whether or not the build succeeded, so the caller's rectangle shows whatever the
  // manager left in it.
  if (request.rect) *request.rect = DisplayRect{rect.x1, rect.x2, rect.y1, rect.y2};
  return built;
}

bool SkinToolkitImpl::DestroyForm(FormManager* manager, const char* name, SkinFrame* frame, int argument) {
  return manager && frame && manager->DestroyForm(name, AsFrame(frame), argument != 0);
}

SkinElement* SkinToolkitImpl::FindFormElement(SkinFrame* frame, const char* formName) {
  SkinNode* node = frame ? frame->FindFormNode(formName) : nullptr;
  // The node type is checked before the cast, since only a form node has a built root to return.
  return node && node->IsFormNode() ? static_cast<SkinFormNode*>(node)->GetBuiltRoot() : nullptr;
}

// The focus renderer plays no part in making the factory, so null will do as well.
ElementFactory* SkinToolkitImpl::CreateElementFactory(DefaultFocusRenderer*) { return new SkinExtElementFactory(); }

void SkinToolkitImpl::DeleteElementFactory(ElementFactory* factory) { delete factory; }

#include "skin/SkinToolkitImpl.h"

#include "foundation/OSMainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinFrameImpl.h"

namespace {
SkinToolkitImpl g_toolkit;

SkinFrameImpl* AsFrame(SkinFrame* frame) { return static_cast<SkinFrameImpl*>(frame); }

SkinContainer* AsContainer(SkinElement* element) {
  return element && element->IsContainer() ? static_cast<SkinContainer*>(element) : nullptr;
}

// The dispatcher's window message becomes one wake-up event for its frame.
void PostDispatchEvent(SkinFrame* targetFrame) {
  SkinManager* manager = SkinManager::Instance();
  if (!manager) return;
  auto* event = new SEV_DISPATCH();
  event->targetFrame = targetFrame;
  manager->PostEvent(event, 0);
}
}  // namespace

void SkinToolkitImpl::Install() {
  SkinToolkit::Install(&g_toolkit);
  OSMainThreadInvoker::SetDispatchEventPoster(PostDispatchEvent);
}

void SkinToolkitImpl::Uninstall() {
  OSMainThreadInvoker::SetDispatchEventPoster(nullptr);
  SkinToolkit::Install(nullptr);
}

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

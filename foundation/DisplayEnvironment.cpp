/*
 * Registers the toolkit's window classes, measures the screen and work area, and switches the soft
 * input panel. The instance handle must be set before Init, because the classes are registered and
 * later unregistered under it. ShowSip records whether the program wants the panel, and
 * UpdateSipState compares that wish with the system's state and calls ShowSip again when they
 * disagree.
 */
#include "foundation/DisplayEnvironment.h"

#include <algorithm>
#include <new>
#include <ostream>

#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "platform/Device.h"
#include "platform/Sip.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace {

const char16_t kFrameClass[] = u"SkinFrame";
const char16_t kChildClass[] = u"SkinChild";
const char16_t kEditClass[] = u"MyEdit";

// The field order changes from left, top, right, bottom to x pair, then y pair. Right and bottom
// stay exclusive here, unlike in GetWorkArea.
DisplayRect FromRect(const ce::RECT& r) { return DisplayRect{r.left, r.right, r.top, r.bottom}; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const DisplayRect& r) {
  return out << "{x " << r.xFrom << ".." << r.xTo << ", y " << r.yFrom << ".." << r.yTo << "}";
}

// The thread that constructs the object becomes its owner for IsOwnerThread.
DisplayEnvironment::DisplayEnvironment()
    : ownerThread_(ce::GetCurrentThreadId()), platformType_(::GetPlatformType()) {}

// A zero atom means the class was not registered here. Windows of a class must be gone first, as
// the system refuses to unregister a class still in use.
DisplayEnvironment::~DisplayEnvironment() {
  if (frameClass_) ce::UnregisterClass(kFrameClass, instance_);
  if (childClass_) ce::UnregisterClass(kChildClass, instance_);
  if (editClass_) ce::UnregisterClass(kEditClass, instance_);
}

// True even if a class could not be registered; the IsFrameClassRegistered and
// IsChildClassRegistered queries tell that.
bool DisplayEnvironment::Init() {
  RegisterWindowClasses();
  return true;
}

void DisplayEnvironment::RegisterWindowClasses() {
  SkinToolkit* toolkit = SkinToolkit::Get();
  ce::WNDCLASS frame{};
  frame.style = kFrameClassStyle;
  frame.lpfnWndProc = toolkit->FrameWindowProc();
  frame.hInstance = instance_;
  frame.lpszClassName = kFrameClass;
  // The test on the atom lets this method run again: classes already registered are skipped and
  // failed ones are retried.
  if (!frameClass_) frameClass_ = ce::RegisterClass(&frame);

  // Copied from the frame class, so child windows share its window procedure and instance.
  ce::WNDCLASS child = frame;
  child.style = kChildClassStyle;
  child.lpszClassName = kChildClass;
  if (!childClass_) childClass_ = ce::RegisterClass(&child);

  ce::WNDCLASS edit{};
  edit.style = kEditClassStyle;
  edit.lpfnWndProc = toolkit->EditSubclassProc();
  edit.hInstance = instance_;
  edit.lpszClassName = kEditClass;
  if (!editClass_) editClass_ = ce::RegisterClass(&edit);
}

bool DisplayEnvironment::IsOwnerThread() const { return ce::GetCurrentThreadId() == ownerThread_; }

const DisplayRect* DisplayEnvironment::GetWorkArea() {
  // The first successful answer is kept, so later changes of the work area do not show. A failure
  // is not kept and the next call tries again. The rectangle stays owned by this object.
  if (workArea_) return workArea_.get();
  ce::RECT area{};
  if (!ce::SystemParametersInfo(ce::SPI_GETWORKAREA, 0, &area, 0)) return nullptr;
  DisplayRect* rect = new (std::nothrow) DisplayRect;
  if (!rect) return nullptr;
  // The system's right and bottom lie one past the area: left 0 and right 240 give 0 to 239.
  // Taking the smaller and larger value keeps xFrom <= xTo even for an empty area.
  rect->xFrom = std::min(area.left, area.right - 1);
  rect->xTo = std::max(area.left, area.right - 1);
  rect->yFrom = std::min(area.top, area.bottom - 1);
  rect->yTo = std::max(area.top, area.bottom - 1);
  workArea_.reset(rect);
  return rect;
}

bool DisplayEnvironment::GetSipInfo(SipState& state) const {
  ce::SIPINFO info{};
  info.cbSize = sizeof(info);
  // On failure the caller's state is left unchanged.
  if (!ce::SipGetInfo(&info)) return false;
  state.flags = info.fdwFlags;
  state.visibleDesktop = FromRect(info.rcVisibleDesktop);
  state.panel = FromRect(info.rcSipRect);
  return true;
}

void DisplayEnvironment::ShowSip(SkinForm* form, bool show, bool forceHide) {
  if (!form) {
    SkinManager* manager = SkinManager::Instance();
    form = manager ? manager->GetActiveForm() : nullptr;
  }
  if (forceHide) {
    // sipWanted_ is not touched, so a later UpdateSipState can bring the panel back if it was
    // wanted.
    ce::SipShowIM(ce::SIPF_OFF);
  } else if (show) {
    sipWanted_ = true;
    ce::SipShowIM(ce::SIPF_ON | ce::SIPF_LOCKED);
  } else {
    sipWanted_ = false;
    ce::SipShowIM(ce::SIPF_OFF);
  }
  const int width = GetScreenWidth();
  const int height = GetScreenHeight();
  // Without a form only the panel changes. Bounds are inclusive, so a 240 by 320 screen gives 0 to
  // 239 and 0 to 319.
  if (form && width > 0 && height > 0) {
    SkinToolkit* toolkit = SkinToolkit::Get();
    if (SkinElement* root = toolkit->GetFormRoot(form)) toolkit->SetBounds(root, 0, width - 1, 0, height - 1);
    toolkit->SetFullScreen(form);
  }
}

void DisplayEnvironment::UpdateSipState() {
  SipState state;
  if (!GetSipInfo(state)) return;
  // Flags of 0 or docked alone mean the panel is off. With the on or the locked flag set, nothing
  // is done, which avoids repeating the resize in ShowSip.
  if (sipWanted_ && (state.flags == 0 || state.flags == ce::SIPF_DOCKED)) ShowSip(nullptr, true, false);
}

int GetScreenWidth() { return ce::GetSystemMetrics(ce::SM_CXSCREEN); }

int GetScreenHeight() { return ce::GetSystemMetrics(ce::SM_CYSCREEN); }

/*
 * Each operation does nothing and returns its type's failure value: null for pointers, false for
 * success flags, 0 for sizes and -1 for an element's id. The arguments are ignored, so no handle
 * passed in is ever followed. The window procedures are the exception, as they return a working
 * default.
 */
#include "foundation/NullSkinToolkit.h"

// A real procedure rather than null, because Windows calls whatever address a window is given;
// windows using it simply get the default behaviour.
ce::WNDPROC NullSkinToolkit::FrameWindowProc() { return ce::DefWindowProc; }
ce::WNDPROC NullSkinToolkit::EditSubclassProc() { return ce::DefWindowProc; }
SkinFrame* NullSkinToolkit::CreateFrame(DisplayEnvironment&, void*, bool) { return nullptr; }
// CreateFrame hands out only null, so there is no frame to free here. The other Delete methods
// match their Create methods in the same way.
void NullSkinToolkit::DeleteFrame(SkinFrame*) {}
void NullSkinToolkit::OpenFrame(SkinFrame*) {}
void NullSkinToolkit::CloseFrame(SkinFrame*) {}
void NullSkinToolkit::DispatchEvent(SkinFrame*, SEV_EVENT*, std::intptr_t) {}
SkinElement* NullSkinToolkit::HitTest(SkinFrame*, int, int, int) { return nullptr; }
void NullSkinToolkit::SetFocus(SkinFrame*, SkinElement*) {}
SkinElement* NullSkinToolkit::FindFormElement(SkinFrame*, const char*) { return nullptr; }
// Null, not an empty string, so a caller must test the result before reading it.
const char* NullSkinToolkit::GetText(SkinFrame*, int) { return nullptr; }
void NullSkinToolkit::SetRootBounds(SkinFrame*, int, int, int, int) {}
SkinElement* NullSkinToolkit::FindElementById(SkinFrame*, int) { return nullptr; }
SkinElement* NullSkinToolkit::GetRoot(SkinFrame*) { return nullptr; }
SkinForm* NullSkinToolkit::GetActiveForm(SkinFrame*) { return nullptr; }
SkinFont* NullSkinToolkit::GetFont(SkinFrame*, int) { return nullptr; }
bool NullSkinToolkit::AddBitmap(SkinFrame*, int, const char*) { return false; }
// Width and height are left untouched, so they hold a size only when the result is true.
bool NullSkinToolkit::GetBitmapSize(SkinFrame*, int, int&, int&) { return false; }
void NullSkinToolkit::ReleaseBitmap(SkinFrame*, int) {}
BitmapReference* NullSkinToolkit::CreateBitmapReference(SkinFrame*, const char*) { return nullptr; }
SkinElement* NullSkinToolkit::FindChildByName(SkinElement*, const char*) { return nullptr; }
SkinElement* NullSkinToolkit::FindChildById(SkinElement*, int) { return nullptr; }
// Differs from the 0 given for width and height, so an element without an id is not taken for one
// whose id is 0.
int NullSkinToolkit::GetId(SkinElement*) { return -1; }
int NullSkinToolkit::GetWidth(SkinElement*) { return 0; }
int NullSkinToolkit::GetHeight(SkinElement*) { return 0; }
void NullSkinToolkit::Invalidate(SkinElement*) {}
void NullSkinToolkit::Update(SkinElement*) {}
const char* NullSkinToolkit::GetProperty(SkinElement*, const char*) { return nullptr; }
void NullSkinToolkit::SetBounds(SkinElement*, int, int, int, int) {}
void NullSkinToolkit::SetBackground(SkinElement*, BitmapReference*) {}
SkinElement* NullSkinToolkit::GetFormRoot(SkinForm*) { return nullptr; }
void NullSkinToolkit::SetFullScreen(SkinForm*) {}
FormManager* NullSkinToolkit::CreateFormManager() { return nullptr; }
void NullSkinToolkit::DeleteFormManager(FormManager*) {}
// Returns nothing, so a caller learns that no skin is there only from BuildForm's false.
void NullSkinToolkit::LoadSkinFile(FormManager*, const char*, SkinFrame*, int) {}
bool NullSkinToolkit::BuildForm(FormManager*, const char*, ElementFactory*, int, SkinFrame*, SkinElement*) { return false; }
bool NullSkinToolkit::DestroyForm(FormManager*, const char*, SkinFrame*, int) { return false; }
ElementFactory* NullSkinToolkit::CreateElementFactory(DefaultFocusRenderer*) { return nullptr; }
void NullSkinToolkit::DeleteElementFactory(ElementFactory*) {}
DefaultFocusRenderer* NullSkinToolkit::CreateFocusRenderer() { return nullptr; }
void NullSkinToolkit::DeleteFocusRenderer(DefaultFocusRenderer*) {}
FocusRendererSet* NullSkinToolkit::CreateFocusRendererSet() { return nullptr; }
void NullSkinToolkit::DeleteFocusRendererSet(FocusRendererSet*) {}

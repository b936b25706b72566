/*
 * Ties the skin manager and the focus objects to the lifetime of the application object and gives
 * the rest of the program free functions to reach them. The constructor makes the toolkit's focus
 * objects, InitInstance adds the manager and the default renderer, and ExitInstance takes these
 * two away again before the destructor deletes the rest.
 */
#include "foundation/SkinApplication.h"

#include <new>

#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"

namespace {

// The cast relies on skinned_, which the SkinApplication constructor sets.
SkinApplication* SkinnedApplication() {
  Application* application = Application::Instance();
  return application && application->IsSkinned() ? static_cast<SkinApplication*>(application) : nullptr;
}

}  // namespace

SkinApplication::SkinApplication() {
  skinned_ = true;
  SkinToolkit* toolkit = SkinToolkit::Get();
  focusRendererSet_ = toolkit->CreateFocusRendererSet();
  focusSettings_ = toolkit->CreateFocusRenderer();
}

SkinApplication::~SkinApplication() {
  // Run here so that the manager is gone before the focus objects are deleted, even if
  // ExitInstance was not called earlier.
  ExitInstance();
  SkinToolkit* toolkit = SkinToolkit::Get();
  toolkit->DeleteFocusRenderer(focusSettings_);
  toolkit->DeleteFocusRendererSet(focusRendererSet_);
}

bool SkinApplication::InitInstance() {
  Application::InitInstance();
  GetSkinManager();
  if (!defaultFocusRenderer_) defaultFocusRenderer_ = SkinToolkit::Get()->CreateFocusRenderer();
  // Only a second pointer to focusSettings_, not an owner; it is null until this point.
  currentFocusSettings_ = focusSettings_;
  return true;
}

void SkinApplication::ExitInstance() {
  // Shutdown is announced while skinManager_ is still set, then the manager is deleted.
  if (skinManager_) skinManager_->BeginShutdown();
  delete skinManager_;
  skinManager_ = nullptr;
  SkinToolkit::Get()->DeleteFocusRenderer(defaultFocusRenderer_);
  defaultFocusRenderer_ = nullptr;
  Application::ExitInstance();
}

SkinManager* SkinApplication::GetSkinManager() {
  if (!skinManager_) {
    // When memory runs out the result is null, and the next call tries again.
    skinManager_ = new (std::nothrow) SkinManager();
    if (skinManager_) skinManager_->GetDisplay().Init();
  }
  return skinManager_;
}

SkinManager* GetSkinManager() {
  SkinApplication* application = SkinnedApplication();
  return application ? application->GetSkinManager() : nullptr;
}

DefaultFocusRenderer* GetDefaultFocusRenderer() {
  SkinApplication* application = SkinnedApplication();
  return application ? application->GetDefaultFocusRenderer() : nullptr;
}

DefaultFocusRenderer* GetFocusRenderer() {
  SkinApplication* application = SkinnedApplication();
  return application ? application->GetCurrentFocusSettings() : nullptr;
}

DefaultFocusRenderer* GetDefaultFocusSettings() {
  SkinApplication* application = SkinnedApplication();
  return application ? application->GetFocusSettings() : nullptr;
}

DefaultKeys* GetDefaultKeys() {
  SkinApplication* application = SkinnedApplication();
  return application ? application->GetDefaultKeys() : nullptr;
}

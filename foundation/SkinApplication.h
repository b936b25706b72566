// The application object of a skinned program: the application with the skin manager, the
// default focus renderer, the default keys and the focus settings of the skin toolkit.
#pragma once

#include <cstdint>

#include "foundation/Application.h"

class DefaultFocusRenderer;
class FocusRendererSet;
class SkinManager;

// The key codes that the skin's System section sets (defaultkpush, defaultkup, defaultkdown,
// defaultkselect).
struct DefaultKeys {
  std::uint32_t push = 0;
  std::uint32_t up = 0;
  std::uint32_t down = 0;
  std::uint32_t select = 0;
};

class SkinApplication : public Application {
 public:
  // The focus renderer set and the focus settings are made with the application.
  SkinApplication();
  ~SkinApplication() override;

  // The services, then the skin manager and the default focus renderer.
  bool InitInstance() override;
  // Deletes the skin manager and the default focus renderer, then the services.
  void ExitInstance() override;

  // The skin manager; made on first use (with its display environment initialised).
  SkinManager* GetSkinManager();
  DefaultFocusRenderer* GetDefaultFocusRenderer() const { return defaultFocusRenderer_; }
  // The focus settings in use.
  DefaultFocusRenderer* GetCurrentFocusSettings() const { return currentFocusSettings_; }
  DefaultFocusRenderer* GetFocusSettings() const { return focusSettings_; }
  FocusRendererSet* GetFocusRendererSet() const { return focusRendererSet_; }
  DefaultKeys* GetDefaultKeys() { return &defaultKeys_; }

 private:
  SkinManager* skinManager_ = nullptr;
  DefaultFocusRenderer* defaultFocusRenderer_ = nullptr;
  DefaultKeys defaultKeys_;
  FocusRendererSet* focusRendererSet_ = nullptr;
  DefaultFocusRenderer* currentFocusSettings_ = nullptr;
  DefaultFocusRenderer* focusSettings_ = nullptr;
};

// Accessors of the application object's skin pieces: null when there is no application object or
// it is not a SkinApplication. GetSkinManager makes the manager on first use.
SkinManager* GetSkinManager();
DefaultFocusRenderer* GetDefaultFocusRenderer();
DefaultFocusRenderer* GetFocusRenderer();
DefaultFocusRenderer* GetDefaultFocusSettings();
DefaultKeys* GetDefaultKeys();

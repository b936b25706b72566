/*
 * Opens and closes two skin forms through the skin host and logs the actions it receives. Activate
 * makes the screen its own form factory with menu 0 and area 0; the create and destroy methods
 * then go through Open and Close. The host must be set before Activate, which takes the screen
 * manager from it.
 */
#include "app/frame/standins/PlaceholderScreen.h"

#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"

PlaceholderScreen::PlaceholderScreen(const char* name, const char* formPrefix)
    : name_(name),
      menuForm_(std::string(formPrefix) + "PlaceholderMenu"),
      areaForm_(std::string(formPrefix) + "PlaceholderArea") {}

void* PlaceholderScreen::Activate(void* context) {
  FunctionUnit::Activate(context);
  screenManager_ = host_ ? host_->GetScreenManager() : nullptr;
  menuType_ = 0;
  areaType_ = 0;
  formFactory_ = this;
  return context;
}

void PlaceholderScreen::Deactivate() {
  // Only the current screen is left, so deactivating this unit does not disturb another one on
  // display.
  if (screenManager_ && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  FunctionUnit::Deactivate();
}

SkinForm* PlaceholderScreen::Open(const std::string& form) {
  if (!host_) return nullptr;
  auto* controller = new ScreenForm();
  // When the host cannot open the form, the controller is still owned here and is deleted, so
  // callers get either an opened form or null.
  if (!host_->OpenForm(form.c_str(), controller, nullptr, nullptr, nullptr, nullptr, 1)) {
    delete controller;
    return nullptr;
  }
  return controller;
}

void PlaceholderScreen::Close(const std::string& form, SkinForm* controller) {
  // The form is closed before its controller is deleted, because the host was given that pointer
  // on opening.
  if (host_ && controller) host_->CloseForm(form.c_str(), 0);
  delete controller;
}

SkinForm* PlaceholderScreen::CreateMenu(int type, const AreaRect&) { return type == 0 ? Open(menuForm_) : nullptr; }

void PlaceholderScreen::DestroyMenu(int type, SkinForm* form) {
  if (type == 0) Close(menuForm_, form);
}

SkinForm* PlaceholderScreen::CreateArea(int type, const AreaRect&) { return type == 0 ? Open(areaForm_) : nullptr; }

void PlaceholderScreen::DestroyArea(int type, SkinForm* form) {
  if (type == 0) Close(areaForm_, form);
}

bool PlaceholderScreen::OnAction(const char* action, SkinElement*) {
  Record(std::string("action ") + (action ? action : ""));
  return true;
}

/*
 * Drives skin forms on an emulated device screen: it sets the screen size, starts the skin
 * application, loads a skin, puts forms into it, feeds them input and writes the screen to a PNG.
 * LoadSkin has to succeed before ShowForm, because forms go into the main frame it makes, and the
 * element calls look names up in the same skin manager. Device configuration, platform caches and
 * toolkit are process-wide, so the constructor sets them and the destructor puts them back. Steps
 * that change the screen drain the message loop before they return, so the next call meets a
 * settled state.
 */
#include "tools/skinform/SkinFormSession.h"

#include <cstdlib>
#include <string>

#include "foundation/DeviceEnvironment.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Threads.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/RadioButton.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"
#include "skin/TextListBox.h"
#include "platform/Windows.h"

namespace {

// Returns false in every case, so callers can set the message and leave in one statement; a null
// error drops the text.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The program folder: that of the module path, with its backslash.
std::string ProgramFolder() {
  const std::u16string module = ce::GetModulePath();
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the folder comes out empty.
  const std::u16string folder = module.substr(0, module.rfind(u'\\') + 1);
  return std::string(folder.begin(), folder.end());
}

}  // namespace

// The screen size must be in the device configuration before the caches are reset and the
// application is created. The constructing thread becomes the UI thread.
SkinFormSession::SkinFormSession(int width, int height) {
  ce::DeviceConfig device = ce::GetDeviceConfig();
  device.screenWidth = width;
  device.screenHeight = height;
  device.workArea = {0, 0, width, height};
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  SkinToolkitImpl::Install();
  app_ = std::make_unique<SkinApplication>();
  // Started as the program starts it: its focus renderers draw the highlights of icons and lists.
  app_->InitInstance();
  manager_ = GetSkinManager();
}

// Undoes the constructor in reverse: the application goes first, then the messages still queued
// are handled while the toolkit is installed, and only then is the configuration reset.
SkinFormSession::~SkinFormSession() {
  app_.reset();
  ce::RunUntilIdle();
  SkinToolkitImpl::Uninstall();
  ce::ResetDeviceConfig();
  ResetPlatformCaches();
}

bool SkinFormSession::LoadSkin(const std::string& skinFile, const std::string& languageFolder, std::string* error) {
  if (manager_ == nullptr) return Fail(error, "no skin manager");
  // As the program does: its own folder and the language's folder are searched first.
  const std::string program = ProgramFolder();
  manager_->SetSkinTexts(program.c_str(), languageFolder.c_str());
  // The skin manager makes a frame even for a file it cannot find: look first.
  ResetSkinFileSearch();
  if (ResolveSkinFilePath(skinFile.c_str(), nullptr).empty()) {
    return Fail(error, "no " + skinFile + " in " + program + " or its resolution folders");
  }
  if (manager_->LoadMainFrame(skinFile.c_str(), 0) != SkinManager::kOk || manager_->GetMainFrame() == nullptr) {
    return Fail(error, "cannot load " + skinFile + " from " + program);
  }
  ce::RunUntilIdle();
  return true;
}

// Reads a skin text of the form "x,y,width,height" into inclusive edges: "10,20,100,50" gives x 10
// to 109 and y 20 to 69. A width or height below 1 counts as 1. On failure the outputs stay
// untouched, and anything after the fourth number is ignored.
bool SkinFormSession::AreaOf(int text, int& x1, int& x2, int& y1, int& y2) {
  const char* value = manager_ ? manager_->GetText(text) : nullptr;
  if (value == nullptr) return false;
  int numbers[4] = {};
  const char* p = value;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    numbers[i] = static_cast<int>(std::strtol(p, &end, 10));
    // strtol leaves end at the start when it finds no number, which tells a missing number from a
    // real 0.
    if (end == p) return false;
    p = end;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  x1 = numbers[0];
  x2 = numbers[0] + std::max(numbers[2], 1) - 1;
  y1 = numbers[1];
  y2 = numbers[1] + std::max(numbers[3], 1) - 1;
  return true;
}

bool SkinFormSession::ShowForm(const SkinFormPlacement& placement, std::string* error) {
  if (manager_ == nullptr || manager_->GetMainFrame() == nullptr) return Fail(error, "no skin loaded");
  DisplayRect area;
  bool hasArea = false;
  if (placement.areaText != 0) {
    if (!AreaOf(placement.areaText, area.xFrom, area.xTo, area.yFrom, area.yTo)) {
      return Fail(error, "the skin has no area text " + std::to_string(placement.areaText));
    }
    hasArea = true;
  }
  FormBuildRequest request;
  request.name = placement.form.c_str();
  request.repaint = true;
  request.focus = false;
  // The rectangle applies only to a form without coordinates, as the main area takes its forms.
  DisplayRect given = area;
  // The request gets a pointer to a copy, so area keeps its numbers for SetBounds below whatever
  // LoadForm does with the rectangle.
  if (hasArea) request.rect = &given;
  const int result = manager_->LoadForm(request);
  SkinElement* root = manager_->FindNodeElement(placement.form.c_str());
  if (root == nullptr) return Fail(error, "no form " + placement.form);
  // The main-menu, menu and keyboard areas take their forms whatever coordinates they have.
  if (hasArea && placement.areaText != 102) root->SetBounds(area.xFrom, area.xTo, area.yFrom, area.yTo);
  ce::RunUntilIdle();
  // Checked last on purpose of order: a form with missing elements is still placed and drawn,
  // although the call returns false.
  if (result != SkinManager::kOk) return Fail(error, "form " + placement.form + " lacks elements it names");
  return true;
}

bool SkinFormSession::Tap(const std::string& element, std::string* error) {
  SkinElement* found = manager_ ? manager_->FindElement(element.c_str()) : nullptr;
  if (found == nullptr) return Fail(error, "no element " + element);
  const SkinRect local = found->GetLocalRect();
  const SkinRect screen = found->RectToScreen(local);
  // The tap lands on the centre in screen coordinates: edges 10 and 109 give 59.
  const int x = (screen.x1 + screen.x2) / 2;
  const int y = (screen.y1 + screen.y2) / 2;
  for (const int action : {SEV_MOUSE::kDown, SEV_MOUSE::kUp}) {
    auto* event = new SEV_MOUSE();
    event->action = action;
    event->x = x;
    event->y = y;
    manager_->PostEvent(event, 0);
  }
  ce::RunUntilIdle();
  return true;
}

bool SkinFormSession::Focus(const std::string& element, std::string* error) {
  SkinElement* found = manager_ ? manager_->FindElement(element.c_str()) : nullptr;
  if (found == nullptr) return Fail(error, "no element " + element);
  manager_->SetFocus(found);
  ce::RunUntilIdle();
  return true;
}

bool SkinFormSession::Select(const std::string& element, std::string* error) {
  // The cast yields null for an unknown name and for an element of another type alike, so both end
  // in the same error.
  auto* button = dynamic_cast<RadioButton*>(manager_ ? manager_->FindElement(element.c_str()) : nullptr);
  if (button == nullptr) return Fail(error, "no radio button " + element);
  button->Select(true);
  ce::RunUntilIdle();
  return true;
}

// The element's type decides how the texts go in; an unknown name fails all three casts and
// reaches the error branch.
bool SkinFormSession::Fill(const std::string& element, const std::vector<std::string>& texts, std::string* error) {
  SkinElement* found = manager_ ? manager_->FindElement(element.c_str()) : nullptr;
  if (auto* dropDown = dynamic_cast<DropDown*>(found)) {
    for (const std::string& text : texts) dropDown->AddText(text.c_str(), false);
    dropDown->Refresh(true);
  } else if (auto* list = dynamic_cast<ListBox*>(found)) {
    for (const std::string& text : texts) list->AddEntry(text.c_str(), false);
    list->Refresh();
  } else if (auto* textList = dynamic_cast<TextListBox*>(found)) {
    textList->SetEntries(texts, true);
  } else {
    return Fail(error, "no list " + element);
  }
  ce::RunUntilIdle();
  return true;
}

int SkinFormSession::RunUntilQuit() {
  ce::MSG msg;
  // GetMessage gives 0 for the quit message and a negative value on error; both end the loop.
  while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) {
    ce::TranslateMessage(&msg);
    ce::DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool SkinFormSession::WritePng(const std::string& path, std::string* error) {
  ce::RunUntilIdle();
  return ce::WriteScreenPng(path) || Fail(error, "cannot write " + path);
}

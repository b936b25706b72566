// The open-file screen: a function unit that shows the track files of the program folder's
// "Tracks" (area form "OpenFileArea", type 1) with the menu "OkCancelMenu" (type 31), and the
// path selected there. The HMI component gives it the skin host.
#pragma once

#include <string>

#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"

class ISkinHost;
class OpenFileForm;

class OpenFileArea : public FunctionUnit, public IFormFactory {
 public:
  static constexpr int kMenuType = 31;
  static constexpr int kAreaType = 1;
  static constexpr std::size_t kPathBytes = 256;

  OpenFileArea() = default;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }

  // Itself as form factory, menu 31, area 1.
  void* Activate(void* context) override;
  // Leaves the screen first when it is the current one.
  void Deactivate() override;

  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  // The track now playing, which the next list selects.
  void SetPlayingPath(const std::string& path) { playing_ = path; }
  // With a current form: its selected path copied into the unit's buffer (which keeps its former
  // content when nothing is selected), and the buffer; else null.
  const char* GetSelectedPath();
  OpenFileForm* GetCurrentForm() const { return current_; }
  // The listed folder: the program folder followed by "Tracks".
  static std::string TracksFolder();

 private:
  char path_[kPathBytes] = {};
  std::string playing_;
  ISkinHost* host_ = nullptr;
  OpenFileForm* current_ = nullptr;
};

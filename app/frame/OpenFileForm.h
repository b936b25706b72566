// The area form of the open-file screen ("OpenFileArea"): lists the track files of its folder in
// its text list box "FileListBox" when it is shown and forgets them when it is hidden.
#pragma once

#include <string>
#include <utility>

#include "app/frame/TrackFileList.h"
#include "app/screen/ScreenForm.h"

class TextListBox;

class OpenFileForm : public ScreenForm {
 public:
  OpenFileForm(std::string folder, std::string pattern);

  // The track now playing (a device path; empty: none): the list selects it when it shows it.
  void SetPlaying(std::string path) { playing_ = std::move(path); }
  // Fills the list from the folder and hands the names to the list box (enabled, reloaded in its
  // position, focused), the track playing selected. The element texts of the screen form are not
  // applied.
  int OnShow() override;
  void OnHide() override;
  // The selected entry's path; false (out unchanged) without entries or selection.
  bool GetSelectedPath(std::string& out);

  const TrackFileList& GetFiles() const { return files_; }
  TextListBox* GetListBox() const { return listBox_; }

 private:
  std::string folder_;
  std::string pattern_;
  std::string playing_;
  TextListBox* listBox_ = nullptr;
  TrackFileList files_;
};

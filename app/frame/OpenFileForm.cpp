/*
 * Shows a folder's track files in a list box and turns the selected row back into a path. Rows are
 * added in the order of files_, so one index serves row, name and path; a change to either order
 * must keep them matched.
 */
#include "app/frame/OpenFileForm.h"

#include <strings.h>

#include "skin/SkinContainer.h"
#include "skin/TextListBox.h"

OpenFileForm::OpenFileForm(std::string folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

int OpenFileForm::OnShow() {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  SkinElement* element = root != nullptr ? root->FindChildByName("FileListBox") : nullptr;
  // Without a list box this is null, and the files are read all the same.
  listBox_ = dynamic_cast<TextListBox*>(element);
  files_.Clear();
  files_.FillFromFolder(folder_, pattern_);
  if (listBox_ != nullptr) {
    listBox_->Enable(false);
    for (const std::string& name : files_.GetNames()) listBox_->AddEntry(name.c_str(), false);
    listBox_->Reload(true);
    // The track playing is the one a user looks for first; device paths ignore letter case.
    const std::vector<std::string>& paths = files_.GetPaths();
    for (std::size_t i = 0; i < paths.size() && !playing_.empty(); ++i) {
      if (strcasecmp(paths[i].c_str(), playing_.c_str()) == 0) {
        listBox_->Select(static_cast<int>(i), false);
        break;
      }
    }
    listBox_->SetFocus();
  }
  return 0;
}

void OpenFileForm::OnHide() {
  // Until the next OnShow, GetSelectedPath answers false.
  files_.Clear();
  listBox_ = nullptr;
}

bool OpenFileForm::GetSelectedPath(std::string& out) {
  if (listBox_ == nullptr || listBox_->GetEntryCount() < 1) return false;
  const int index = listBox_->GetSelected();
  // Checked against the file list, since that is what the index is used on.
  if (index < 0 || index >= files_.GetCount()) return false;
  out = files_.GetPath(index);
  return true;
}

#include "app/frame/OpenFileForm.h"

#include "skin/SkinContainer.h"
#include "skin/TextListBox.h"

OpenFileForm::OpenFileForm(std::string folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

int OpenFileForm::OnShow() {
  auto* root = dynamic_cast<SkinContainer*>(GetRootContainer());
  SkinElement* element = root != nullptr ? root->FindChildByName("FileListBox") : nullptr;
  listBox_ = dynamic_cast<TextListBox*>(element);
  files_.Clear();
  files_.FillFromFolder(folder_, pattern_);
  if (listBox_ != nullptr) {
    listBox_->Enable(false);
    for (const std::string& name : files_.GetNames()) listBox_->AddEntry(name.c_str(), false);
    listBox_->Reload(true);
    listBox_->SetFocus();
  }
  return 0;
}

void OpenFileForm::OnHide() {
  files_.Clear();
  listBox_ = nullptr;
}

bool OpenFileForm::GetSelectedPath(std::string& out) {
  if (listBox_ == nullptr || listBox_->GetEntryCount() < 1) return false;
  const int index = listBox_->GetSelected();
  if (index < 0 || index >= files_.GetCount()) return false;
  out = files_.GetPath(index);
  return true;
}

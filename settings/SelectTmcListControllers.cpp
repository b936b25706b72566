/*
 * Opens a list screen for one string setting of CommonSettings and preselects the entry that
 * matches the stored value. The base class does the work with a form from MakeForm; the derived
 * classes supply the form name, setting name and default. CommitPort reads the selection from the
 * form, so it must run before DestroyForm.
 */
#include "settings/SelectTmcListControllers.h"

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/screen/ISkinHost.h"
#include "settings/SelectTmcListViews.h"
#include "settings/TmcChoiceTexts.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";

}  // namespace

TmcChoiceListController::TmcChoiceListController(SettingsAccess* settings, const char* formName,
                                                 const char16_t* setting, const char16_t* fallback)
    : settings_(settings), setting_(setting), formName_(formName), fallback_(fallback) {}

TmcChoiceListController::~TmcChoiceListController() { delete form_; }

std::u16string TmcChoiceListController::StoredValue() const {
  std::u16string value = fallback_;
  if (settings_ != nullptr) settings_->ReadString(kCommon, setting_, value, fallback_);
  return value;
}

SkinForm* TmcChoiceListController::CreateForm(int, const AreaRect& rect) {
  // form_ owns a single form, so one left from an earlier call is freed first.
  delete form_;
  form_ = MakeForm();
  const bool opened = host_ != nullptr && host_->OpenForm(formName_, form_, &rect, nullptr, nullptr, nullptr, 1);
  // SelectByValue searches the entries that OnShow added; on an empty list it does nothing.
  form_->SelectByValue(NarrowAnsi(StoredValue()));
  return opened ? form_ : nullptr;
}

void TmcChoiceListController::DestroyForm(int, SkinForm*) {
  // The host closes the form by name while the object still exists; deleting it first would leave
  // the host with a dangling pointer.
  if (host_ != nullptr && form_ != nullptr) host_->CloseForm(formName_, 0);
  delete form_;
  form_ = nullptr;
}

SelectTmcPortViewController::SelectTmcPortViewController(SettingsAccess* settings)
    : TmcChoiceListController(settings, "SelectTmcPortView", u"RdsTmcPort", u"com1") {}

TmcChoiceListView* SelectTmcPortViewController::MakeForm() { return new SelectTmcPortView; }

void SelectTmcPortViewController::CommitPort() {
  const std::optional<std::string> chosen = GetForm() != nullptr ? GetForm()->GetSelectedValue() : std::nullopt;
  if (!chosen || settings_ == nullptr || SameTmcText(*chosen, NarrowAnsi(StoredValue()))) return;
  settings_->WriteString(kCommon, setting_, WidenAnsi(*chosen));
}

SelectTmcRdsModeViewController::SelectTmcRdsModeViewController(SettingsAccess* settings)
    : TmcChoiceListController(settings, "SelectTmcRdsModeView", u"RdsTmcMode", u"auto") {}

TmcChoiceListView* SelectTmcRdsModeViewController::MakeForm() { return new SelectTmcRdsModeView; }

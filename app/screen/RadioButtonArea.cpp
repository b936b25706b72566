/*
 * Opens a skin form through the host and carries each element's enabled flag from one opening to
 * the next. Configure stores the collaborators and must run before Bind, because it overwrites
 * factory_, which Bind points at the area. OpenForm then hands that factory to the host,
 * CreateElement notes the radio buttons it makes in radios_, and SelectButton looks them up there.
 * The flags in enabled_ outlive CloseForm, while radios_ does not.
 */
#include "app/screen/RadioButtonArea.h"

#include <cstring>

#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"
#include "skin/RadioGroupHandler.h"
#include "skin/SkinElement.h"
#include "skin/SkinNode.h"

namespace {

// Radio buttons share a group handler of group kind 2, which keeps the checked one.
constexpr int kRadioGroupKind = 2;

}  // namespace

void RadioButtonArea::Configure(ISkinHost* host, const char* formName, SkinMessageHandler* handler,
                                SkinForm* defaultController, ElementFactory* factory) {
  host_ = host;
  SetFormName(formName);
  handler_ = handler;
  defaultController_ = defaultController;
  factory_ = factory;
}

void RadioButtonArea::Bind() { factory_ = this; }

void RadioButtonArea::Reset() {
  // The buttons are disabled first, while host_ is still set; after that DisableButton would reach
  // no element.
  DisableAllButtons();
  enabled_.clear();
  radios_.clear();
  host_ = nullptr;
  factory_ = nullptr;
  handler_ = nullptr;
  defaultController_ = nullptr;
}

SkinElement* RadioButtonArea::CreateElement(SkinNode* node) {
  SkinElement* element = CreateToolkitElement(node);
  if (!element || !node) return element;
  const char* className = node->GetProperty("class");
  if (className && std::strcmp(className, "RadioButton") == 0) radios_[element->GetId()] = element;
  return element;
}

SkinForm* RadioButtonArea::CreateForm(int, const AreaRect& rect) {
  auto* form = new ScreenForm();
  if (!OpenForm(&rect, form)) {
    delete form;
    return nullptr;
  }
  form_ = form;
  IntArray ids;
  host_->CollectElementIds(formName_.c_str(), ids);
  // The reading comes after OpenForm, which has already applied the stored flags; read earlier,
  // the skin's own state would replace them. An id whose element is not found is stored as
  // disabled.
  for (int i = 0; i < ids.GetSize(); ++i) {
    SkinElement* element = host_->FindElement(formName_.c_str(), ids[i]);
    enabled_[ids[i]] = element && element->IsEnabled();
  }
  return form;
}

void RadioButtonArea::DestroyForm(int, SkinForm* form) {
  if (!form) return;
  // The host was given this pointer as the controller, so the form is closed before it is deleted.
  CloseForm();
  if (form == form_) form_ = nullptr;
  delete form;
}

bool RadioButtonArea::OpenForm(const AreaRect* rect, SkinForm* controller) {
  if (!host_) return false;
  const bool opened = host_->OpenForm(formName_.c_str(), controller ? controller : defaultController_, rect, handler_,
                                      factory_, nullptr, 0);
  for (const auto& [id, enabled] : enabled_) host_->EnableElement(formName_.c_str(), id, enabled, false);
  return opened;
}

void RadioButtonArea::CloseForm() {
  // These pointers belong to the closing form's elements and would dangle after it.
  radios_.clear();
  if (host_) host_->CloseForm(formName_.c_str(), 0);
}

void RadioButtonArea::EnableButton(int id) {
  enabled_[id] = true;
  if (host_) host_->EnableElement(formName_.c_str(), id, true, true);
}

void RadioButtonArea::DisableButton(int id) {
  enabled_[id] = false;
  if (host_) host_->EnableElement(formName_.c_str(), id, false, true);
}

void RadioButtonArea::EnableAllButtons() {
  // The ids are copied because EnableButton is virtual and writes enabled_: an override that
  // erases an entry would invalidate a running iterator.
  std::vector<int> ids;
  for (const auto& entry : enabled_) ids.push_back(entry.first);
  for (int id : ids) EnableButton(id);
}

void RadioButtonArea::DisableAllButtons() {
  std::vector<int> ids;
  for (const auto& entry : enabled_) ids.push_back(entry.first);
  for (int id : ids) DisableButton(id);
}

bool RadioButtonArea::SelectButton(int id) {
  // The result is true for a remembered button, also when it is already checked and Select is
  // skipped.
  auto entry = radios_.find(id);
  if (entry != radios_.end()) {
    SkinElement* button = entry->second;
    auto* group = button->GetGroupKind() == kRadioGroupKind ? dynamic_cast<RadioGroupHandler*>(button->GetGroup())
                                                             : nullptr;
    if (group && group->GetChecked() != button) group->Select(button, true);
    return true;
  }
  return host_ ? host_->FocusElement(id, formName_.c_str()) : false;
}

bool RadioButtonArea::IsButtonEnabled(int id) const {
  auto entry = enabled_.find(id);
  return entry != enabled_.end() && entry->second;
}

SkinElement* RadioButtonArea::GetFormContainer() {
  SkinElement* root = form_ ? form_->GetElement() : nullptr;
  return root && root->IsContainer() ? root : nullptr;
}

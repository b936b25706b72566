/*
 * Makes the edit control before the element itself, stops at the first step that fails, and hands
 * a platform font to the control at the end.
 */
#include "skin/SkinEditField.h"

#include "platform/Windows.h"
#include "skin/NativeEditForm.h"
#include "skin/SkinFont.h"

SkinEditField::SkinEditField(SkinNode* node) : FocusElement(node) { nativeWindow_ = true; }

int SkinEditField::Create() {
  if (created_) return kCreated;
  auto* form = dynamic_cast<NativeEditForm*>(form_);
  // A retry after a failed attempt finds the form already attached and reuses it.
  if (!form) {
    form = new NativeEditForm();
    AttachForm(form, 0);
    form->Attach(this, 0);
    SetOwnsForm(true);
  }
  int result = form->CreateEditWindow();
  if (result == SkinForm::kOk) result = form->Create();
  if (result == SkinForm::kOk) result = FocusElement::Create();
  if (result == kCreated) {
    SkinFont* font = GetFontRef();
    if (font && !font->IsBitmapFont() && form->GetWindow()) {
      ce::SendMessage(form->GetWindow(), ce::WM_SETFONT, reinterpret_cast<ce::WPARAM>(font->GetPlatformHandle()), 0);
    }
  }
  return result;
}

/*
 * Puts a platform edit control inside a skin form by replacing the control's window procedure.
 * Messages arrive at SubclassProc, which finds the form in the window's user data and passes them
 * to WindowProc. That method decides whether the skin, the control or both handle a message. The
 * control's own procedure is kept once in g_classProc and shared by the forms.
 */
#include "skin/NativeEditForm.h"

#include <string>

#include "platform/EditControl.h"
#include "platform/Windows.h"
#include "skin/FocusElement.h"

namespace {

ce::WNDPROC g_classProc = nullptr;

constexpr int kMaxRead = 512;

}  // namespace

ce::WNDPROC NativeEditForm::ClassProc() { return g_classProc; }

int NativeEditForm::CreateEditWindow() {
  const int result = CreateWindow(kEditStyle, ce::kEditClassName, nullptr, nullptr);
  const ce::HWND control = GetWindow();
  if (result != kOk || !control) return result;
  const auto proc = reinterpret_cast<ce::WNDPROC>(ce::GetWindowLongPtr(control, ce::GWL_WNDPROC));
  // Storing SubclassProc here would make the forwarding in WindowProc call itself without end.
  if (!g_classProc && proc != &NativeEditForm::SubclassProc) g_classProc = proc;
  // The form is stored before the procedure is swapped, because SubclassProc answers 0 and
  // forwards nothing while the user data is empty.
  ce::SetWindowLongPtr(control, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(this));
  ce::SetWindowLongPtr(control, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&NativeEditForm::SubclassProc));
  return result;
}

ce::LRESULT NativeEditForm::SubclassProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  auto* form = reinterpret_cast<NativeEditForm*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
  return form ? form->WindowProc(window, message, wParam, lParam) : 0;
}

ce::LRESULT NativeEditForm::WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  auto classProc = [&]() -> ce::LRESULT {
    return g_classProc ? g_classProc(window, message, wParam, lParam) : ce::DefWindowProc(window, message, wParam, lParam);
  };
  switch (message) {
    case ce::WM_SETFOCUS:
    case ce::WM_KILLFOCUS:
    case ce::WM_LBUTTONDOWN:
    case ce::WM_LBUTTONUP:
    case ce::WM_LBUTTONDBLCLK:
      // The skin reacts first and its result is dropped; the control still gets the message and
      // its answer is the one returned.
      SkinForm::WindowProc(window, message, wParam, lParam);
      return classProc();
    case ce::WM_KEYDOWN:
    case ce::WM_KEYUP:
    case ce::WM_HOTKEY: {
      const int code = TranslateKey(static_cast<unsigned>(wParam));
      auto* element = dynamic_cast<FocusElement*>(GetElement());
      if (element && (code == element->GetFocusNextKey() || code == element->GetFocusPrevKey())) {
        // The element's focus keys belong to the skin; the control never sees them.
        return SkinForm::WindowProc(window, message, wParam, lParam);
      }
      return classProc();
    }
    case ce::WM_COMMAND:
      return 0;
    default:
      return classProc();
  }
}

void NativeEditForm::SetWindowText(const char* text) {
  const ce::HWND control = GetWindow();
  bool shrinking = false;
  if (control) {
    ce::WCHAR buffer[kMaxRead + 1] = {};
    // The old length has to be read before the base call replaces the text. Going from "hello" to
    // "abc" compares 3 with 5 and later selects 0 to 3; an old text of 511 characters or more
    // never counts as shrinking.
    const int length = ce::GetWindowText(control, buffer, kMaxRead + 1);
    const std::string newText = text ? text : "";
    shrinking = length < kMaxRead - 1 && static_cast<int>(newText.size()) < length;
  }
  SkinForm::SetWindowText(text);
  if (shrinking) {
    const std::string newText = text ? text : "";
    ce::SendMessage(control, ce::EM_SETSEL, 0, static_cast<ce::LPARAM>(newText.size()));
  }
}

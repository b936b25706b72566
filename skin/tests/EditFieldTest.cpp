// The native edit field in a loaded form, driven through its platform edit control: typed text
// comes back as the element's text, the element's focus keys belong to the skin, shorter texts
// select themselves, and platform fonts (never bitmap fonts) reach the control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Windows.h"
#include "skin/FocusRenderer.h"
#include "skin/NativeEditForm.h"
#include "skin/SkinEditField.h"
#include "skin/SkinExtElementFactory.h"
#include "skin/SkinFont.h"
#include "support/ButtonSkin.h"

namespace {

// Name, Bitmapped and Both spell the class in three ways, and each has to yield a SkinEditField.
// They differ in what the tests need: Bitmapped takes font 1, the bitmap font, and Both alone sets
// a previous-focus key beside the next-focus key.
constexpr char kEditSkin[] = R"(System { framename : Edit; }
Fonts { 0 : "Tahoma,12"; 1 : "sans.bf"; }
Skins
{
  Edit
  {
    coordinates : 0,0,320,240;
    Name { class : skineditfield; coordinates : 10,10,150,24; kfocusnext : down; }
    After { class : skinbutton; coordinates : 10,50,60,24; text : "After"; }
    Bitmapped { class : SKINEDITFIELD; coordinates : 10,90,150,24; font : 1; kfocusnext : down; }
    Both { class : skineditfieldw32; coordinates : 10,130,150,24; kfocusnext : down; kfocusprev : up; }
    Own { class : skinbutton; coordinates : 10,170,60,24; nofocusrenderer : yes; }
  }
}
)";

// Counts the text replacements that reach a control (by wrapping its procedure).
struct SetTextCounter {
  // A window procedure is a plain function without an object, so the count and the wrapped
  // procedure are static. That allows one watched control at a time.
  static inline int count = 0;
  static inline ce::WNDPROC original = nullptr;
  static ce::LRESULT Proc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
    if (message == ce::WM_SETTEXT) ++count;
    return original(window, message, wParam, lParam);
  }
  // Call it once per control: a second call would store Proc itself as the original, and Proc
  // would then call itself without end.
  static void Watch(ce::HWND window) {
    count = 0;
    // The old procedure is saved before the swap because Proc forwards each message to it from the
    // first one on.
    original = reinterpret_cast<ce::WNDPROC>(ce::GetWindowLongPtr(window, ce::GWL_WNDPROC));
    ce::SetWindowLongPtr(window, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&Proc));
  }
};

class EditFieldTest : public LoadedFormTest {
 protected:
  // The font file has to exist before LoadSkin, since the skin's font 1 names it.
  void SetUp() override {
    LoadedFormTest::SetUp();
    ASSERT_TRUE(WriteGeneratedFont("\\Skins\\sans.bf"));
    LoadSkin(kEditSkin, "Edit");
  }

  static ce::HWND Control(SkinElement* element) { return element->GetForm() ? element->GetForm()->GetWindow() : nullptr; }

  // Each wide character is narrowed to one char, so this suits ASCII texts of at most 255
  // characters, the buffer less its terminator.
  static std::string ControlText(ce::HWND control) {
    ce::WCHAR buffer[256] = {};
    const int length = ce::GetWindowText(control, buffer, 256);
    return std::string(buffer, buffer + length);
  }

  // The second number is the position behind the last selected character: equal numbers mean a
  // bare caret, and 0 and 2 mean that the first two characters are selected.
  static std::pair<int, int> Selection(ce::HWND control) {
    ce::DWORD from = 0, to = 0;
    ce::SendMessage(control, ce::EM_GETSEL, reinterpret_cast<ce::WPARAM>(&from), reinterpret_cast<ce::LPARAM>(&to));
    return {static_cast<int>(from), static_cast<int>(to)};
  }

  // Runs the platform until it is idle after the key, so that work the key has queued is done
  // before the caller checks anything.
  void SendKey(ce::HWND control, unsigned virtualKey, bool down) {
    ce::SendMessage(control, down ? ce::WM_KEYDOWN : ce::WM_KEYUP, virtualKey, 0);
    ce::RunUntilIdle();
  }
};

TEST_F(EditFieldTest, TheFactoryMakesEditFieldsWithTheirControls) {
  for (const char* name : {"Name", "Bitmapped", "Both"}) {
    SCOPED_TRACE(name);
    auto* field = Find<SkinEditField>(name);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetKind(), 21);
    EXPECT_TRUE(field->IsNativeWindow());
    ASSERT_NE(Control(field), nullptr);
    EXPECT_NE(dynamic_cast<NativeEditForm*>(field->GetForm()), nullptr);
    // Messages to the control pass through the form's procedure first; that is how the skin can
    // take keys before the control sees them.
    EXPECT_EQ(reinterpret_cast<ce::WNDPROC>(ce::GetWindowLongPtr(Control(field), ce::GWL_WNDPROC)),
              &NativeEditForm::SubclassProc);
  }
  EXPECT_NE(NativeEditForm::ClassProc(), nullptr);
  // The toolkit registers the program's own edit class with the same procedure.
  EXPECT_EQ(SkinToolkit::Get()->EditSubclassProc(), &NativeEditForm::SubclassProc);
}

TEST_F(EditFieldTest, TypedTextBecomesTheElementsTextWithoutBeingSetBack) {
  auto* field = Find<SkinEditField>("Name");
  const ce::HWND control = Control(field);
  field->SetFocus();
  ce::RunUntilIdle();
  // Watching starts after the focus has settled, so only replacements caused by typing are
  // counted.
  SetTextCounter::Watch(control);
  for (char letter : std::string("Abc")) {
    ce::SendMessage(control, ce::WM_CHAR, static_cast<ce::WPARAM>(letter), 0);
    ce::RunUntilIdle();
    EXPECT_STREQ(field->GetText(), ControlText(control).c_str());
  }
  EXPECT_STREQ(field->GetText(), "Abc");
  // Writing the text back would send WM_SETTEXT, which puts the caret at the start, and the next
  // letter would land in front of the earlier ones.
  EXPECT_EQ(SetTextCounter::count, 0);
  // The skin sees no characters of the field.
  EXPECT_EQ(frame_->GetQueuedCount(), 0);
}

TEST_F(EditFieldTest, TheFocusKeyMovesTheSkinFocusAndLeavesTheCaret) {
  auto* field = Find<SkinEditField>("Name");
  const ce::HWND control = Control(field);
  field->SetText("abcdef", true);
  field->SetFocus();
  ce::RunUntilIdle();
  // From the middle of the text the caret could move either way, so finding it still at 3 shows
  // that the control never acted on the key.
  ce::SendMessage(control, ce::EM_SETSEL, 3, 3);
  SendKey(control, 0x28, true);  // down
  // The press alone moves nothing; the focus goes on with the release.
  EXPECT_EQ(frame_->GetFocusedElement(), field);
  SendKey(control, 0x28, false);
  EXPECT_EQ(frame_->GetFocusedElement(), Find("After"));
  EXPECT_EQ(Selection(control), std::make_pair(3, 3));
  // Other keys go to the control: the right arrow moves its caret.
  SendKey(control, 0x27, true);
  EXPECT_EQ(Selection(control), std::make_pair(4, 4));
}

TEST_F(EditFieldTest, AShorterTextSelectsItselfALongerOneLeavesTheSelectionToTheControl) {
  auto* field = Find<SkinEditField>("Name");
  const ce::HWND control = Control(field);
  field->SetText("abcdef", true);
  ce::SendMessage(control, ce::EM_SETSEL, 2, 2);
  // Two characters replace six, so the new text is selected from 0 to 2. The eight characters set
  // next are more than two, and no selection is made.
  field->SetText("ab", true);
  EXPECT_EQ(ControlText(control), "ab");
  EXPECT_EQ(Selection(control), std::make_pair(0, 2));
  field->SetText("abcdefgh", true);
  EXPECT_EQ(ControlText(control), "abcdefgh");
  EXPECT_EQ(Selection(control), std::make_pair(0, 0));  // as the control leaves it after a new text
}

TEST_F(EditFieldTest, OnlyPlatformFontsReachTheControl) {
  auto* platform = Find<SkinEditField>("Name");
  auto* bitmapped = Find<SkinEditField>("Bitmapped");
  ASSERT_NE(platform->GetFontRef(), nullptr);
  EXPECT_FALSE(platform->GetFontRef()->IsBitmapFont());
  EXPECT_EQ(reinterpret_cast<ce::HFONT>(ce::SendMessage(Control(platform), ce::WM_GETFONT, 0, 0)),
            platform->GetFontRef()->GetPlatformHandle());
  ASSERT_NE(bitmapped->GetFontRef(), nullptr);
  EXPECT_TRUE(bitmapped->GetFontRef()->IsBitmapFont());
  // WM_GETFONT answers 0 while a control has been given no font, so the bitmap font was held back.
  EXPECT_EQ(ce::SendMessage(Control(bitmapped), ce::WM_GETFONT, 0, 0), 0);
}

TEST_F(EditFieldTest, AKeyWithoutCodeGoesToTheSkinWhileAFocusKeyIsUnset) {
  struct Case {
    const char* field;
    // "Name" keeps "abc" because the skin takes the key. "Both" has its two focus keys set, so
    // Delete reaches the control and removes the "a" behind the caret at 0, leaving "bc".
    const char* after;
  };
  // Delete has no toolkit code: it matches the unset previous-focus key of "Name".
  for (const Case& c : {Case{"Name", "abc"}, Case{"Both", "bc"}}) {
    SCOPED_TRACE(c.field);
    auto* field = Find<SkinEditField>(c.field);
    const ce::HWND control = Control(field);
    field->SetText("abc", true);
    ce::SendMessage(control, ce::EM_SETSEL, 0, 0);
    SendKey(control, 0x2E, true);
    SendKey(control, 0x2E, false);
    EXPECT_EQ(ControlText(control), c.after);
    EXPECT_STREQ(field->GetText(), c.after);
  }
}

TEST_F(EditFieldTest, ElementsGetTheFactorysFocusRendererUnlessTheyRefuseIt) {
  // The renderer is one shared instance, so comparing addresses is enough.
  EXPECT_EQ(Find("After")->GetFocusRenderer(), &PlatformFocusFrameRenderer::Instance());
  EXPECT_EQ(Find("Name")->GetFocusRenderer(), &PlatformFocusFrameRenderer::Instance());
  EXPECT_EQ(Find("Own")->GetFocusRenderer(), nullptr);
}

}  // namespace

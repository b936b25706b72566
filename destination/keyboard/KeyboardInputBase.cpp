/*
 * Keeps the entered text and decides which keyboard, area form and key block serve it.
 * OpenKeyboard attaches a keyboard and fills the unit's KeyboardRequest, and a change of that
 * request makes the screen manager refresh the unit. OpenKeyboardArea and CloseKeyboardArea build
 * and take down the form that such a request describes, the text going to the keyboard on opening
 * and coming back on closing. Position and status handlers post a number, which OnCallback turns
 * into a change of the same request. The skin host, unit and settings have to be set before the
 * calls that use them.
 */
#include "destination/keyboard/KeyboardInputBase.h"

#include <cstring>
#include <utility>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "app/screen/IFunctionUnit.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/StandardKeyboard.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/String.h"
#include "foundation/StringTokenizer.h"
#include "foundation/TextFunctions.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

constexpr char kDefaultAreaName[] = "VLMKeyboard";
constexpr char kDrivingHintForm[] = "VLMKeyboardDrivingHint";

struct BlockName {
  const char* mode;
  const char* form;
};

const BlockName kBlocks[] = {
    {"numeric", "KeyboardBlockNumeric"},
    {"numericonly", "KeyboardBlockNumericOnly"},
    {"alphabig", "KeyboardBlockAlphaBig"},
    {"alphasmall", "KeyboardBlockAlphaSmall"},
    {"symbolic", "KeyboardBlockSymbolic"},
    {"phonealphabig", "PhoneKeyboardBlockAlpha"},
    {"phonenumericonly", "PhoneKeyboardBlockNumericOnly"},
    {"phonenumeric", "PhoneKeyboardBlockNumeric"},
};

// A block may be given by its short mode or by its form name: "numeric" and "KeyboardBlockNumeric"
// both give "KeyboardBlockNumeric". Null or an unknown name gives the capital letters, so the
// caller always has a form to open.
const char* BlockFormOf(const char* mode) {
  if (mode) {
    for (const BlockName& block : kBlocks) {
      if (CompareTextsNoCase(mode, block.mode) == 0 || CompareTextsNoCase(mode, block.form) == 0) return block.form;
    }
  }
  return "KeyboardBlockAlphaBig";
}

// Skin text 999 is both the starting value and the default of the read, so it is also the result
// when there are no settings. Without a skin host it is empty.
std::string ReadKeyboardSetting(SettingsAccess* settings, ISkinHost* host) {
  const char* fallback = host ? host->GetSkinText(999) : nullptr;
  std::u16string wide = WidenAnsi(fallback ? fallback : "");
  if (settings) settings->ReadString(u"CommonSettings", u"Keyboard", wide, wide);
  return NarrowAnsi(wide);
}

}  // namespace

KeyboardInputBase::KeyboardInputBase() = default;

KeyboardInputBase::~KeyboardInputBase() {
  StopDrivingWatch();
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->CancelForTarget(this);
}

void KeyboardInputBase::SetCountryName(std::unique_ptr<String> name) { countryName_ = std::move(name); }

void KeyboardInputBase::StartDrivingWatch(PositionRegistration positions, PriorityStateTable* states) {
  // Leaves the earlier source and table while their pointers are still known; overwriting them
  // first would leave this object registered there.
  StopDrivingWatch();
  positions_ = std::move(positions);
  states_ = states;
  if (positions_) positions_(this, true);
  if (states_) states_->AddObserver(this);
}

void KeyboardInputBase::WatchDriving(PositionManager* positions) {
  PositionRegistration registration;
  if (positions != nullptr) {
    // The registration keeps the bare pointer and uses it again in StopDrivingWatch, so the
    // position manager must live until the watch is stopped.
    registration = [positions](PositionListener* listener, bool add) {
      if (add) {
        positions->AddListener(listener);
      } else {
        positions->RemoveListener(listener);
      }
    };
  }
  StartDrivingWatch(std::move(registration), PriorityStateTable::GetInstance());
}

// Clears both members after leaving, so that a second call, such as the destructor's, does
// nothing.
void KeyboardInputBase::StopDrivingWatch() {
  if (positions_) positions_(this, false);
  positions_ = nullptr;
  if (states_) states_->RemoveObserver(this);
  states_ = nullptr;
}

void KeyboardInputBase::Init() {
  openKeyboardListener_.SetOwner(this);
  const char* hint = skinHost_ ? skinHost_->GetSkinText(7350) : nullptr;
  // The skin turns the driving hint on by giving text 7350; with a missing or empty text
  // OnPosition and OnSlotChanged do nothing.
  drivingHintEnabled_ = hint && *hint;
  formOpener_.SetSkinHost(skinHost_);
}

void KeyboardInputBase::SetText(const char* text) {
  // The current buffer handed back in needs no copy. Any other text is copied before the old
  // buffer is released, so it may even point into the middle of the current text. Null is stored
  // as an empty text.
  if (text && text == text_.get()) return;
  const std::size_t length = text ? std::strlen(text) : 0;
  auto copy = std::make_unique<char[]>(length + 1);
  if (length) std::memcpy(copy.get(), text, length);
  copy[length] = '\0';
  text_ = std::move(copy);
}

void KeyboardInputBase::TakeKeyboardText() {
  if (keyboard_) SetText(keyboard_->GetText());
}

void KeyboardInputBase::SetKeyboardShown(bool show) {
  if (!unit_) return;
  KeyboardRequest& request = unit_->GetKeyboardRequest();
  // An unchanged flag returns here, so repeated calls cause no further screen refresh.
  if (request.show == show) return;
  request.show = show;
  if (IScreenManager* manager = unit_->GetScreenManager()) manager->RefreshScreen(unit_);
}

void KeyboardInputBase::SetDrivingHint(bool on) {
  if (!unit_) return;
  KeyboardRequest& request = unit_->GetKeyboardRequest();
  if (request.drivingHint == on) return;
  request.drivingHint = on;
  // The flag is kept even while the keyboard is hidden, but a refresh is asked for only when there
  // is a shown area to exchange.
  if (!request.show) return;
  if (IScreenManager* manager = unit_->GetScreenManager()) manager->RefreshScreen(unit_);
}

void KeyboardInputBase::SetAcceptEmptyText(bool accept) {
  if (keyboard_) keyboard_->SetAcceptEmpty(accept);
}

void KeyboardInputBase::SetBlockMode(const char* blockSpec) {
  StringTokenizer tokens(kMaxSpecTokens + 1);
  // Only the first token names the block; without a token mode is null and BlockFormOf falls back
  // to the capital letters.
  const char* mode = tokens.Split(blockSpec) > 0 ? tokens.GetToken(0) : nullptr;
  if (keyboard_) keyboard_->SetBlockName(BlockFormOf(mode));
}

// The tokens of keyboardSpec are the keyboard's name, the area form's name and "ownarea".
// "standardkeyboard,VLMContInputKeyboard" attaches the standard keyboard in that area form;
// without a second token the form is "VLMKeyboard".
bool KeyboardInputBase::OpenKeyboard(const char* keyboardSpec, const char* blockSpec, int mode,
                                     SkinElement* element) {
  const std::string setting = ReadKeyboardSetting(settings_, skinHost_);
  bool found = false;
  const char* areaName = nullptr;
  StringTokenizer tokens(kMaxSpecTokens + 1);
  // A keyboard attached before stops hearing the unit's allowed letters: it would otherwise stay
  // in the unit's list after the next close, which removes only the keyboard then attached.
  if (keyboard_ && unit_ && unit_->GetNotifier()) unit_->GetNotifier()->RemoveListener(keyboard_);
  keyboard_ = nullptr;
  if (keyboardSpec) {
    const int count = tokens.Split(keyboardSpec);
    if (count > 0) keyboard_ = keyboardPool_.GetKeyboard(tokens.GetToken(0), found);
    if (count > 1) areaName = tokens.GetToken(1);
    // A third token replaces what the pool reported: found is then true for "ownarea" and false
    // for any other word.
    if (count > 2) found = CompareTextsNoCase(tokens.GetToken(2), "ownarea") == 0;
  } else if (CompareTextsNoCase(setting.c_str(), "builtinsip") != 0) {
    keyboard_ = keyboardPool_.GetKeyboard(setting.c_str(), found);
  }
  if (keyboard_ && unit_) {
    keyboard_->SetSubController(static_cast<KeyboardTextListener*>(unit_->GetSubController(0)));
    if (NotifierList* notifier = unit_->GetNotifier()) notifier->AddListener(keyboard_);
  }
  // areaName points into the tokenizer, which goes at the end of this call, so the name is copied.
  // It is cut to 255 characters, and the next line makes sure of the end mark.
  std::strncpy(keyboardAreaName_, areaName ? areaName : kDefaultAreaName, sizeof(keyboardAreaName_) - 1);
  keyboardAreaName_[sizeof(keyboardAreaName_) - 1] = '\0';
  if (keyboard_) {
    keyboard_->SetOwner(this);
    keyboard_->SetIdProvider(this);
    keyboard_->SetFormOpener(&formOpener_);
    keyboard_->SetFormOpenedByOwner(true);
    keyboard_->SetKeepOpenAfterOk(false);
    keyboard_->SetFormName(keyboardAreaName_);
    if (keyboard_->GetKeyboardType() == StandardKeyboard::kType && element) {
      static_cast<StandardKeyboard*>(keyboard_)->SetCursorElement(element);
    }
  }
  // Own area and block mode are settled before the show flag below, because changing that flag
  // refreshes the screen at once.
  if (unit_) unit_->GetKeyboardRequest().ownArea = found;
  SetBlockMode(blockSpec);
  // Mode 0 shows the keyboard within this call; mode 1 posts it, so that it happens after the
  // message being handled, as OpenKeyboardListener needs. Any other mode leaves the show flag
  // alone.
  if (mode == 0) {
    SetKeyboardShown(true);
  } else if (mode == 1) {
    Post(1);
  }
  keyboardOpen_ = true;
  return true;
}

// Keeps the attached keyboard and gives it another block, cursor element and text. The caller sets
// the new text first, since Refresh is handed GetText().
bool KeyboardInputBase::RetargetKeyboard(const char* blockSpec, SkinElement* element) {
  if (!keyboardOpen_) return false;
  SetBlockMode(blockSpec);
  if (keyboard_ && keyboard_->GetKeyboardType() == StandardKeyboard::kType && element) {
    static_cast<StandardKeyboard*>(keyboard_)->SetCursorElement(element);
  }
  if (keyboard_) keyboard_->Refresh(GetText());
  return true;
}

bool KeyboardInputBase::CloseKeyboard(int mode) {
  if (keyboard_ && unit_) {
    // Done before the check for an open keyboard, so the attached keyboard leaves the notifier
    // even when nothing is open.
    if (NotifierList* notifier = unit_->GetNotifier()) notifier->RemoveListener(keyboard_);
  }
  if (!keyboardOpen_) return false;
  openKeyboardListener_.SetCurrentElement(nullptr);
  keyboardOpen_ = false;
  // Mode 0 hides at once, mode 1 hides through a posted call, and mode 2 only takes over the
  // keyboard's text. The keyboard stays attached in all three, because CloseKeyboardArea still
  // needs it for its text and form name.
  if (mode == 0) {
    SetKeyboardShown(false);
  } else if (mode == 1) {
    Post(0);
  } else if (mode == 2 && keyboard_) {
    AcceptText(keyboard_->GetText());
  }
  return true;
}

// The driving hint wins over an attached keyboard, and that over a plain own area; with none of
// them no form is made and null is returned. The new form is deleted by CloseKeyboardArea, to
// which it must be given.
SkinForm* KeyboardInputBase::OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) {
  if (!skinHost_) return nullptr;
  ElementFactory* factory = skinHost_->GetElementFactory();
  ScreenForm* form = nullptr;
  SkinMessageHandler* handler = nullptr;
  const char* name = nullptr;
  bool keyboardMode = false;
  if (request.drivingHint) {
    form = new ScreenForm();
    name = kDrivingHintForm;
    handler = static_cast<SkinMessageHandler*>(this);
  } else if (keyboard_) {
    form = new ScreenForm();
    name = keyboard_->GetFormName();
    handler = keyboard_;
    // The keyboard serves as element factory of its own form, which lets it create its text
    // display and keep a pointer to it.
    factory = keyboard_;
    keyboardMode = true;
  } else if (request.ownArea) {
    form = new ScreenForm();
    name = kDefaultAreaName;
    keyboardMode = true;
  } else {
    keyboardMode = true;
  }
  if (name && skinHost_->OpenForm(name, form, &rect, handler, factory, nullptr, 0)) {
    if (SkinElement* root = form->GetRootContainer()) root->AddHandler(static_cast<SkinMessageHandler*>(this));
  }
  if (keyboardMode) {
    if (keyboard_) {
      keyboard_->SetForm(form);
      if (request.withCountryList) {
        // The keyboard gets a bare pointer to the country name; the name stays owned here until
        // CloseKeyboardArea resets it.
        keyboard_->Open(GetText(), countryName_.get(), countryNumbers_, countryAliasTable_);
      } else {
        keyboard_->Open(GetText(), nullptr, nullptr, nullptr);
      }
    } else {
      skinHost_->UseSmallMainMenu();
    }
  }
  return form;
}

// Works out the form name by the same order of cases as OpenKeyboardArea, so the request must
// still describe the area as it was opened.
void KeyboardInputBase::CloseKeyboardArea(const KeyboardRequest& request, SkinForm* form) {
  const char* name = nullptr;
  if (request.drivingHint) {
    name = kDrivingHintForm;
  } else if (keyboard_) {
    name = keyboard_->GetFormName();
  } else if (request.ownArea) {
    name = kDefaultAreaName;
  }
  if (!request.drivingHint) {
    if (keyboard_) {
      // The text is fetched before Close: a closed PhoneKeyboard has no display any more and its
      // GetText gives null, which would empty the text here.
      TakeKeyboardText();
      keyboard_->Close();
    } else if (skinHost_) {
      skinHost_->UseNormalMainMenu();
    }
  }
  // The host closes the form by name before the object behind it is deleted.
  if (name && skinHost_) skinHost_->CloseForm(name, 0);
  delete form;
  countryName_.reset();
}

void KeyboardInputBase::Post(int argument) {
  if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) {
    invoker->Post(static_cast<ElementCallback*>(this), 0, argument, 0, nullptr);
  }
}

void KeyboardInputBase::OnCallback(std::int32_t, std::int32_t argument, std::int32_t, void*) {
  switch (argument) {
    case 0:
      SetKeyboardShown(false);
      break;
    case 1:
      SetKeyboardShown(true);
      break;
    case 2:
      SetDrivingHint(false);
      break;
    case 3:
      SetDrivingHint(true);
      break;
    default:
      break;
  }
}

// State 1 asks for the hint and state 2 takes it away; other values leave it as it is.
void KeyboardInputBase::OnPosition(const PositionRecord& record) {
  if (!drivingHintEnabled_) return;
  if (record.movingState == 1) {
    Post(3);
  } else if (record.movingState == 2) {
    Post(2);
  }
}

void KeyboardInputBase::OnSlotChanged(int) {
  if (!drivingHintEnabled_) return;
  PriorityStateTable* table = states_ ? states_ : PriorityStateTable::GetInstance();
  // A value other than zero in slot 0 or 2 can only take the hint away; it comes back through
  // OnPosition.
  if (table && (table->GetSlot(0) != 0 || table->GetSlot(2) != 0)) Post(2);
}

bool KeyboardInputBase::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!element || !message || message->type != SkinMessage::kTapAction || element->GetId() != kDrivingHintButton) {
    return false;
  }
  CloseKeyboard(0);
  return true;
}

/*
 * Keeps contact with an external dialer program through window messages. Start creates a hidden
 * window for the dialer's reports and a worker whose steps look for the dialer's window, greet it
 * and deliver pending requests. Dial and OnAction only leave a request under the lock, and Step
 * picks it up, copies it and sends it after releasing the lock. Reports come in through
 * WindowProc, change the state and switch the sound output. Stop takes down the worker first, then
 * says farewell and destroys the window.
 */
#include "devices/dialer/IvtDialerWrapper.h"

#include <algorithm>
#include <string>

#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "foundation/Thread.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"

namespace {

const String kCommonSettings("CommonSettings");
const String kDialerActive("DialerActive");

// A directory of that name does not count as the program.
bool FileExists(const char16_t* path) {
  const ce::DWORD attributes = ce::GetFileAttributes(path);
  return attributes != ce::INVALID_FILE_ATTRIBUTES && (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

IvtDialerWrapper::IvtDialerWrapper(SettingsStore* settings, SoundService* sound) : settings_(settings), sound_(sound) {}

IvtDialerWrapper::~IvtDialerWrapper() {
  // A wrapper that was never started skips Stop, which would otherwise delete the DialerActive
  // setting.
  if (thread_ != nullptr || window_ != nullptr) Stop();
}

SettingsStore* IvtDialerWrapper::Settings() const {
  if (settings_ != nullptr) return settings_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

// ---- Start and stop.

bool IvtDialerWrapper::FindDialerProgram() {
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, u"Dialer", 0, ce::KEY_READ, &key) == ce::ERROR_SUCCESS) {
    // At most 256 bytes of the name; one character more stays zero, so the name is terminated.
    char16_t name[129] = {};
    ce::DWORD type = 0;
    ce::DWORD size = 256;
    const bool read = ce::RegQueryValueEx(key, u"DialerName", nullptr, &type, reinterpret_cast<ce::BYTE*>(name),
                                          &size) == ce::ERROR_SUCCESS &&
                      type == ce::REG_SZ;
    ce::RegCloseKey(key);
    // A missing key, a value of another type, an empty name or a name without a file all lead to
    // the default program.
    if (read && name[0] != 0 && FileExists(name)) return true;
  }
  return FileExists(kDefaultProgram);
}

// The program is only checked for existence here, not launched. A repeated Start keeps the window
// and the worker that are already there.
bool IvtDialerWrapper::Start() {
  if (!FindDialerProgram()) return false;
  if (window_ == nullptr) {
    const auto instance = reinterpret_cast<ce::HINSTANCE>(ce::GetModuleHandle(nullptr));
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = &IvtDialerWrapper::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kOwnClass;
    // A class left registered by an earlier wrapper of this process serves as well.
    classRegistered_ = ce::RegisterClass(&wc) != 0 || ce::GetLastError() == ce::ERROR_CLASS_ALREADY_EXISTS;
    if (!classRegistered_) return false;
    // The result is not needed: WindowProc stores the handle in window_ while this call is still
    // running, which is why window_ is tested next. The last argument carries this object to
    // WM_CREATE.
    ce::CreateWindowEx(0, kOwnClass, kOwnClass, 0, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (window_ == nullptr) return false;
  }
  if (thread_ == nullptr) {
    thread_ = std::make_unique<Thread>(this);
    thread_->Start();
  }
  return true;
}

void IvtDialerWrapper::Stop() {
  // The worker goes first, because a step that ran after the state was reset below would greet the
  // dialer again.
  if (thread_ != nullptr) {
    thread_->Stop();
    thread_.reset();
  }
  ce::HWND dialer = nullptr;
  {
    LockGuard hold(&lock_);
    state_ = kNoDialer;
    // Deleted directly and not through SetActiveStateLocked, which does nothing when the state is
    // already kNoDialer.
    if (SettingsStore* settings = Settings()) settings->DeleteValue(kCommonSettings, kDialerActive);
    // Copied so that the farewell is sent without the lock. dialerWindow_ itself is kept, and
    // after a new Start the reset state makes the first step greet that window again.
    dialer = dialerWindow_;
  }
  if (dialer != nullptr) SendGreeting(dialer, kFarewell);
  if (window_ != nullptr) {
    ce::DestroyWindow(window_);
    window_ = nullptr;
  }
}

// ---- The user-interface side.

bool IvtDialerWrapper::OnAction(const char*, SkinElement*) {
  if (thread_ == nullptr) return true;
  {
    // Being a flag, several actions before the worker's next step give one key press. The wake
    // below cuts the worker's wait short.
    LockGuard hold(&lock_);
    keyPending_ = true;
  }
  thread_->Wake();
  return true;
}

int IvtDialerWrapper::Dial(const char* number) {
  if (number == nullptr) return 1;
  const std::u16string wide = ce::FromUtf8(number);
  // The text is converted before the lock is taken, so the worker is held up only for the copy. A
  // second number before the next step replaces the first.
  LockGuard hold(&lock_);
  if (dialerWindow_ == nullptr) return 1;
  // Cut to the buffer, terminator included.
  const std::size_t count = std::min<std::size_t>(wide.size(), kNumberChars - 1);
  // Clearing the buffer first keeps the digits of a longer earlier number from trailing behind a
  // shorter one.
  std::fill(std::begin(number_), std::end(number_), u'\0');
  std::copy_n(wide.begin(), count, number_);
  dialPending_ = true;
  return 0;
}

ce::LRESULT IvtDialerWrapper::WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  // Ties the window to its wrapper, so that later messages find the object. Messages that arrive
  // before WM_CREATE just get the default handling.
  if (message == ce::WM_CREATE) {
    auto* wrapper = static_cast<IvtDialerWrapper*>(reinterpret_cast<ce::CREATESTRUCT*>(lParam)->lpCreateParams);
    ce::SetWindowLongPtr(window, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(wrapper));
    wrapper->window_ = window;
  } else if (message == kStateMessage || message == kGoneMessage) {
    if (auto* wrapper = reinterpret_cast<IvtDialerWrapper*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA))) {
      wrapper->OnDialerMessage(message, lParam);
    }
  }
  return ce::DefWindowProc(window, message, wParam, lParam);
}

void IvtDialerWrapper::OnDialerMessage(ce::UINT message, ce::LPARAM lParam) {
  if (message == kGoneMessage) {
    // Back to kGreeted and not to kNoDialer, as the latter would make the worker greet again.
    // Sound is switched on because a dialer that had it off may leave without sending its 6.
    SetActiveState(kGreeted);
    SwitchSound(true);
    return;
  }
  switch (lParam) {
    case 0:
      SetActiveState(kGreeted);
      SwitchSound(true);
      break;
    case 1: SetActiveState(kReady); break;
    case 5: SwitchSound(false); break;
    case 6: SwitchSound(true); break;
    default: break;
  }
}

// The sound manager is looked up anew at each switch, and any link of the chain may be null; the
// request is then dropped.
void IvtDialerWrapper::SwitchSound(bool on) {
  SoundService* sound = sound_;
  if (sound == nullptr) {
    NavAppObject* application = NavAppObject::Get();
    AppCore* core = application != nullptr ? application->GetCore() : nullptr;
    NavigationComponent* navigation = core != nullptr ? core->GetNavigation() : nullptr;
    sound = navigation != nullptr ? navigation->GetSoundManager() : nullptr;
  }
  if (sound == nullptr) return;
  if (on) {
    sound->Enable();
  } else {
    sound->Disable();
  }
}

// ---- State.

void IvtDialerWrapper::SetActiveState(int state) {
  LockGuard hold(&lock_);
  SetActiveStateLocked(state);
}

int IvtDialerWrapper::GetState() {
  LockGuard hold(&lock_);
  return state_;
}

// Keeps the DialerActive setting in step with the state, and acts only on a change. Entering
// kReady writes 1; going from kReady to kGreeted, or from another state to kNoDialer, deletes the
// value. The change from kNoDialer to kGreeted leaves the setting alone.
void IvtDialerWrapper::SetActiveStateLocked(int state) {
  if (state == state_) return;
  SettingsStore* settings = Settings();
  if (settings != nullptr) {
    if (state == kNoDialer || (state == kGreeted && state_ == kReady)) {
      settings->DeleteValue(kCommonSettings, kDialerActive);
    } else if (state == kReady) {
      settings->WriteDword(kCommonSettings, kDialerActive, 1);
    }
  }
  state_ = state;
}

// ---- The worker.

void IvtDialerWrapper::SendGreeting(ce::HWND dialer, ce::ULONG_PTR code) {
  // Two fields of 100 characters, each with the wrapper's name.
  char16_t fields[2 * kGreetingFieldChars] = {};
  // The name has 16 characters, so they land at 0 to 15 and 100 to 115, and the zeros behind them
  // terminate each field.
  const std::u16string name(kOwnClass);
  std::copy(name.begin(), name.end(), fields);
  std::copy(name.begin(), name.end(), fields + kGreetingFieldChars);
  // The size is in bytes: 200 characters of 2 bytes make 400.
  ce::COPYDATASTRUCT cds{code, sizeof fields, fields};
  ce::DWORD_PTR answer = 0;
  ce::SendMessageTimeout(dialer, ce::WM_COPYDATA, 0, reinterpret_cast<ce::LPARAM>(&cds), ce::SMTO_NORMAL,
                         kSendTimeoutMs, &answer);
}

// Does at most one job per step: the greeting, else a number, else a key press. With a number and
// a key press both pending, the number goes now and the key press at the next step.
void IvtDialerWrapper::Step(Thread* thread) {
  ce::HWND dialer = nullptr;
  {
    LockGuard hold(&lock_);
    dialer = dialerWindow_;
  }
  if (dialer == nullptr) {
    dialer = ce::FindWindow(kDialerClass, nullptr);
    LockGuard hold(&lock_);
    if (dialer == nullptr) {
      SetActiveStateLocked(kNoDialer);
    } else {
      dialerWindow_ = dialer;
    }
  }
  if (dialer != nullptr) {
    bool greet = false, dial = false, key = false;
    char16_t number[kNumberMessageChars] = {};
    {
      LockGuard hold(&lock_);
      if (state_ == kNoDialer) {
        // The state is set before the greeting is sent. Set afterwards, it could overwrite a
        // kReady that the dialer reported in the meantime.
        SetActiveStateLocked(kGreeted);
        greet = true;
      } else if (dialPending_) {
        // Only 30 characters are taken, so a number of 35 loses its last 5.
        std::copy_n(number_, kDialedChars, number);
        dialPending_ = false;
        dial = true;
      } else if (keyPending_) {
        keyPending_ = false;
        key = true;
      }
    }
    // Sent without the lock: the dialer may take its time, and Dial must not wait for it.
    if (greet) SendGreeting(dialer, kGreeting);
    if (dial) {
      // The first 30 characters, then zeros up to 90.
      std::fill(number + kDialedChars, number + kNumberMessageChars, u'\0');
      ce::COPYDATASTRUCT cds{kNumberCode, sizeof number, number};
      ce::DWORD_PTR answer = 0;
      ce::SendMessageTimeout(dialer, ce::WM_COPYDATA, 0, reinterpret_cast<ce::LPARAM>(&cds), ce::SMTO_NORMAL,
                             kSendTimeoutMs, &answer);
    }
    if (key) {
      // Posted and not sent, so the worker does not wait for the dialer; both messages enter its
      // queue in this order.
      ce::PostMessage(dialer, ce::WM_KEYDOWN, kDialKey, 0);
      ce::PostMessage(dialer, ce::WM_KEYUP, kDialKey, 0);
    }
  }
  // Waits up to 3 seconds, or less when OnAction wakes the worker. Dial does not wake it, so a
  // number may wait that long.
  thread->WaitForWake(kStepMs);
}

#include "app/frame/StandInComponents.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/PositionFeedAdapter.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "app/frame/VoicePrompter.h"
#include "foundation/AppServices.h"
#include "foundation/PhoneModem.h"
#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "platform/Gdi.h"
#include "platform/Windows.h"
#include "skin/PriorityStateTable.h"

namespace {

// The component base of every stand-in: records the three operations and fails where told.
template <class Base>
class StandIn : public Base {
 public:
  StandIn(StandInComponentFactory& factory, const char* name) : factory_(factory), name_(name) {}
  ~StandIn() override { factory_.Record(name_, "delete"); }
  bool Create(AppCore&) override { return Call("create"); }
  // Recorded directly and not through Call, because it has no result: a failure listed for
  // "destroy" or "delete" has no effect.
  void Destroy(AppCore&) override { factory_.Record(name_, "destroy"); }
  bool Start(AppCore&) override { return Call("start"); }

 protected:
  // Records before it decides, so a call that is told to fail still appears in the list.
  bool Call(const char* operation) {
    factory_.Record(name_, operation);
    return !factory_.Behaviour().Fails(name_, operation);
  }

  StandInComponentFactory& factory_;
  std::string name_;
};

class NavigationStandIn : public StandIn<NavigationComponent> {
 public:
  using StandIn::StandIn;
  SoundService* GetSoundManager() override {
    AppServices* services = AppServices::Get();
    return services ? services->GetSoundManager() : nullptr;
  }
  PriorityStateTable* GetStatusTable() override { return &statusTable_; }
  void ClearIconRegistry() override { factory_.Record(name_, "clear icons"); }
  // Takes ownership of the prompter and deletes it at once, so the caller must not use it
  // afterwards.
  void SetVoicePrompter(VoicePrompter* prompter) override {
    factory_.Record(name_, "voice prompter");
    delete prompter;
  }

 private:
  PriorityStateTable statusTable_{6};
};

constexpr ce::WCHAR kWindowClass[] = u"VelomarFrame";

ce::LRESULT FrameProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  switch (message) {
    case ce::WM_PAINT: {
      // BeginPaint also validates the update region; without it the system would keep sending
      // WM_PAINT.
      ce::PAINTSTRUCT paint;
      const ce::HDC dc = ce::BeginPaint(window, &paint);
      ce::RECT client{};
      ce::GetClientRect(window, &client);
      ce::FillRect(dc, &client, reinterpret_cast<ce::HBRUSH>(ce::GetStockObject(ce::BLACK_BRUSH)));
      ce::EndPaint(window, &paint);
      return 0;
    }
    // Asks for the program's exit and returns without DefWindowProc, which would destroy the
    // window here. The window stays until Destroy or the destructor, so window_ remains valid
    // while the program winds down.
    case ce::WM_CLOSE:
      if (SkinManager* skin = SkinManager::Instance()) {
        skin->RequestExit(0);
      } else {
        ce::PostQuitMessage(0);
      }
      return 0;
    default:
      return ce::DefWindowProc(window, message, wParam, lParam);
  }
}

class HmiStandIn : public StandIn<HmiComponent> {
 public:
  using StandIn::StandIn;
  ~HmiStandIn() override {
    if (window_) ce::DestroyWindow(window_);
  }
  void PreCreate(AppCore&) override {
    factory_.Record(name_, "pre-create");
    // Without a window the handle stays null, and every later use of it is skipped.
    if (!factory_.Behaviour().window) return;
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = kWindowClass;
    ce::RegisterClass(&wc);
    window_ = ce::CreateWindowEx(0, kWindowClass, u"Velomar", ce::WS_VISIBLE, 0, 0,
                                 ce::GetSystemMetrics(ce::SM_CXSCREEN), ce::GetSystemMetrics(ce::SM_CYSCREEN),
                                 nullptr, nullptr, nullptr, nullptr);
    if (window_) ce::SetForegroundWindow(window_);
  }
  // The engine's position feed on the position manager, as the screen component does.
  bool Create(AppCore& core) override {
    PositionComponent* position = core.GetPosition();
    NavigationComponent* navigation = core.GetNavigation();
    // The check on positions_ keeps a repeated Create from adding the feed twice. The feed is
    // linked before the outcome is decided, so a Create that is told to fail leaves it registered
    // until Destroy removes it.
    if (positions_ == nullptr && position != nullptr && navigation != nullptr) {
      positions_ = position->GetPositionManager();
      feed_ = positions_ != nullptr ? navigation->GetPositionFeed() : nullptr;
      if (feed_ != nullptr) positions_->AddListener(feed_);
    }
    return StandIn::Create(core);
  }
  bool Start(AppCore& core) override {
    // The flag is set before the outcome is decided, so it holds even when this start is told to
    // fail.
    if (factory_.Behaviour().rebootAtStart) {
      if (NavAppObject* application = NavAppObject::Get()) application->SetRebootFlag(true);
    }
    if (window_) ce::SetForegroundWindow(window_);
    return StandIn::Start(core);
  }
  void Destroy(AppCore& core) override {
    StandIn::Destroy(core);
    // A feed is only set together with a position manager, so this one check covers both pointers.
    if (feed_ != nullptr) positions_->RemoveListener(feed_);
    feed_ = nullptr;
    positions_ = nullptr;
    if (window_) ce::DestroyWindow(window_);
    window_ = nullptr;
  }
  void ReadExternalDestination() override { factory_.Record(name_, "read destination"); }
  bool GetActiveDestination(PositionRecord&) override { return false; }

 private:
  ce::HWND window_ = nullptr;
  PositionManager* positions_ = nullptr;
  PositionFeedAdapter* feed_ = nullptr;
};

class DialerStandIn : public StandIn<DialerModule> {
 public:
  using StandIn::StandIn;
  // The phone calls bring the dialer.
  PhoneDialer* GetActiveDialer() override { return nullptr; }
};

class ModemStandIn : public Modem {
 public:
  ModemStandIn(StandInComponentFactory& factory, const char* name, bool usable)
      : factory_(factory), name_(name), usable_(usable) {}
  ~ModemStandIn() override { factory_.Record(name_, "delete"); }
  bool Open() override {
    factory_.Record(name_, "initialise");
    // Two ways to fail: a modem made unusable, or a listed failure. The key uses the recorded word
    // and not the method's name, for example "ril modem.initialise".
    return usable_ && !factory_.Behaviour().Fails(name_, "initialise");
  }
  void Close() override { factory_.Record(name_, "close"); }
  // The program's start and shutdown only open and close the modem.
  int Reset(ResultStatus& result) override { return result.status = kModemError; }
  int QueryPin(PinResult& result) override { return result.status = kModemError; }
  int QueryRegistration(RegistrationResult& result) override { return result.status = kModemError; }
  int QueryActivity(ActivityResult& result) override { return result.status = kModemError; }
  int QuerySerialNumber(SerialNumberResult& result) override { return result.status = kModemError; }
  int SendCommand(const char*, int, int, ResultStatus& result) override { return result.status = kModemError; }
  void InitGprs(const char*, ResultStatus& result) override { result.status = kModemError; }
  bool UsesSerialPort() override { return false; }
  void SetStream(DeviceStream*) override {}
  void CloseStream() override {}
  void Abort() override {}
  int GetSettleTime() override { return 0; }

 private:
  StandInComponentFactory& factory_;
  std::string name_;
  bool usable_;
};

}  // namespace

// Null text keeps the defaults and succeeds. Items are applied as they are read, so those before
// an unknown one stay in force although the result is false. For example "fail=gps.start,reboot"
// adds the failure "gps.start" and sets rebootAtStart.
bool StandInBehaviour::Parse(const char* text, StandInBehaviour& behaviour) {
  if (!text) return true;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    // The five characters of "fail=" are cut off below. Without a dot, as in "fail=gps", the item
    // matches no branch and the parse returns false. The name itself is not checked, so a misspelt
    // one is accepted and matches no call.
    if (item.rfind("fail=", 0) == 0 && item.find('.') != std::string::npos) {
      behaviour.failures.push_back(item.substr(5));
    } else if (item == "reboot") {
      behaviour.rebootAtStart = true;
    } else if (item == "ril=off") {
      behaviour.rilModem = false;
    } else if (item == "hmi") {
      behaviour.hmiStandIn = true;
    } else if (item == "dialer") {
      behaviour.dialerStandIn = true;
    } else {
      return false;
    }
  }
  return true;
}

// Compares the whole "name.operation" text exactly, including case and the spaces in names such as
// "voice input".
bool StandInBehaviour::Fails(const std::string& name, const std::string& operation) const {
  const std::string key = name + "." + operation;
  for (const std::string& failure : failures) {
    if (failure == key) return true;
  }
  return false;
}

StandInComponentFactory::StandInComponentFactory(StandInBehaviour behaviour, std::string logFile)
    : behaviour_(std::move(behaviour)), logFile_(std::move(logFile)) {}

// The names given here are what the log shows and what a "fail=" item must use. The factory keeps
// no pointer to what it makes, so deletion is up to the caller.
NavigationComponent* StandInComponentFactory::CreateNavigation() { return new NavigationStandIn(*this, "navigation"); }
HmiComponent* StandInComponentFactory::CreateHmi() { return new HmiStandIn(*this, "hmi"); }
PositionComponent* StandInComponentFactory::CreatePosition() { return new StandIn<PositionComponent>(*this, "position"); }
IAppComponent* StandInComponentFactory::CreateGps() { return new StandIn<IAppComponent>(*this, "gps"); }
DialerModule* StandInComponentFactory::CreateDialer() { return new DialerStandIn(*this, "dialer"); }
TmcComponent* StandInComponentFactory::CreateTmc() { return new StandIn<TmcComponent>(*this, "tmc"); }
IAppComponent* StandInComponentFactory::CreateVoiceInput() { return new StandIn<IAppComponent>(*this, "voice input"); }
IAppComponent* StandInComponentFactory::CreatePosEquipmentManager() {
  return new StandIn<IAppComponent>(*this, "equipment");
}
// Only this modem follows the "ril=off" setting; the AT modem is usable unless a failure is listed
// for it.
Modem* StandInComponentFactory::CreateRilModem() { return new ModemStandIn(*this, "ril modem", behaviour_.rilModem); }
Modem* StandInComponentFactory::CreateAtModem() { return new ModemStandIn(*this, "at modem", true); }

void StandInComponentFactory::Record(const std::string& name, const std::string& operation) {
  // Held over both the list and the file, so that calls from several threads appear in the same
  // order in each.
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(name + " " + operation);
  // Several programs may share the file: each line names its process.
  if (!logFile_.empty()) std::ofstream(logFile_, std::ios::app) << getpid() << " " << name << " " << operation << std::endl;
}

// Returns a copy made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<std::string> StandInComponentFactory::Calls() {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

void StandInComponentFactory::ClearCalls() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

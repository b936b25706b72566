// The destination controller's test support: settings in memory, a skin host that records the
// forms opened and closed and the elements enabled and answers skin texts, a route request
// resolution that never ends, a position equipment entry that counts its starts, and a fixture
// with a fake engine and a private device root that makes the controller as the screen component
// does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RouteSimulation.h"
#include "app/SettingsAccess.h"
#include "app/frame/EquipmentEntry.h"
#include "app/frame/PositionManager.h"
#include "app/ServiceRegistry.h"
#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/ScreenForm.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "destination/controller/DestinationSC.h"
#include "engine/RoutePoint.h"
#include "foundation/CommSettings.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "foundation/Stream.h"
#include "guidance/GuidanceInfo.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "skin/PriorityStateTable.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RouteRequestPorts.h"

// Named apart: other test supports linked into the same program have classes of these names.
namespace destination_test {

class ControllerSettings : public SettingsAccess {
 public:
  bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                 std::uint32_t defaultValue) override {
    auto it = dwords.find(Key(section, name));
    value = it == dwords.end() ? defaultValue : it->second;
    return it != dwords.end();
  }
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override {
    dwords[Key(section, name)] = value;
    return true;
  }
  bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                  const std::u16string& defaultText) override {
    auto it = strings.find(Key(section, name));
    text = it == strings.end() ? defaultText : it->second;
    return it != strings.end();
  }
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override {
    strings[Key(section, name)] = text;
    return true;
  }
  static std::u16string Key(const std::u16string& section, const std::u16string& name) { return section + u"/" + name; }

  std::map<std::u16string, std::uint32_t> dwords;
  std::map<std::u16string, std::u16string> strings;
};

// Skin texts by number; the forms opened (with the placeholder's label and the message handler)
// and closed, and the elements enabled. A form named in `missing` is not in the skin.
class TextHost : public RecordingHost {
 public:
  struct FormCall {
    std::string what;   // "open" or "close"
    std::string name;
    std::string label;  // element 2's text
    SkinMessageHandler* handler = nullptr;
  };

  explicit TextHost(Log& log) : RecordingHost(log) {}
  const char* GetSkinText(int number) override {
    auto it = texts.find(number);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
  bool OpenForm(const char* name, SkinForm* form, const AreaRect*, SkinMessageHandler* handler, ElementFactory*,
                SkinElement*, int) override {
    if (missing.count(name) != 0) return false;
    const auto* screen = dynamic_cast<ScreenForm*>(form);
    const char* label = screen ? screen->GetElementText(2) : nullptr;
    forms.push_back({"open", name, label ? label : "", handler});
    return true;
  }
  bool CloseForm(const char* name, int) override {
    forms.push_back({"close", name, "", nullptr});
    if (onClose) onClose(name);
    return true;
  }
  bool EnableElement(const char* name, int id, bool enable, bool) override {
    enabled[{name, id}] = enable;
    return true;
  }
  bool PostAction(const char* target, const char* action) override {
    actions.push_back(std::string(target ? target : "") + "." + (action ? action : "(none)"));
    return true;
  }

  std::map<int, std::string> texts;
  std::set<std::string> missing;
  std::vector<FormCall> forms;
  std::map<std::pair<std::string, int>, bool> enabled;
  std::vector<std::string> actions;  // "<target>.<action>" posted
  std::function<void(const char*)> onClose;
};

// Resolution starts and never ends: the request stays where the controller put it.
class PendingResolver : public RequestResolver {
 public:
  bool Resolve(const DestinationRecord&, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  bool StartLinkSearch(std::int32_t, std::vector<RoutePoint*>*, RouteRequestManager*) override { return true; }
  void Cancel() override {}
  void CollectCountryCodes(std::vector<std::uint16_t>&) override {}
};

class FakeEquipment : public EquipmentEntry {
 public:
  bool Activate() override {
    ++activations;
    return true;
  }
  int activations = 0;
};

// A writer between the plan and its file that fails the write numbered failAt (from 0).
class FailingWriter : public StreamWriter {
 public:
  FailingWriter(StreamWriter& file, int failAt) : file_(file), failAt_(failAt) {}
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    if (writes++ == failAt_) {
      count = 0;
      return kStreamError;
    }
    return file_.Write(buffer, length, count);
  }
  int writes = 0;

 private:
  StreamWriter& file_;
  int failAt_;
};

class TestController : public DestinationSC {
 public:
  int failAt = -1;
  int lastWrites = 0;
  // The specs the "OpenKeyboard" action was invoked with.
  std::vector<std::string> keyboards;
  const std::map<int, std::string>& GetRememberedFocus() const { return formNames_; }

 protected:
  void InvokeOpenKeyboard(const char* spec, SkinElement*) override { keyboards.push_back(spec); }
  void InvokeSkinAction(const char* target, const char* action) override {
    skinActions.push_back(std::string(target) + "." + action);
  }

 public:
  // "<target>.<action>" invoked on other targets of the skin.
  std::vector<std::string> skinActions;

 protected:
  int WriteTourPlanTo(StreamWriter& file) override {
    FailingWriter writer(file, failAt);
    const int result = GetTourPlan().WriteXml(writer);
    lastWrites = writer.writes;
    return result;
  }
};

inline DestinationRecord At(double latitude, double longitude, const char* city) {
  DestinationRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  record.SetCity(city);
  return record;
}

class DestinationControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Host("Settings"));
    guidance_.lock = nullptr;
  }
  void TearDown() override {
    for (auto& request : requests_) request->Stop();
  }

  std::filesystem::path Host(const std::string& relative) const { return std::filesystem::path(root_.HostFolder()) / relative; }
  std::filesystem::path PlanFile() const { return Host("Settings/tourplan.xml"); }

  RouteRequestManager* AddRequest(int kind) {
    auto request = std::make_unique<RouteRequestManager>();
    request->SetKind(kind);
    request->Wire(&guidance_, nullptr, &resolver_, nullptr, nullptr, nullptr);
    engine_.jobs.push_back(request.get());
    requests_.push_back(std::move(request));
    return requests_.back().get();
  }

  // The snapshot as the engine keeps it while the request's route is followed: the request in
  // progress is forgotten once its route is handed to guidance, which follows the last successful
  // one.
  void FollowRoute(RouteRequestManager* request) {
    guidance_.activeRequest = nullptr;
    guidance_.lastSuccessfulRequest = request;
    guidance_.hasRoute = 1;
    guidance_.destinationReached = 0;
  }
  // ... and once the route has ended, its destination reached or the route cleared: the last
  // successful request stays set.
  void EndRoute(bool reached) {
    guidance_.hasRoute = 0;
    guidance_.destinationReached = reached ? 1 : 0;
  }

  // A controller made as the screen component makes it, with the test's settings folder.
  std::unique_ptr<TestController> Make() {
    auto controller = std::make_unique<TestController>();
    String folder;
    folder.AssignWide(u"\\Settings\\");
    controller->SetSettingsFolder(folder);
    DestinationUnitContext context;
    context.engine = &engine_;
    context.host = &host_;
    context.positions = &positions_;
    context.equipment = &equipment_;
    context.settings = &settings_;
    context.autoContinue = autoContinue_;
    context.statusTable = statusTable_;
    context.connection = connection_;
    context.voiceInput = voiceInput_;
    context.soundPlayer = soundPlayer_;
    controller->Activate(nullptr);
    controller->Init(context);
    return controller;
  }

  // A plan of a start at the vehicle and two stops in Neubrandenburg, saved as the file.
  void WriteGoodPlan() {
    auto writer = Make();
    writer->SetTourMode(TourPlanModel::kModeSingle, true);
    // The destination names the request that found it, as a confirmed destination does.
    DestinationRecord destination = At(53.5575, 13.2615, "Neubrandenburg");
    if (!requests_.empty()) destination.origin = requests_.front()->GetId();
    writer->GetTourPlan().SetLastElement(destination);
    ASSERT_TRUE(writer->SaveTourPlan());
  }

  std::string ReadFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ce::TestDeviceRoot root_;
  Log log_;
  TextHost host_{log_};
  ControllerSettings settings_;
  FakeEngine engine_;
  GuidanceInfo guidance_;
  PendingResolver resolver_;
  PositionManager positions_;
  ServiceRegistry equipment_{"PosEquipmentConfig", "PosEquipment"};
  std::vector<std::unique_ptr<RouteRequestManager>> requests_;
  bool autoContinue_ = false;
  // Handed to the controller when a test sets them.
  PriorityStateTable* statusTable_ = nullptr;
  CommSettings* connection_ = nullptr;
  IVoiceInputService* voiceInput_ = nullptr;
  SoundPlayer* soundPlayer_ = nullptr;
};

// The controller with one route request of a snapshot, a status table and the main-thread invoker,
// whose posted calls the test runs as the user-interface thread would.
class PostingControllerTest : public DestinationControllerTest {
 protected:
  void SetUp() override {
    DestinationControllerTest::SetUp();
    statusTable_ = &table_;
    engine_.guidance = &guidance_;
    request_ = AddRequest(1);
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  }
  void TearDown() override {
    controller_.reset();
    DestinationControllerTest::TearDown();
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Destroy();
  }
  static void RunPosted() {
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->RunQueued();
  }
  // A new controller of a single destination, its start's posted calls run.
  TestController& MakeSingle() {
    controller_ = Make();
    controller_->SetTourMode(TourPlanModel::kModeSingle, true);
    RunPosted();
    controller_->ClearRecordedCalls();
    return *controller_;
  }

  PriorityStateTable table_{8};
  RouteRequestManager* request_ = nullptr;
  std::unique_ptr<TestController> controller_;
};

}  // namespace destination_test

// The RDS-TMC receiver's message records, as anyone with a transmitter can have the library hand
// them over: each record read field by field, converted by the receiver into a TMC message record,
// delivered in batches to the radio traffic source, and its location placed by the real resolver
// and location matcher on a map with a TMC table (country 13, table 63).
//
// Input: records of 164 bytes (a short last one is padded with zeros). The record's first bytes
// are not used by the receiver; the harness takes byte 0 as what comes with the record: bit 0 a
// cancellation notice for its location instead of the message, bit 1 the message notice of the
// other kind, bit 2 a delivery of the batch after it, bit 3 the record's location put on the map's
// table (country 13, table 63, one of its codes), so that most inputs reach the matcher's walks.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/TmcInputAdapter.h"
#include "app/TmcNotification.h"
#include "devices/tmc/GpsTmcApi.h"
#include "devices/tmc/GpsTmcMessage.h"
#include "devices/tmc/RdsTmcReceiver.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcMatcherMap.h"

namespace {

// The map, the library and the receiver's settings live for the whole run.
struct RdsTmcEnvironment {
  RdsTmcEnvironment() {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    RegisterGpsTmcDll();
    ce::DeviceConfig config;
    config.libraries = {u"gpstmc.dll"};
    ce::SetDeviceConfig(config);
    settings = std::make_unique<SettingsStore>(String(u"TmcFuzz"), String(u"\\"), nullptr);
    settings->WriteString(String(u"CommonSettings"), String(u"RdsTmcPort"), String(u"simulation"));
    // Every service is taken: the selection drops nothing.
    settings->WriteDword(String(u"CommonSettings"), String(u"RdsTmcSelection"), 1);
    for (const TmcDerivedLocation& l : map.Table().locations) codes.push_back(l.code);
    FillTrafficCatalog(catalog);
  }
  ce::TestDeviceRoot root;
  std::unique_ptr<SettingsStore> settings;
  TmcMatcherMap map;
  std::vector<std::uint16_t> codes;
  ttidouble::TtiCatalog catalog;
};

// Hands the receiver's batches to the radio source.
class ToSource : public TmcInputListener {
 public:
  explicit ToSource(TmcInput* source) : source_(source) {}
  void OnData(TmcRecordList* records) override { source_->OnData(records); }
  TmcInputAdapter* GetAdapter() override { return nullptr; }

 private:
  TmcInput* source_;
};

}  // namespace

int FuzzRdsTmcRecords(const std::uint8_t* data, std::size_t size) {
  static RdsTmcEnvironment env;
  gpstmcdll::Reset();
  memorymap::Locks locks;
  TrafficStack traffic;
  TmcLocationResolver resolver(env.map.stack->Info(), &locks, &env.map.stack->cache);
  resolver.SetWorker(new memorymap::IdleWorker);
  if (!resolver.Start()) return 0;
  auto source = std::make_unique<TmcTrafficSource>(32, 96, &traffic.manager, &resolver, &env.catalog, &locks,
                                                   &traffic.clock);
  ToSource forward(source.get());
  auto receiver = std::make_unique<RdsTmcReceiver>(std::vector<std::uint16_t>{13 | (63 << 8)}, env.settings.get());
  const auto drain = [&] {
    for (int i = 0; i < 100000 && resolver.ProcessOne(); ++i) {
    }
  };
  if (receiver->Open(&forward)) {
    for (std::size_t at = 0; at < size; at += gpstmc::kRecordBytes) {
      std::uint8_t bytes[gpstmc::kRecordBytes] = {};
      std::memcpy(bytes, data + at, std::min<std::size_t>(sizeof bytes, size - at));
      GpsTmcMessage message = GpsTmcMessage::Read(bytes);
      const std::uint8_t control = bytes[0];
      if ((control & 8) != 0 && !env.codes.empty()) {
        message.country = 13;
        message.tableNumber = 63;
        message.location = env.codes[message.location % env.codes.size()];
      }
      if ((control & 1) != 0) {
        receiver->OnTmcCancel(message.location);
      } else {
        receiver->OnTmcData(gpstmcdll::AddMessage(message),
                            (control & 2) != 0 ? TmcNotification::kMessageOther : TmcNotification::kMessage);
      }
      if ((control & 4) != 0) {
        receiver->FlushMessages();
        drain();
      }
    }
    receiver->FlushMessages();
    drain();
    receiver->Close();
  }
  receiver.reset();
  source->Stop();
  resolver.Stop();
  traffic.manager.RemoveSource(source.get());
  source.reset();
  gpstmcdll::Reset();
  TimerManager::DestroyInstance();
  return 0;
}

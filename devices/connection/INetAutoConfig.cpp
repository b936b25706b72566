#include "devices/connection/INetAutoConfig.h"

#include "foundation/DeviceUtilities.h"
#include "foundation/SettingsStore.h"

namespace {

// The platforms whose devices carry the radio interface layer and the cellular line.
bool HasCellularLine(int platformId) { return platformId == 3 || platformId == 9 || platformId == 10; }

// The decimal number of count characters; false unless they are all digits.
bool Digits(const char* text, int count, std::uint16_t& number) {
  number = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = static_cast<std::uint16_t>(number * 10 + (text[i] - '0'));
  }
  return true;
}

}  // namespace

INetAutoConfig::INetAutoConfig(SettingsStore& store, const String& settingsFolder)
    : store_(store), db_(settingsFolder) {}

INetAutoConfig::~INetAutoConfig() {
  if (ril_.IsBound()) ril_.Unbind(rilHandle_);
}

void INetAutoConfig::LoadState() {
  const String section(kSection);
  std::uint32_t value = 0;
  store_.ReadDword(section, String(u"MCCHome"), value, 0);
  homeMcc_ = static_cast<std::uint16_t>(value);
  store_.ReadDword(section, String(u"MNCHome"), value, 0);
  homeMnc_ = static_cast<std::uint16_t>(value);
  store_.ReadDword(section, String(u"MCCCurrent"), value, 0);
  currentMcc_ = static_cast<std::uint16_t>(value);
  store_.ReadDword(section, String(u"MNCCurrent"), value, 0);
  currentMnc_ = static_cast<std::uint16_t>(value);
  store_.ReadDword(section, String(u"DBVersion"), dbVersion_, 0);
  store_.ReadDword(section, String(u"LastConfigResult"), lastResult_, 0);
  loaded_ = true;
}

void INetAutoConfig::Write(const char16_t* name, std::uint32_t value) {
  store_.WriteDword(String(kSection), String(name), value);
}

std::uint32_t INetAutoConfig::Run(bool force) {
  if (!HasCellularLine(GetPlatformId())) return kNothing;
  if (!loaded_) LoadState();
  if (!ril_.IsBound() && !ril_.Bind(rilHandle_)) return kNothing;
  if (ril_.GetCurrentOperator(rilHandle_, kNumericFormat) != RIL_RESULT_OK) return kNothing;

  // MCC from the first three digits, MNC from the next two; a third network digit is ignored.
  // A name without five leading digits names no network.
  const RilOperatorNames names = RilSession::Operator();
  char numeric[sizeof names.numName + 1] = {};
  for (std::size_t i = 0; i < sizeof names.numName && names.numName[i] != 0; ++i) numeric[i] = names.numName[i];
  std::uint16_t mcc = 0;
  std::uint16_t mnc = 0;
  if (!Digits(numeric, 3, mcc) || !Digits(numeric + 3, 2, mnc)) return kNothing;

  // A registration state that cannot be asked would leave the last one's answer: the network's
  // standing is then unknown.
  if (ril_.GetRegistrationStatus(rilHandle_) != RIL_RESULT_OK) return kNothing;
  bool changed = false;
  if (RilSession::RegistrationStatus() == RIL_REGSTAT_HOME) {
    // At home the current codes equal the home codes; when they do not (a failed configuration
    // cleared them, or the last run was abroad), the network counts as changed, so that a failed
    // configuration is tried again on the same network.
    if (mcc != homeMcc_ || mnc != homeMnc_ || mcc != currentMcc_ || mnc != currentMnc_) {
      homeMcc_ = currentMcc_ = mcc;
      homeMnc_ = currentMnc_ = mnc;
      Write(u"MCCHome", homeMcc_);
      Write(u"MNCHome", homeMnc_);
      Write(u"MCCCurrent", currentMcc_);
      Write(u"MNCCurrent", currentMnc_);
      changed = true;
    }
  } else if (mcc != currentMcc_ || mnc != currentMnc_) {
    currentMcc_ = mcc;
    currentMnc_ = mnc;
    Write(u"MCCCurrent", currentMcc_);
    Write(u"MNCCurrent", currentMnc_);
    changed = true;
  }

  std::uint32_t version = 0;
  if (!db_.ReadVersion(version)) version = 0;
  if (version != dbVersion_) {
    dbVersion_ = version;
    Write(u"DBVersion", dbVersion_);
    changed = true;
  }

  if (!changed && !force) return lastResult_;
  lastResult_ = Configure(homeMcc_, homeMnc_, currentMcc_, currentMnc_);
  Write(u"LastConfigResult", lastResult_);
  if (lastResult_ == kNothing) {
    // Forgetting the current network makes the next run configure again.
    currentMcc_ = 0;
    currentMnc_ = 0;
    Write(u"MCCCurrent", 0);
    Write(u"MNCCurrent", 0);
  }
  return lastResult_;
}

std::uint32_t INetAutoConfig::Configure(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc,
                                        std::uint16_t currentMnc) {
  std::uint32_t result = kDialUpOnly;
  bool locationWritten = false;
  GprsConfig gprs;
  if (db_.LookupGprs(homeMcc, homeMnc, currentMcc, currentMnc, gprs)) {
    locationWritten = writer_.WriteDialingLocation();
    if (writer_.WriteGprsEntry(gprs)) {
      writer_.ActivateGprsConnection();
      result = kBothWritten;
    }
  }
  DialUpConfig dialUp;
  if (db_.LookupDialUp(homeMcc, homeMnc, currentMcc, currentMnc, dialUp)) {
    if (!locationWritten) writer_.WriteDialingLocation();
    if (writer_.WriteDialUpEntry(dialUp)) {
      writer_.ActivateGprsConnection();
      return result;
    }
  }
  return result == kDialUpOnly ? kNothing : kGprsOnly;
}
